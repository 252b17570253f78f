// The API through real HTTP on 127.0.0.1, against both backends: runs the game
// recorded are re-played by the server and ranked with the game's own time;
// runs that are not what they claim are refused with their reason.
#include "ServerTestSupport.h"
#include "game/race/GhostFile.h"
#include "game/race/ReplayFile.h"

#include <cctype>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace server_test;

namespace {

// Each test runs once for "sqlite" and once for "postgres", the names given at the end. The
// fixture is built anew for each run, so the folder starts empty. As a member it also outlives the
// server a test keeps in a local variable.
class Api : public ::testing::TestWithParam<std::string> {
protected:
    // The server's storage arguments for the backend under test.
    std::vector<std::string> storage() {
        if (GetParam() == "sqlite") return {"--state", (folder.path() / "state").string()};
        std::string url = freshPostgresDatabase();
        // No cluster to test against: the empty list makes start() return null, and the test skips
        // itself instead of failing.
        if (url.empty()) return {};
        return {"--db", url};
    }
    // Null when the backend is not there, so a test checks the result before it uses it. On
    // PostgreSQL each call asks for a new database, so a second start() in one test does not carry
    // on with the first one's data.
    std::unique_ptr<ServerProcess> start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = storage();
        if (args.empty()) return nullptr;
        args.insert(args.end(), extra.begin(), extra.end());
        // A loaded machine (a sanitizer build, two cores) may take a while
        // over a re-play: the verdict is what is tested, not the wait.
        args.insert(args.end(), {"--answer-wait", "600", "--verify-seconds", "600"});
        return std::make_unique<ServerProcess>(args);
    }
    TempFolder folder;
};

ReplayFile parsed(const std::string& bytes) {
    ReplayFile f;
    std::string error;
    // EXPECT, not ASSERT: the fatal form needs a function that returns void. On a failure the test
    // is marked failed and goes on with whatever was parsed.
    EXPECT_TRUE(ReplayFile::parse(bytes, f, error)) << error;
    return f;
}

} // namespace

TEST_P(Api, ClearsOfEachStageAreVerifiedRankedAndGiveTheirGhost) {
    auto server = start({"--workers", "2"});
    if (!server) GTEST_SKIP() << "no PostgreSQL test cluster";
    auto c = server->client();
    Player a = newPlayer(*c), b = newPlayer(*c);
    // Looking backwards from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(a.name.rfind("runner-", 0), 0u);
    // Seven characters of "runner-" and four that tell the players apart.
    EXPECT_EQ(a.name.size(), 11u);

    // One player sends one clear to each stage. Every stage ranks by itself, so each of the three
    // answers is rank 1 of 1.
    for (int stage = 1; stage <= 3; ++stage) {
        SCOPED_TRACE(stage);
        const std::string bytes = recordedRun("stage" + std::to_string(stage));
        const ReplayFile recorded = parsed(bytes);
        auto r = sendRun(*c, a, bytes);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
        json j = json::parse(r->body);
        EXPECT_EQ(j["stage"], stage);
        // The server's own measurement is the game's, to the bit.
        EXPECT_EQ(static_cast<float>(j["time"].get<double>()), recorded.clearTime);
        EXPECT_EQ(j["rank"], 1);
        EXPECT_EQ(j["players"], 1);

        auto ghost = c->Get(("/v1/runs/" + std::to_string(j["run"].get<int>()) + "/ghost").c_str());
        ASSERT_TRUE(ghost);
        ASSERT_EQ(ghost->status, 200);
        GhostRun g;
        std::string error;
        // The API counts stages from 1, the ghost file from 0: stage 1 must decode as index 0.
        ASSERT_TRUE(GhostFile::decode(ghost->body, stage - 1, g, error)) << error;
        // Compared without a tolerance: the time has to come through the server's ghost unchanged.
        EXPECT_EQ(g.clearTime, recorded.clearTime);
    }

    // The same bytes again count once; from another player they are refused.
    const std::string one = recordedRun("stage1");
    auto again = sendRun(*c, a, one);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(json::parse(again->body)["duplicate"], true);
    auto stolen = sendRun(*c, b, one);
    ASSERT_TRUE(stolen);
    EXPECT_EQ(stolen->status, 409);

    auto top = c->Get("/v1/stages/1/top?limit=5");
    ASSERT_TRUE(top);
    json t = json::parse(top->body);
    // One entry although the run was sent twice by its owner and once by another player.
    ASSERT_EQ(t["runs"].size(), 1u);
    EXPECT_EQ(t["runs"][0]["name"], a.name);
    EXPECT_EQ(t["runs"][0]["rank"], 1);
    auto around = c->Get(("/v1/stages/3/around/" + std::to_string(a.id)).c_str());
    ASSERT_TRUE(around);
    EXPECT_EQ(json::parse(around->body)["runs"].size(), 1u);
    // The second player's only upload was refused, so it has no place to look around from.
    auto nobody = c->Get(("/v1/stages/3/around/" + std::to_string(b.id)).c_str());
    ASSERT_TRUE(nobody);
    EXPECT_EQ(nobody->status, 404);

    // A challenge of a verified run, and its link for the browser.
    auto ch = c->Post("/v1/challenges", a.auth(), json{{"run", t["runs"][0]["run"]}}.dump(),
                      "application/json");
    ASSERT_TRUE(ch);
    ASSERT_EQ(ch->status, 201) << ch->body;
    std::string code = json::parse(ch->body)["code"];
    EXPECT_EQ(code.size(), 6u);
    auto info = c->Get(("/v1/challenges/" + code).c_str());
    ASSERT_TRUE(info);
    json i = json::parse(info->body);
    EXPECT_EQ(i["stage"], 1);
    EXPECT_EQ(i["name"], a.name);
    EXPECT_EQ(i["ghost"], "/v1/runs/" + std::to_string(t["runs"][0]["run"].get<int>()) + "/ghost");
    // The code typed in lower case must lead to the same challenge, and the redirect gives it back
    // as it was issued.
    std::string typed = code;
    for (char& ch : typed)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // The client must not follow the redirect, or the 302 and its Location would not be seen here.
    auto link = c->Get(("/c/" + typed).c_str());
    ASSERT_TRUE(link);
    EXPECT_EQ(link->status, 302);
    EXPECT_EQ(link->get_header_value("Location"), "/?challenge=" + code);
}

