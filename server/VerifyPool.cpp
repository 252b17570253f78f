/*
 * Runs worker threads that claim queued runs from the storage, re-play them and store the
 * verdicts, and lets a caller wait for the verdict of one run. The mutex guards the stop flag and
 * two counters, by which sleepers notice new work or finished jobs; it is not held during storage
 * calls or a re-play. Polling covers whatever no notification announces.
 */
#include "server/VerifyPool.h"

#include "server/StorageDown.h"

#include <cmath>
#include <ctime>
#include <fmt/format.h>
#include <iostream>

namespace {

std::int64_t nowSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

constexpr std::chrono::milliseconds kPoll{200};
constexpr std::chrono::milliseconds kRetry{1000};

} // namespace

VerifyPool::VerifyPool(Storage& storage, const RunVerifier& verifier)
    : storage_(storage), verifier_(verifier) {}

// The worker name, such as a/0 and a/1 for server id a, is what a job is held under, so no two
// live workers may share one.
void VerifyPool::start(int workers, const std::string& serverId) {
    for (int i = 0; i < workers; ++i)
        threads_.emplace_back([this, w = fmt::format("{}/{}", serverId, i)] { workerLoop(w); });
}

VerifyPool::~VerifyPool() {
    {
        // Set under the lock so that a thread about to wait cannot miss it. The joins then last
        // until any re-play under way ends, so the storage must outlive the pool.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    done_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

// A limit of 90.5 seconds gives 91 * 2 + 10 = 192.
std::int64_t VerifyPool::leaseSeconds() const {
    // Well past the longest re-play, so that a live worker never loses its job.
    return static_cast<std::int64_t>(std::ceil(verifier_.limits().maxSeconds)) * 2 + 10;
}

void VerifyPool::wake() {
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    work_.notify_one();
}

bool VerifyPool::sleepFor(std::chrono::milliseconds d) {
    std::unique_lock lock(mutex_);
    // Compares with the count on entry, so a wake that came just before is not noticed and its job
    // waits for the timeout.
    std::uint64_t seen = wakes_;
    work_.wait_for(lock, d, [&] { return stopping_ || wakes_ != seen; });
    return !stopping_;
}

void VerifyPool::workerLoop(std::string worker) {
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        std::string replay;
        std::optional<std::int64_t> job;
        try {
            job = storage_.claimJob(worker, nowSeconds(), leaseSeconds(), replay);
        } catch (const StorageDown& e) {
            std::cerr << "quorvane-server: verification waits for the database: " << e.what()
                      << '\n';
            if (!sleepFor(kRetry)) return;
            continue;
        }
        if (!job) {
            if (!sleepFor(kPoll)) return;
            continue;
        }
        Verdict v = verifier_.verify(replay);
        // The verdict is stored once the database takes it; a worker told to
        // stop leaves the job to the next holder.
        while (true) {
            try {
                // False means the job is no longer this worker's: the verdict is dropped
                // uncounted, and retrying would not help.
                if (storage_.finishJob(*job, worker, v, nowSeconds())) ++verdicts_;
                break;
            } catch (const StorageDown& e) {
                std::cerr << "quorvane-server: a verdict waits for the database: " << e.what()
                          << '\n';
                // Stopping here leaves the job claimed until its lease runs out or releaseJobs
                // frees it.
                if (!sleepFor(kRetry)) return;
            }
        }
        {
            std::lock_guard lock(mutex_);
            ++finished_;
        }
        done_.notify_all();
    }
}

std::optional<StoredRun> VerifyPool::waitForVerdict(std::int64_t runId,
                                                    std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        std::uint64_t seen;
        {
            // Must be read before the run is looked up: a verdict stored in between then changes
            // the count, and the wait below ends at once.
            std::lock_guard lock(mutex_);
            seen = finished_;
        }
        std::optional<StoredRun> r = storage_.run(runId);
        // An unknown run returns empty without waiting. After a timeout or a stop the caller gets
        // the run still Queued.
        if (!r || r->state != RunState::Queued) return r;
        auto now = std::chrono::steady_clock::now();
        if (now >= until) return r;
        // A verdict of this server's workers wakes the wait; another
        // server's is seen at the next poll.
        std::unique_lock lock(mutex_);
        done_.wait_for(lock, std::min<std::chrono::steady_clock::duration>(until - now, kPoll),
                       [&] { return stopping_ || finished_ != seen; });
        if (stopping_) return r;
    }
}
