// Faults: a server killed with SIGKILL in the middle of a load, servers sharing
// one PostgreSQL database, and a database that goes down and comes back.
#include "ServerTestSupport.h"
#include "game/race/ReplayFile.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

using nlohmann::json;
using namespace server_test;

namespace {

// `n` distinct runs from the short run back to the title, each refused: every
// `playedEvery`-th claims a clear it never made, so the server plays it through
// before it refuses it; the others say they are no clear and are refused at once.
std::vector<std::string> refusedRuns(int n, int playedEvery) {
    ReplayFile f;
    std::string error;
    EXPECT_TRUE(ReplayFile::parse(recordedRun("back"), f, error)) << error;
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        // With 40 runs and every third played, i = 0, 3, ... 39 makes 14 that claim a clear; with
        // 200 and 25 it is 8.
        f.cleared = i % playedEvery == 0;
        // The time is what makes the runs distinct: 10.00, 10.01, 10.02 and so on. Equal bytes
        // would count as one run sent again.
        f.clearTime = 10.0f + 0.01f * static_cast<float>(i);
        out.push_back(f.serialize());
    }
    return out;
}

// Null JSON when there is no answer or one other than 200, so a caller can tell "not known" from a
// queue of 0.
json health(ServerProcess& s) {
    auto c = s.client();
    auto r = c->Get("/healthz");
    return r && r->status == 200 ? json::parse(r->body) : json();
}

