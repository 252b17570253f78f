/*
 * Serves connections on a pool of worker threads and shuts those whose next request takes too
 * long. The listening thread's accept() leaves the descriptor in a thread-local, enqueue() pairs
 * it with the task, and workerLoop() publishes it in a slot while the task runs. requestIn() and
 * answerOut() switch that slot's deadline off and on, and watchLoop() polls the slots. The queue
 * is under mutex_ and the slots under gSlotsMutex; the two are not held together.
 */
#include "server/ConnectionGuard.h"

#include <atomic>
#include <sys/socket.h>
#include <sys/stat.h>

namespace {

// The socket the calling thread accepted last.
thread_local int tAccepted = -1;

// What the watcher knows of one worker: fd is -1 between connections, and shut keeps a connection
// from being counted twice.
struct Slot {
    int fd = -1;
    ino_t inode = 0; // the socket's own, so a reused descriptor number is never shut
    bool busy = false;
    bool shut = false;
    std::chrono::steady_clock::time_point deadline;
};

// One slot per connection thread; the watcher reads them under the lock.
std::mutex gSlotsMutex;
// The pointers lead to locals of workerLoop(), so a worker takes its own out before it returns.
std::vector<Slot*> gSlots;
thread_local Slot* tSlot = nullptr;
std::chrono::milliseconds gTimeout{10000};
std::atomic<long> gDropped{0};

} // namespace

// Uses accept4() because calling accept() here would come straight back to this function.
extern "C" int accept(int fd, struct sockaddr* addr, socklen_t* len) {
    int s = ::accept4(fd, addr, len, 0);
    tAccepted = s;
    return s;
}

ConnectionGuard::ConnectionGuard(int threads, std::chrono::milliseconds requestTimeout)
    : requestTimeout_(requestTimeout) {
    gTimeout = requestTimeout;
    for (int i = 0; i < threads; ++i)
        workers_.emplace_back([this, i] { workerLoop(i); });
    watcher_ = std::thread([this] { watchLoop(); });
}

ConnectionGuard::~ConnectionGuard() {
    shutdown();
}

// Must run on the thread that accepted the connection, since tAccepted is kept per thread.
void ConnectionGuard::enqueue(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(Task{tAccepted, std::move(fn)});
    }
    ready_.notify_one();
}

// Tasks still queued are run before the workers end. A later call, as from the destructor, finds
// no workers and returns.
void ConnectionGuard::shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && workers_.empty()) return;
        stopping_ = true;
    }
    ready_.notify_all();
    stopped_.notify_all();
    for (std::thread& t : workers_)
        t.join();
    workers_.clear();
    if (watcher_.joinable()) watcher_.join();
}

void ConnectionGuard::workerLoop(int) {
    Slot slot;
    {
        std::lock_guard lock(gSlotsMutex);
        gSlots.push_back(&slot);
    }
    tSlot = &slot;
    while (true) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) break;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        {
            std::lock_guard lock(gSlotsMutex);
            struct stat st {};
            slot.fd = task.fd >= 0 && ::fstat(task.fd, &st) == 0 ? task.fd : -1;
            slot.inode = st.st_ino;
            slot.busy = false;
            slot.shut = false;
            // Time in the queue counts: a thread freed late gives no extra time.
            slot.deadline = std::chrono::steady_clock::now() + requestTimeout_;
        }
        // Runs with no lock held, as requestIn() and answerOut() take gSlotsMutex on this thread.
        task.fn();
        {
            std::lock_guard lock(gSlotsMutex);
            slot.fd = -1;
        }
    }
    std::lock_guard lock(gSlotsMutex);
    std::erase(gSlots, &slot);
    tSlot = nullptr;
}

void ConnectionGuard::watchLoop() {
    while (true) {
        {
            std::unique_lock lock(mutex_);
            if (stopped_.wait_for(lock, std::chrono::milliseconds(200), [&] { return stopping_; }))
                return;
        }
        auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(gSlotsMutex);
        for (Slot* s : gSlots) {
            // shutdown() ends a blocked read but leaves the descriptor open, so its number cannot
            // be reused through this step.
            if (s->fd < 0 || s->busy || s->shut || now < s->deadline) continue;
            struct stat st {};
            if (::fstat(s->fd, &st) != 0 || st.st_ino != s->inode) continue;
            ::shutdown(s->fd, SHUT_RDWR);
            s->shut = true;
            ++gDropped;
        }
    }
}

void ConnectionGuard::requestIn() {
    if (!tSlot) return;
    std::lock_guard lock(gSlotsMutex);
    tSlot->busy = true;
}

void ConnectionGuard::answerOut() {
    if (!tSlot) return;
    std::lock_guard lock(gSlotsMutex);
    tSlot->busy = false;
    tSlot->deadline = std::chrono::steady_clock::now() + gTimeout;
}

long ConnectionGuard::dropped() {
    return gDropped;
}
