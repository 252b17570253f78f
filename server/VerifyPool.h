#pragma once
// The verification workers: each takes the oldest verification job that
// nobody holds from the storage (so several servers on one database share the
// work, each job going to one of them), re-plays it on its own thread and
// stores the verdict. A worker that finds no job waits until a run is sent to
// this server or, for jobs sent to others, a short poll comes round. A
// database that is down is tried again every second.
#include "server/RunVerifier.h"
#include "server/Storage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class VerifyPool {
public:
    VerifyPool(Storage& storage, const RunVerifier& verifier);
    ~VerifyPool();
    VerifyPool(const VerifyPool&) = delete;
    VerifyPool& operator=(const VerifyPool&) = delete;

    // Starts the workers, named "<serverId>/<n>" in the jobs they hold.
    void start(int workers, const std::string& serverId);
    // A run was queued here: wake a worker.
    void wake();
    // Waits until the run has its verdict or `timeout` passes; the run as
    // stored then (empty when it is not there).
    std::optional<StoredRun> waitForVerdict(std::int64_t runId, std::chrono::milliseconds timeout);

    std::int64_t verdictsStored() const { return verdicts_; }
    int workers() const { return static_cast<int>(threads_.size()); }
    // A job is held no longer than this without a verdict; after it, another
    // worker may take it (its first holder died).
    std::int64_t leaseSeconds() const;

private:
    void workerLoop(std::string worker);
    bool sleepFor(std::chrono::milliseconds d); // false once stopping

    Storage& storage_;
    const RunVerifier& verifier_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::uint64_t wakes_ = 0;
    std::uint64_t finished_ = 0;
    bool stopping_ = false;
    std::atomic<std::int64_t> verdicts_{0};
    std::vector<std::thread> threads_;
};