// Each case changes or picks a run so that a different check refuses it, and the reason in the
// answer shows which check that was. A cap of 4,000 frames lets the stage 3 run fail on its length
// alone.
TEST_P(Api, RunsThatAreNotWhatTheyClaimAreRefusedWithTheirReason) {
    auto server = start({"--workers", "2", "--max-frames", "4000"});
    if (!server) GTEST_SKIP() << "no PostgreSQL test cluster";
    auto c = server->client();
    Player p = newPlayer(*c);
    const std::string clear = recordedRun("stage1");

    // The first flick's release a tenth of the screen further on: every byte
    // whole (the file's own checksum matches), the run is another.
    ReplayFile moved = parsed(clear);
    bool found = false;
    // `found` keeps the change to the first release; the loops run on but alter nothing more.
    for (auto& f : moved.frames)
        for (auto& e : f.events)
            if (!found && e.type == qv::InputEvent::Type::MouseUp) {
                e.position.x += moved.screenWidth * 0.1f;
                found = true;
            }
    // Without a release to move, the run would still be a true clear and the first case would
    // prove nothing.
    ASSERT_TRUE(found);
    std::string changedByte = clear;
    // Exclusive-or with a nonzero mask flips a bit, so the byte differs whatever it was.
    changedByte[changedByte.size() / 2] ^= 0x10;
    std::string otherVersion = clear;
    // Only this byte is overwritten, with no other part of the file adjusted to it; the reason
    // expected is still the format and not damage.
    otherVersion[8] = static_cast<char>(ReplayFile::kFormat + 7);
    ReplayFile longer = parsed(recordedRun("stage3")); // 4,692 frames, over the cap of 4,000

    const struct {
        const char* what;
        std::string bytes;
        // A part of the error text, not the whole: the wording around it may change.
        const char* reason;
    } cases[] = {
        {"a flick moved", moved.serialize(), "does not reproduce"},
        {"one byte changed", changedByte, "damaged"},
        {"another format", otherVersion, "format"},
        {"no clear", recordedRun("back"), "did not reach the goal"},
        {"too many frames", longer.serialize(), "too long"},
        {"not a replay", "hello", "not a replay"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        auto r = sendRun(*c, p, k.bytes);
        ASSERT_TRUE(r);
        // Not fatal, so one wrong status still lets the remaining cases run.
        EXPECT_EQ(r->status, 422) << r->body;
        json j = json::parse(r->body);
        EXPECT_NE(j["error"].get<std::string>().find(k.reason), std::string::npos) << j["error"];
        // No path, statement or trace in what a client is told.
        EXPECT_EQ(r->body.find('/'), std::string::npos) << r->body;
    }
    // The first case was a real clear of stage 1 before its flick was moved; none of these uploads
    // may have reached the ranking.
    auto top = c->Get("/v1/stages/1/top");
    ASSERT_TRUE(top);
    EXPECT_TRUE(json::parse(top->body)["runs"].empty());
}

// No workers are started: events are stored and counted without any verification.
TEST_P(Api, EventsAreStoredOnceAndCountedAsClearsPerDay) {
    auto server = start({"--workers", "0"});
    if (!server) GTEST_SKIP() << "no PostgreSQL test cluster";
    auto c = server->client();
    Player p = newPlayer(*c);
    // One JSON object to a line, each with its own id. The first is a clear whose value is the
    // stage's index from 0; the second is no clear and must not be counted as one.
    const std::string batch =
        R"({"id":"e1","kind":"app_event","time":3.5,"name":"Quorvane clear stage index","value":1,"parameters":{"fb_content_id":"stage_clear"}})"
        "\n"
        R"({"id":"e2","kind":"activate_app","time":0.1})"
        "\n";
    // The second round sends the same ids, so it is accepted with 200 but stores 0 instead of 2.
    for (int round = 0; round < 2; ++round) {
        auto r = c->Post("/v1/events", p.auth(), batch, "application/x-ndjson");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
        EXPECT_EQ(json::parse(r->body)["stored"], round == 0 ? 2 : 0);
    }
    // This event has no id. The answer has to name the line, so that a sender of many can find it.
    auto bad =
        c->Post("/v1/events", p.auth(), "{\"kind\":\"activate_app\"}\n", "application/x-ndjson");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    EXPECT_NE(bad->body.find("line 1"), std::string::npos);

    auto s = c->Get("/v1/stats");
    ASSERT_TRUE(s);
    json clears = json::parse(s->body)["clears"];
    ASSERT_EQ(clears.size(), 1u) << s->body;
    // Index 1 in the event is stage 2 here, and the repeated batch still counts as one clear.
    EXPECT_EQ(clears[0]["stage"], 2);
    EXPECT_EQ(clears[0]["clears"], 1);
    auto page = c->Get("/stats");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<svg"), std::string::npos);
}

// The parameter doubles as the test's name suffix, which googletest limits to letters, digits and
// underscores. storage() compares it with "sqlite" and takes any other value for PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, Api, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });
