/*
 * Shares numbered pieces of work between the calling thread and waiting workers. run() publishes
 * the job under the mutex and raises generation_, then everyone draws indices from next_ until
 * they run out. The last helper to finish wakes the caller. The job fields are shared, so only one
 * run() may be active at a time.
 */
#include "engine/physics/PhysicsWorkers.h"

#include <algorithm>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace qv {

#ifdef __EMSCRIPTEN__

int PhysicsWorkers::threadsFor(int) {
    return 1;
}

PhysicsWorkers::PhysicsWorkers(int) {}
PhysicsWorkers::~PhysicsWorkers() = default;

void PhysicsWorkers::run(int count, const std::function<void(int)>& work) {
    for (int i = 0; i < count; ++i)
        work(i);
}

#else

int PhysicsWorkers::threadsFor(int threads) {
    if (threads <= 0) {
        // The cores this process may run on: a run pinned to one core gets one thread.
        threads = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__)
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof(set), &set) == 0) threads = CPU_COUNT(&set);
#endif
    }
    // hardware_concurrency() may return 0 when the count is unknown; the clamp makes that 1.
    return std::clamp(threads, 1, kMaxThreads);
}

PhysicsWorkers::PhysicsWorkers(int threads) {
    threadCount_ = threadsFor(threads);
    // Starts at 1 because the caller is a thread too: a count of 4 starts workers 0 to 2.
    for (int i = 1; i < threadCount_; ++i)
        threads_.emplace_back([this, i] { workerLoop(i - 1); });
}

PhysicsWorkers::~PhysicsWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void PhysicsWorkers::run(int count, const std::function<void(int)>& work) {
    if (count <= 0) return;
    if (threads_.empty() || count == 1) {
        for (int i = 0; i < count; ++i)
            work(i);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work_ = &work;
        count_ = count;
        next_.store(0);
        // No more helpers than pieces beyond the caller's own.
        helpers_ = std::min(static_cast<int>(threads_.size()), count - 1);
        busy_ = helpers_;
        ++generation_;
    }
    wake_.notify_all();
    takePieces();
    std::unique_lock<std::mutex> lock(mutex_);
    // work_ points at the caller's function, so run() must not return while a helper may still use
    // it.
    finished_.wait(lock, [this] { return busy_ == 0; });
    work_ = nullptr;
}

void PhysicsWorkers::takePieces() {
    // fetch_add gives each index to one thread; values past the end just stop the loop.
    for (int i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1))
        (*work_)(i);
}

void PhysicsWorkers::workerLoop(int index) {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Comparing generations keeps a worker from joining the same run twice.
            wake_.wait(lock, [&] { return quit_ || (generation_ != seen && index < helpers_); });
            if (quit_) return;
            seen = generation_;
        }
        takePieces();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (--busy_ == 0) finished_.notify_one();
        }
    }
}

#endif

} // namespace qv
