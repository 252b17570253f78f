/*
 * Runs the online service through whole starts of the game against a local HTTP server whose
 * answers a test can swap. FakeRaceServer routes requests to replaceable handlers; Start opens a
 * world on a data folder, points the service at the server and ticks frames until a condition
 * holds. The tests then check the service's state, its log, the requests the server received and
 * the files left on disk. Replies and timeouts take real time, while the wait before a retry
 * follows a clock that the test moves by hand. Two Starts on one folder act as a restart.
 */
#include "game/online/OnlineService.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/store/DataFolder.h"
#include "game/online/EventBatches.h"
#include "game/online/PlayerIdentity.h"
#include "game/online/RunOutbox.h"
#include "game/services/analytics/AppEventsService.h"
#include "support/FakeHttpServer.h"
#include "support/TestProcess.h"

#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

using test_support::FakeHttpServer;
using Reply = FakeHttpServer::Reply;
namespace fs = std::filesystem;

// FakeRaceServer gives this same token to every player it makes, so a second player on one server
// can't be told by its token; the tests count requests to /v1/players instead.
const std::string kToken = "1.5f0c0e6a9d1b44c2a8e1f3b7d6c5a490";

Reply json(int status, std::string body) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// The defaults are what worldLine() shows as "WORLD #3 / 7", and run 12 is the number checked
// through lastResult(). The doubled braces are fmt's way to write a literal brace.
Reply verified(int rank = 3, int players = 7) {
    return json(200, fmt::format("{{\"run\":12,\"state\":\"verified\",\"stage\":1,\"time\":60.5,"
                                 "\"rank\":{},\"players\":{},\"best\":58.9,\"new_best\":false,"
                                 "\"duplicate\":false}}",
                                 rank, players));
}

// The race server as far as these tests need it; `runs` answers POST /v1/runs,
// `events` POST /v1/events, `other` the rest.
struct FakeRaceServer {
    FakeHttpServer http;
    std::function<Reply(const FakeHttpServer::Request&)> runs = [](const auto&) {
        return verified();
    };
    std::function<Reply(const FakeHttpServer::Request&)> events = [](const auto&) {
        return json(200, "{\"stored\":1,\"duplicates\":0}");
    };
    std::function<Reply(const FakeHttpServer::Request&)> other = [](const auto&) {
        return json(404, "{\"error\":\"no such thing\"}");
    };
    // Guards the three handlers against being swapped by set() while a request is using them.
    std::mutex mutex;

    FakeRaceServer() {
        http.setHandler([this](const FakeHttpServer::Request& r) {
            // Held until the reply is built, so counters inside a handler need no lock of their
            // own. A handler must not call set(): the mutex is not recursive and would block for
            // good.
            std::lock_guard<std::mutex> lock(mutex);
            if (r.method == "POST" && r.target == "/v1/players")
                return json(201,
                            "{\"id\":1,\"name\":\"runner-k3x9\",\"token\":\"" + kToken + "\"}");
            if (r.method == "POST" && r.target == "/v1/runs") return runs(r);
            if (r.method == "POST" && r.target == "/v1/events") return events(r);
            // Targets are compared whole, so a request for /v1/runs/14 lands here and gets a 404
            // unless the test replaces `other`.
            return other(r);
        });
    }
    // The new handler is a std::function parameter, not F, so that a plain lambda converts at the
    // call while F is deduced from the member alone.
    template <class F> void set(F& which, std::function<Reply(const FakeHttpServer::Request&)> f) {
        std::lock_guard<std::mutex> lock(mutex);
        which = std::move(f);
    }
};

// One start of the game on a data folder: a world with the online service,
// its log kept, and a wall clock the test moves.
struct Start {
    qv::World world;
    std::vector<std::string> lines;
    // In seconds, and it stands still unless a test adds to it. A failure therefore happens at
    // exactly 1000 in most of these tests, and the next try can be placed to the second.
    double clock = 1000;
    OnlineService* online = nullptr;