// Waits (at most `seconds`) until no job is left; false if some are, or at
// once when the server has died.
bool drained(ServerProcess& s, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        // Asked before the health check: a dead server gives no answer, and the loop would
        // otherwise wait out its whole time.
        if (s.exited()) {
            ADD_FAILURE() << "the server died while it had runs to verify";
            return false;
        }
        json h = health(s);
        // A failed health check counts as not drained yet, and the loop asks again.
        if (!h.is_null() && h["queued"] == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::string clusterState() {
    const char* s = std::getenv("QV_TEST_PG_STATE");
    // A std::string must not be made from a null pointer, which getenv returns for a variable that
    // is not set.
    return s ? s : "";
}

} // namespace

// Clients note what the server answered for each run until it is killed. A second server on the
// same state folder must then still know each of those runs and finish the ones that were only
// queued.
TEST(Faults, ASigkilledServerLosesNothingItAnsweredAndVerifiesWhatWasQueued) {
    TempFolder t;
    const std::vector<std::string> state = {"--state",
                                            (t.path() / "state").string(),
                                            "--workers",
                                            "2",
                                            "--no-rate-limits",
                                            "--verify-seconds",
                                            "600"};
    auto server = std::make_unique<ServerProcess>(state);
    const std::vector<std::string> runs = refusedRuns(40, 3);
    std::mutex mutex;
    std::map<std::int64_t, int> answered; // run id -> status answered
    // Each index goes to one client, so no run is sent twice.
    std::atomic<size_t> next{0};
    std::vector<std::thread> clients;
    for (int k = 0; k < 6; ++k)
        clients.emplace_back([&] {
            auto c = server->client();
            // Bounds the wait for an answer, so that the join below cannot hang on a request the
            // killed server left open.
            c->set_read_timeout(5, 0);
            Player p = newPlayer(*c);
            for (size_t i; (i = next++) < runs.size();) {
                // Odd runs ask not to wait and may be answered 202 while still queued; even ones
                // wait for the verdict. The kill so meets both kinds of promise.
                auto r = sendRun(*c, p, runs[i], i % 2 ? "?wait=0" : "");
                if (!r) return; // the server is gone
                // Other answers are not noted, as the check after the restart covers just these
                // three.
                if (r->status != 200 && r->status != 202 && r->status != 422) continue;
                std::lock_guard lock(mutex);
                answered[json::parse(r->body)["run"].get<std::int64_t>()] = r->status;
            }
        });
    // Long enough for some answers, and meant to end while runs are still queued or being played.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    server->kill9();
    // The clients use `server` and `answered` by reference, so they must be done before either is
    // touched again.
    for (std::thread& c : clients)
        c.join();
    // With nothing answered, the loop at the end would pass without checking a run.
    ASSERT_FALSE(answered.empty());

    // The new process can lock the state folder because the kernel dropped the dead one's lock
    // with its open files.
    server = std::make_unique<ServerProcess>(state);
    ASSERT_TRUE(drained(*server, 600)) << "queued runs were not verified after the restart";
    auto c = server->client();
    for (const auto& [id, status] : answered) {
        auto r = c->Get(("/v1/runs/" + std::to_string(id)).c_str());
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << "run " << id << " answered " << status << " is gone";
        std::string now = json::parse(r->body)["state"];
        // A refusal already told must stand, and a queued run must have got its verdict since. For
        // a 200 it is enough that the run is still there.
        if (status == 422) {
            EXPECT_EQ(now, "refused") << id;
        } else if (status == 202) {
            EXPECT_EQ(now, "refused") << id << " was queued and never verified";
        }
    }
}

TEST(Faults, TwoServersOnOnePostgresVerifyEveryQueuedRunExactlyOnce) {
    std::string db = freshPostgresDatabase();
    if (db.empty()) GTEST_SKIP() << "no PostgreSQL test cluster";
    const std::vector<std::string> runs = refusedRuns(200, 25);
    // A front server that verifies nothing queues the runs; the two others
    // share the jobs as they come in, each claiming from the same table.
    ServerProcess a({"--db", db, "--workers", "2"});
    ServerProcess b({"--db", db, "--workers", "2"});
    {
        // The queue limit of 1,000 lies well above the 200 runs, so none is turned away for a full
        // queue.
        ServerProcess front({"--db", db, "--workers", "0", "--queue", "1000", "--no-rate-limits"});
        std::atomic<size_t> next{0};
        std::vector<std::thread> clients;
        for (int k = 0; k < 4; ++k)
            clients.emplace_back([&] {
                auto c = front.client();
                Player p = newPlayer(*c);
                for (size_t i; (i = next++) < runs.size();) {
                    auto r = sendRun(*c, p, runs[i], "?wait=0");
                    // In a thread's lambda this ends that client alone; the others go on sending.
                    ASSERT_TRUE(r);
                    // Either is right: the run is still queued, or it has been refused by the time
                    // of the answer.
                    EXPECT_TRUE(r->status == 202 || r->status == 422) << r->status << r->body;
                }
            });
        for (std::thread& c : clients)
            c.join();
    }
    // One server is asked for both, since the jobs lie in the database they share.
    ASSERT_TRUE(drained(a, 600));
    // Each process counts the verdicts it stored itself, from 0 at its start, so the two must add
    // up to the number of runs.
    std::int64_t byA = health(a)["verdicts"], byB = health(b)["verdicts"];
    EXPECT_EQ(byA + byB, 200);
    // Both must have taken a share; one server doing all the work would also give the right sum.
    EXPECT_GT(byA, 0);
    EXPECT_GT(byB, 0);
    EXPECT_EQ(queryOne(db, "SELECT count(*) FROM runs WHERE verdicts = 1 AND state = 2"), "200");
    // The sum alone could hide one run verified twice and another not at all; the count kept with
    // each run cannot.
    EXPECT_EQ(queryOne(db, "SELECT count(*) FROM runs WHERE verdicts <> 1"), "0");
}

// The test starts a cluster of its own, because pausing the common one would disturb whatever else
// uses it.
TEST(Faults, ADatabaseThatGoesDownGives503AndTheServerRecoversByItself) {
    if (clusterState().empty()) GTEST_SKIP() << "no PostgreSQL test cluster";
    TempFolder t;
    const std::string own = (t.path() / "pg-state").string();
    const std::string script = std::string(QV_TEST_SOURCE_DIR) + "/server/tests/pg-cluster.sh";
    ASSERT_EQ(std::system(("bash " + script + " start " + own + " >/dev/null").c_str()), 0);
    // The cluster goes whatever the test comes to.
    struct Stop {
        std::string command;
        // Runs on a failed ASSERT too, which returns from the test early. `t` is declared before
        // it and so destroyed after it: the state file is still there when the script reads its
        // path.
        ~Stop() { std::system(command.c_str()); }
    } stop{"bash " + script + " stop " + own + " >/dev/null"};
    std::string url = readFile(own);
    // The address is the second line of the state file: this drops the first line, the next cut
    // drops what follows the address.
    url = url.substr(url.find('\n') + 1);
    url = url.substr(0, url.find('\n'));
    {
        ServerProcess s(
            {"--db", url, "--workers", "1", "--answer-wait", "600", "--verify-seconds", "600"});
        auto c = s.client();
        // Made while the database is up, and used again after the outage.
        Player p = newPlayer(*c);
        ASSERT_EQ(std::system(("bash " + script + " pause " + own).c_str()), 0);
        auto down = c->Get("/v1/stages/1/top");
        ASSERT_TRUE(down);
        EXPECT_EQ(down->status, 503);
        EXPECT_FALSE(down->get_header_value("Retry-After").empty());
        // The client learns that the service is down, not what lies behind it.
        EXPECT_EQ(down->body.find("postgres"), std::string::npos) << down->body;
        auto h = c->Get("/healthz");
        ASSERT_TRUE(h);
        EXPECT_EQ(h->status, 503);
        ASSERT_EQ(std::system(("bash " + script + " resume " + own).c_str()), 0);
        // Sent once, with no retry: the first request after the return has to work, in the same
        // server process.
        auto up = c->Get("/v1/stages/1/top");
        ASSERT_TRUE(up);
        EXPECT_EQ(up->status, 200);
        // A 200 needs a stored verdict, so this shows that the worker has recovered as well as the
        // request side.
        auto run = sendRun(*c, p, recordedRun("stage1"));
        ASSERT_TRUE(run);
        EXPECT_EQ(run->status, 200) << run->body;
    }
}
