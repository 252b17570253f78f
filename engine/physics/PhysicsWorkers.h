#pragma once
// A small pool of threads that the physics step hands independent pieces of
// work to (one simulation lane each). run() returns once every piece is done;
// the calling thread takes pieces too. Which thread runs which piece does not
// matter: pieces share nothing, so the results are the same for any number
// of threads.
//
// The web build has no threads: there, and with a thread count of 1, run()
// does every piece on the calling thread, in order.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {

class PhysicsWorkers {
public:
    // `threads` counts the calling thread; 0 picks one per core, up to kMaxThreads.
    explicit PhysicsWorkers(int threads = 0);
    ~PhysicsWorkers();
    PhysicsWorkers(const PhysicsWorkers&) = delete;
    PhysicsWorkers& operator=(const PhysicsWorkers&) = delete;

    static constexpr int kMaxThreads = 8;

    int threadCount() const { return threadCount_; }
    // The count a pool asked for `threads` gets.
    static int threadsFor(int threads);
    // Calls work(i) once for every i in [0, count), then returns.
    void run(int count, const std::function<void(int)>& work);

private:
    void workerLoop(int index);
    void takePieces();

    int threadCount_ = 1;
#ifndef __EMSCRIPTEN__
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    uint64_t generation_ = 0; // grows with every run(); workers wait for a new one
    bool quit_ = false;
    int helpers_ = 0; // workers taking part in the current run: those with a lower index
    int busy_ = 0;    // of those, the ones not yet done
    const std::function<void(int)>* work_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
#endif
};

} // namespace qv