    Start(const fs::path& dataDir, const std::string& server) {
        // The folder's root has to be set before the service is pointed at a server, since use()
        // picks up a player saved there: a second start is signed in before its first frame.
        world.system<qv::DataFolder>().setRoot(dataDir.string());
        std::string error;
        world.system<qv::DataFolder>().claim(error);
        world.log().addSink([this](qv::LogLevel level, const std::string& text) {
            lines.push_back(fmt::format("{}: {}", qv::Log::levelName(level), text));
        });
        online = &world.system<OnlineService>();
        online->setClock([this] { return clock; });
        // Short real-time limits, so that a reply held back for 2 s counts as timed out without
        // slowing the test much.
        online->setTimeouts(0.5, 0.5);
        online->use(server, "");
    }
    // Frames until `done` or 10 s of wall time.
    template <class F> bool until(F done) {
        // The limit is wall time because the answers come over a real socket. Each pass advances
        // the world by 1/60 s but sleeps just 2 ms, so world time can run well ahead of wall time;
        // `clock` is not touched.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            world.tick(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more after the loop, so a condition met by the last tick still counts. `done`
        // must therefore be harmless to call repeatedly.
        return done();
    }
    // Frames for `seconds` of wall time.
    void frames(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Goes through until(), so its 10 s limit caps longer requests too.
        until([&] { return std::chrono::steady_clock::now() >= end; });
    }
    // Searches everything logged since the start, as lines are not cleared. A test waiting for a
    // second message needs text that no earlier line contains, such as the count in "1 event(s)
    // sent" after "2 event(s) sent".
    bool logged(const std::string& text) const {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::string log() const {
        std::string all;
        for (const std::string& l : lines)
            all += l + "\n";
        return all;
    }
    // Lists runs, not every file in the folder: a notes.txt lying there still leaves this empty.
    std::vector<std::string> outbox() {
        std::vector<std::string> names;
        std::string error;
        RunOutbox::list(world.system<qv::DataFolder>(), names, error);
        return names;
    }
};

TEST(OnlineService, MakesThePlayerOnceAndKeepsItsTokenOutOfTheLog) {
    FakeRaceServer server;
    test_support::TempDir dir;
    {
        Start s(dir.path(), server.http.origin());
        ASSERT_TRUE(s.until([&] { return s.online->signedIn(); })) << s.log();
        EXPECT_EQ(s.online->playerId(), 1);
        EXPECT_EQ(s.online->playerName(), "runner-k3x9");
        EXPECT_EQ(s.log().find(kToken), std::string::npos);
        // The part after the dot is looked for by itself as well, to catch a log line that prints
        // the token shortened or split.
        EXPECT_EQ(s.log().find("5f0c0e6a"), std::string::npos);
    }
    // The file's path is derived from the server's origin, which is what keeps the players of two
    // servers apart in one folder.
    const fs::path file = dir.path() / PlayerIdentity::path(server.http.origin());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions, which must be exactly read and
    // write for the owner.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "readable by others";
    {
        Start again(dir.path(), server.http.origin());
        // Checked before any frame has run, so the sign-in can come from the saved file alone. The
        // frames after it give an unwanted second request time to show up in the count.
        EXPECT_TRUE(again.online->signedIn());
        again.frames(0.1);
    }
    EXPECT_EQ(server.http.count("/v1/players"), 1u);

    // Another server gets a player of its own: no token goes to a server that did not make it.
    FakeRaceServer other;
    Start elsewhere(dir.path(), other.http.origin());
    ASSERT_TRUE(elsewhere.until([&] { return elsewhere.online->signedIn(); }));
    for (const auto& r : other.http.requests())
        EXPECT_EQ(r.headers.count("authorization"), 0u) << r.target;
}

TEST(OnlineService, RunsStayInTheOutboxThroughBadAnswersUntilTheServerHasThem) {
    Reply slow = verified();
    slow.delaySeconds = 2;
    Reply hangUp;
    hangUp.hangUp = true;
    Reply html;
    html.contentType = "text/html";
    html.body = "<html><body>Gateway</body></html>";
    Reply busy = json(429, "{\"error\":\"slow down\"}");
    busy.headers["Retry-After"] = "30";
    struct Case {
        const char* name;
        Reply reply;
        const char* warns;
        double retryAfter;
    };
    // Each row is a way for a send to fail without a verdict on the run. Where the server names no
    // wait the next try is due after 5 s; the 429 carries Retry-After: 30, which takes the place
    // of the 5.
    const Case cases[] = {
        {"slow", slow, "timed out", 5},
        {"closed connection", hangUp, "connection closed", 5},
        {"html", html, "not JSON", 5},
        {"json of the wrong shape", json(200, "{\"run\":\"twelve\",\"state\":\"verified\"}"),
         "has no run, stage", 5},
        {"server error", json(500, "{\"error\":\"oops\"}"), "HTTP 500", 5},
        {"busy", busy, "HTTP 429", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server, folder and start for each case, so no waiting time or queued run carries
        // over from the one before.
        FakeRaceServer server;
        server.set(server.runs, [&](const auto&) { return c.reply; });
        test_support::TempDir dir;
        Start s(dir.path(), server.http.origin());
        ASSERT_TRUE(s.until([&] { return s.online->signedIn(); }));
        s.online->queueRun(1, "replay bytes");
        EXPECT_EQ(s.online->worldLine(1), "checking…");
        ASSERT_TRUE(s.until([&] { return s.logged("kept in the outbox"); })) << s.log();
        EXPECT_TRUE(s.logged(c.warns)) << s.log();
        EXPECT_EQ(s.outbox().size(), 1u);
        EXPECT_EQ(s.online->worldLine(1), "offline: sent later");

        // Mended: the run goes at the next try, not before it is due.
        server.set(server.runs, [](const auto&) { return verified(3, 7); });
        const std::size_t tries = server.http.count("/v1/runs");
        // The failure happened at 1000. With a wait of 5 s this moves to 1004, where nothing may
        // be sent, and the step of 2 below to 1006, where the run is due. For the busy server the
        // two points are 1029 and 1031.
        s.clock += c.retryAfter - 1;
        s.frames(0.1);
        EXPECT_EQ(server.http.count("/v1/runs"), tries) << "sent again before its time";
        s.clock += 2;
        ASSERT_TRUE(s.until([&] { return s.outbox().empty(); })) << s.log();
        EXPECT_EQ(s.online->worldLine(1), "WORLD #3 / 7");
        ASSERT_TRUE(s.online->lastResult(1));
        EXPECT_EQ(s.online->lastResult(1)->run, 12);
        // A copy of the requests, needed because looking up a header with [] may insert and so
        // can't be done on a const one.
        auto sent = server.http.requests();
        EXPECT_EQ(sent.back().body, "replay bytes");
        EXPECT_EQ(sent.back().headers["authorization"], "Bearer " + kToken);
    }
}

TEST(OnlineService, ARunTheServerHasNotJudgedYetIsAskedForAgainAndStillBeingChecked) {
    FakeRaceServer server;
    int calls = 0;
    server.set(server.runs, [&](const auto&) {
        // The first POST is answered "queued" and later ones "verified". Rank 1 of 2 comes from
        // this handler alone, so reaching it shows that the client asked by posting to /v1/runs
        // again, not by fetching the status address.
        return ++calls == 1 ? json(202, "{\"run\":14,\"state\":\"queued\",\"status\":"
                                        "\"/v1/runs/14\",\"duplicate\":false}")
                            : verified(1, 2);
    });
    test_support::TempDir dir;
    Start s(dir.path(), server.http.origin());
    // Queued before the player exists: the run has to wait until the sign-in is done and then go
    // by itself.
    s.online->queueRun(1, "slow to check");
    ASSERT_TRUE(s.until([&] { return s.logged("waits for its check"); })) << s.log();
    EXPECT_EQ(s.online->worldLine(1), "checking…");
    EXPECT_EQ(s.outbox().size(), 1u);
    s.clock += 6;
    ASSERT_TRUE(s.until([&] { return s.outbox().empty(); })) << s.log();
    EXPECT_EQ(s.online->worldLine(1), "WORLD #1 / 2");
}

TEST(OnlineService, ARefusedRunIsSetAsideWithTheReasonAndNeverSentAgain) {
    FakeRaceServer server;
    server.set(server.runs, [](const auto&) {
        return json(422, "{\"run\":13,\"state\":\"refused\",\"error\":\"the run did not reach "
                         "the goal\"}");
    });
    test_support::TempDir dir;
    Start s(dir.path(), server.http.origin());
    s.online->queueRun(2, "not a clear");
    ASSERT_TRUE(s.until([&] { return s.logged("refused"); })) << s.log();
    EXPECT_TRUE(s.logged("the run did not reach the goal")) << s.log();
    EXPECT_TRUE(s.outbox().empty());
    EXPECT_EQ(s.online->worldLine(2), "not ranked");
    std::vector<std::string> refused;
    std::string error;
    // A refused run is moved, not deleted: it leaves the outbox, and its bytes are found unchanged
    // in the refused folder.
    s.world.system<qv::DataFolder>().listFiles(RunOutbox::kRefusedFolder, refused, error);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(test_support::readWholeFile(dir.path() / RunOutbox::kRefusedFolder / refused[0]),
              "not a clear");
    // An hour is far beyond the 5 s and 30 s waits, so a run still due for another try would be
    // sent in these frames and raise the count to 2.
    s.clock += 3600;
    s.frames(0.2);
    EXPECT_EQ(server.http.count("/v1/runs"), 1u);
}

TEST(OnlineService, RunsLeftFromAnEarlierStartGoFirstAndOtherFilesAreLeftAlone) {
    FakeRaceServer server;
    test_support::TempDir dir;
    {
        // Offline: nobody at the address.
        int freePort;
        {
            // Opened to obtain a port and closed again at the end of the block, so that the start
            // below finds no listener there.
            FakeHttpServer gone;
            freePort = gone.port();
        }
        Start offline(dir.path(), "http://127.0.0.1:" + std::to_string(freePort));
        offline.online->queueRun(1, "first run");
        ASSERT_TRUE(offline.until([&] { return offline.logged("no player made"); }));
        EXPECT_EQ(offline.online->worldLine(1), "offline: sent later");
    }
    std::filesystem::create_directories(dir.path() / RunOutbox::kFolder);
    std::ofstream(dir.path() / RunOutbox::kFolder / "notes.txt") << "mine";
    // The run was queued for a different address, so the outbox is not tied to a server: whatever
    // it holds goes to the one in use now.
    Start s(dir.path(), server.http.origin());
    ASSERT_TRUE(s.until([&] { return s.outbox().empty(); })) << s.log();
    auto sent = server.http.requests();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(server.http.count("/v1/runs"), 1u);
    EXPECT_TRUE(fs::exists(dir.path() / RunOutbox::kFolder / "notes.txt"));
    // Nothing from that earlier start is shown on this one's clear view.
    EXPECT_EQ(s.online->worldLine(1), "WORLD #3 / 7");
}

TEST(OnlineService, ASignInTheServerNoLongerKnowsMakesANewPlayer) {
    FakeRaceServer server;
    test_support::TempDir dir;
    {
        Start s(dir.path(), server.http.origin());
        ASSERT_TRUE(s.until([&] { return s.online->signedIn(); }));
    }
    // Swapped in after the first start has saved its player, so the second start signs in from the
    // file and meets the 401 with its first run.
    server.set(server.runs, [&](const FakeHttpServer::Request&) {
        // The database was wiped: the old token is unknown, the new one (same here) works.
        static int calls = 0;
        return ++calls == 1 ? json(401, "{\"error\":\"not signed in\"}") : verified();
    });
    Start s(dir.path(), server.http.origin());
    s.online->queueRun(1, "run");
    // The clock is not moved here. Making the new player and sending the run again must both
    // happen without the wait that follows other failures.
    ASSERT_TRUE(s.until([&] { return s.outbox().empty(); })) << s.log();
    EXPECT_TRUE(s.logged("no longer knows player 1")) << s.log();
    EXPECT_EQ(server.http.count("/v1/players"), 2u);
    // The old player's file is kept aside, not overwritten.
    bool aside = false;
    for (const auto& e : fs::directory_iterator(dir.path() / "online"))
        aside = aside || e.path().filename().string().find(".damaged-") != std::string::npos;
    EXPECT_TRUE(aside);
}

TEST(OnlineService, EventsAreMarkedSentOnlyOnceTheServerHasThemAndResentWithTheSameIds) {
    FakeRaceServer server;
    server.set(server.events, [](const auto&) { return json(503, "{\"error\":\"down\"}"); });
    test_support::TempDir dir;
    fs::create_directories(dir.path() / "events");
    // The stream is a temporary, closed at the end of the statement, so the whole text is on disk
    // before Start opens the folder.
    std::ofstream(dir.path() / AppEventsService::kEventsFile)
        << "{\"kind\":\"activate_app\",\"time\":0.000}\n"
        << "{\"kind\":\"app_event\",\"time\":61.2,\"name\":\"clear\",\"value\":0}\n"
        << "{\"kind\":\"cut"; // a line a crash cut short
    Start s(dir.path(), server.http.origin());
    ASSERT_TRUE(s.until([&] { return s.logged("event(s) not sent"); })) << s.log();
    EventBatches::Cursor cursor;
    EventBatches::readCursor(s.world.system<qv::DataFolder>(), cursor);
    // The cursor marks how far the events file has been delivered. It must stay at 0 after the
    // 503, or these two events would be lost.
    EXPECT_EQ(cursor.offset, 0u) << "marked sent without the server's answer";

    server.set(server.events, [](const auto&) { return json(200, "{\"stored\":2}"); });
    s.clock += 6;
    ASSERT_TRUE(s.until([&] { return s.logged("2 event(s) sent"); })) << s.log();
    auto sent = server.http.requests();
    std::vector<std::string> bodies;
    for (const auto& r : sent)
        if (r.target == "/v1/events") bodies.push_back(r.body);
    ASSERT_EQ(bodies.size(), 2u);
    // The ids are part of the body, so equal bodies mean that a resend makes no new ones and the
    // server can recognise events it already stored.
    EXPECT_EQ(bodies[0], bodies[1]) << "a batch sent again must carry the same ids";
    EXPECT_EQ(test_support::occurrences(bodies[0], "{\"id\":\""), 2u) << bodies[0];
    EXPECT_EQ(bodies[0].find("cut"), std::string::npos);
    EXPECT_EQ(server.http.requests().back().headers["content-type"], "application/x-ndjson");

    // Only what is new goes next time: the cut line, ended by the next append, and the new one.
    qv::DataFolder& folder = s.world.system<qv::DataFolder>();
    std::string error;
    // The append closes the cut line, which then counts as a line but is not valid JSON. It is
    // skipped with a warning, and one event remains to be sent.
    ASSERT_TRUE(folder.appendFile(AppEventsService::kEventsFile,
                                  "{\"kind\":\"activate_app\",\"time\":3.000}\n", 1u << 20, error));
    s.clock += 61;
    ASSERT_TRUE(s.until([&] { return s.logged("1 event(s) sent"); })) << s.log();
    EXPECT_TRUE(s.logged("not whole JSON objects")) << s.log();
    std::string last = server.http.requests().back().body;
    EXPECT_NE(last.find("\"time\":3.000"), std::string::npos) << last;
    EXPECT_EQ(test_support::occurrences(last, "{\"id\":\""), 1u) << last;
}

TEST(OnlineService, ViewCallsAnswerInALaterFrameAndCheckWhatCameBack) {
    FakeRaceServer server;
    server.set(server.other, [](const FakeHttpServer::Request& r) {
        // rfind with position 0 is a test for a prefix, so anything after the path, such as a
        // query, still matches.
        if (r.target.rfind("/v1/stages/1/top", 0) == 0)
            return json(200, "{\"stage\":1,\"runs\":[{\"rank\":1,\"name\":\"Night Owl\","
                             "\"time\":52.1,\"run\":31,\"player\":9}]}");
        // This entry lacks the time, run and player that the stage 1 entry has. The whole answer
        // is turned down, not just the one entry.
        if (r.target.rfind("/v1/stages/2/top", 0) == 0)
            return json(200, "{\"stage\":2,\"runs\":[{\"rank\":1,\"name\":\"x\"}]}");
        if (r.target == "/v1/challenges/K7Q2MX")
            return json(404, "{\"error\":\"no such challenge\"}");
        return json(404, "{\"error\":\"no\"}");
    });
    test_support::TempDir dir;
    Start s(dir.path(), server.http.origin());
    struct Got {
        bool called = false;
        WorldReplies::Outcome outcome;
        WorldReplies::Board board;
    } good, wrongShape;
    // The outcome and board are copied out, as the test reads them after the callback has
    // returned. `called` tells "no answer yet" from an answer that failed.
    s.online->top(1, 10, nullptr, [&](const auto& o, const auto& b) { good = {true, o, b}; });
    s.online->top(2, 10, nullptr, [&](const auto& o, const auto& b) { wrongShape = {true, o, b}; });
    bool badCodeAnswered = false, missingAnswered = false;
    WorldReplies::Outcome badCode, missing;
    // The slash could not be part of a code and would change the request's path. The service
    // answers this one itself, but still in a later frame, so callers see a single order of
    // events.
    s.online->challenge("K7Q2M/", nullptr, [&](const auto& o, const auto&) {
        badCode = o;
        badCodeAnswered = true;
    });
    EXPECT_FALSE(badCodeAnswered) << "answered inside the call";
    s.online->challenge("k7q2mx", nullptr, [&](const auto& o, const auto&) {
        missing = o;
        missingAnswered = true;
    });
    ASSERT_TRUE(s.until(
        [&] { return good.called && wrongShape.called && badCodeAnswered && missingAnswered; }));
    ASSERT_TRUE(good.outcome.ok) << good.outcome.detail;
    ASSERT_EQ(good.board.runs.size(), 1u);
    EXPECT_EQ(good.board.runs[0].name, "Night Owl");
    EXPECT_EQ(good.board.runs[0].run, 31);
    EXPECT_FALSE(wrongShape.outcome.ok);
    EXPECT_EQ(wrongShape.outcome.message, "bad answer from the server");
    EXPECT_EQ(badCode.message, "no such challenge");
    EXPECT_EQ(missing.message, "no such challenge");
    // count() also matches longer targets, so this covers every challenge request. One in total
    // means that only the well-formed code was sent.
    EXPECT_EQ(server.http.count("/v1/challenges/"), 1u) << "a bad code went to the network";
    EXPECT_EQ(server.http.count("/v1/challenges/K7Q2MX"), 1u) << "the code is sent in capitals";
}

TEST(OnlineService, AnAnswerForAnOwnerThatIsGoneIsDropped) {
    FakeRaceServer server;
    test_support::TempDir dir;
    Start s(dir.path(), server.http.origin());
    qv::GameObject& view = s.world.createObject("World List");
    bool called = false;
    s.online->top(1, 10, &view, [&](const auto&, const auto&) { called = true; });
    // Destroyed before any frame runs, so the answer always finds its owner gone. The server's
    // default 404 would otherwise reach the callback too, as failures are also reported to it.
    s.world.destroy(view);
    s.frames(0.3);
    EXPECT_FALSE(called);
}

} // namespace
