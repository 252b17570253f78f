#pragma once
// The HTTP server's connection threads, and a deadline for every request:
// from the moment a connection is taken (or its last answer was written) the
// whole next request, headers and body, must be in within `requestTimeout`,
// or the connection is shut. A client that sends a byte a second (each read
// arriving within the read time-out) is dropped all the same, and cannot hold
// a thread for longer.
//
// The HTTP library hands a task queue the work of one connection without
// naming its socket; the socket is the one its listening thread accepted just
// before, which the accept() of this file (in front of the C library's)
// remembers for that thread.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ConnectionGuard final : public httplib::TaskQueue {
public:
    ConnectionGuard(int threads, std::chrono::milliseconds requestTimeout);
    ~ConnectionGuard() override;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

    // Called on a connection's thread: its request is in (the handler runs
    // with no deadline), and its answer is out (the next request's deadline starts).
    static void requestIn();
    static void answerOut();

    // Connections shut for running past their deadline, since start.
    static long dropped();

private:
    struct Task {
        int fd = -1;
        std::function<void()> fn;
    };
    void workerLoop(int index);
    void watchLoop();

    std::chrono::milliseconds requestTimeout_;
    std::mutex mutex_;
    std::condition_variable ready_;
    // The watcher sleeps on its own signal: sharing ready_ with the workers let a new
    // request's single wake-up land on the watcher, and the request waited unserved.
    std::condition_variable stopped_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    std::thread watcher_;
};
