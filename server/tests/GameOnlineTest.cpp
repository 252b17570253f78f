// The game's own online side against the real server: the game binary,
// headless with --server, makes its player, clears stage 1 and reads its world
// rank; a second player ranks beside it; a clear made with the server out of
// reach waits in the outbox and goes at the next start; the clears' app events
// reach the server's statistics. And a game page from another origin may call
// the API (the page's ?server=).
#include "ServerTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>

using nlohmann::json;
using namespace server_test;
namespace fs = std::filesystem;

namespace {

// A flick of the runner `delay` seconds into play, then the clear.
std::string clearScript(double delay, const std::string& waitFor) {
    return fmt::format("0 wait-log play starts\n"
                       "{} drag 0.5 0.7 0.3 0.5 0.1\n"
                       "0 wait-log {}\n"
                       "0.2 quit\n",
                       delay, waitFor);
}

struct GameRun {
    int exitCode = -1;
    std::string log;
};

// The game binary, headless, with `args`, driven by `script`; its log.
GameRun play(const fs::path& folder, const std::string& name, const std::string& args,
             const std::string& script) {
    const fs::path scriptFile = folder / (name + ".txt");
    const fs::path logFile = folder / (name + ".log");
    std::ofstream(scriptFile) << script;
    // Long enough in game time for the server's answer to come in wall time
    // (a headless frame takes far less than its 1/60 s).
    std::string command =
        fmt::format("'{}' --headless --trace --max-seconds 3000 --script '{}' --log '{}' {} "
                    "2>/dev/null",
                    QV_GAME_BINARY, scriptFile.string(), logFile.string(), args);
    GameRun r;
    int status = std::system(command.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.log = readFile(logFile);
    return r;
}

bool has(const std::string& log, const std::string& text) {
    return log.find(text) != std::string::npos;
}

std::size_t filesIn(const fs::path& p) {
    if (!fs::exists(p)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(p), {}));
}

// A race server with one verifying worker that waits long for answers, and
// the data folders of three players.
struct ThreePlayers {
    TempFolder folder;
    ServerProcess server{{"--state", (folder.path() / "state").string(), "--workers", "1",
                          "--answer-wait", "600", "--verify-seconds", "600"}};
    fs::path a = folder.path() / "a", b = folder.path() / "b", c = folder.path() / "c";

    std::string url() const { return fmt::format("http://127.0.0.1:{}", server.port()); }
};

TEST(GameOnline, TheGameMakesItsPlayerSendsItsClearsAndReadsItsRankHeadless) {
    ThreePlayers world;
    ASSERT_TRUE(world.server.started());
    const TempFolder& folder = world.folder;
    const std::string url = world.url();
    const fs::path &a = world.a, &b = world.b, &c = world.c;

    // A first start makes the player; its clear is the first in the world.
    GameRun first = play(folder.path(), "a",
                         fmt::format("--stage 1 --data-dir '{}' --server {} "
                                     "--name 'Night Owl'",
                                     a.string(), url),
                         clearScript(0.5, "online: WORLD #"));
    ASSERT_EQ(first.exitCode, 0) << first.log;
    EXPECT_TRUE(has(first.log, "online: new player")) << first.log;
    EXPECT_TRUE(has(first.log, "online: WORLD #1 / 1 on stage 1")) << first.log;
    EXPECT_EQ(filesIn(a / "online/outbox"), 0u);
    // The token is in the player's file alone, which only the user may read.
    fs::path playerFile;
    for (const auto& e : fs::directory_iterator(a / "online"))
        if (e.path().filename().string().rfind("player-", 0) == 0) playerFile = e.path();
    ASSERT_FALSE(playerFile.empty());
    json player = json::parse(readFile(playerFile));
    const std::string token = player["token"];
    EXPECT_EQ(player["name"], "Night Owl");
    EXPECT_FALSE(has(first.log, token.substr(token.find('.') + 1, 12)));
    struct stat st {};
    ASSERT_EQ(::stat(playerFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A second player, flicking later, ranks among two.
    GameRun second = play(folder.path(), "b",
                          fmt::format("--stage 1 --data-dir '{}' --server {}", b.string(), url),
                          clearScript(0.8, "online: WORLD #"));
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_TRUE(has(second.log, " / 2 on stage 1")) << second.log;
    auto client = world.server.client();
    auto top = client->Get("/v1/stages/1/top");
    ASSERT_TRUE(top);
    json list = json::parse(top->body);
    ASSERT_EQ(list["runs"].size(), 2u) << top->body;

    // Out of reach: the clear waits in the outbox, and the clear view says so.
    int deadPort;
    {
        TempFolder spare;
        ServerProcess gone({"--state", (spare.path() / "state").string(), "--workers", "0"});
        deadPort = gone.port();
        gone.stop();
    }
    GameRun offline = play(
        folder.path(), "c1",
        fmt::format("--stage 1 --data-dir '{}' --server http://127.0.0.1:{}", c.string(), deadPort),
        clearScript(1.1, "run of stage 1 in the outbox"));
    ASSERT_EQ(offline.exitCode, 0) << offline.log;
    EXPECT_TRUE(has(offline.log, "no player made")) << offline.log;
    EXPECT_EQ(filesIn(c / "online/outbox"), 1u);
    // The next start, with the server there, sends it without being asked
    // (staying on the title: a run of its own would be a best of its own).
    GameRun back =
        play(folder.path(), "c2", fmt::format("--data-dir '{}' --server {}", c.string(), url),
             "0 wait-log online: WORLD #\n0.2 quit\n");
    ASSERT_EQ(back.exitCode, 0) << back.log;
    EXPECT_TRUE(has(back.log, " / 3 on stage 1")) << back.log;
    EXPECT_EQ(filesIn(c / "online/outbox"), 0u);

    // The clears' app events reached the server: the statistics count them.
    auto stats = client->Get("/v1/stats?days=2");
    ASSERT_TRUE(stats);
    json s = json::parse(stats->body);
    int clears = 0;
    for (const auto& row : s["clears"])
        if (row["stage"] == 1) clears += row["clears"].get<int>();
    EXPECT_GE(clears, 2) << stats->body;
}

TEST(GameOnline, ARivalsRunIsRacedFromTheWorldListAndFromAChallengeLinkHeadless) {
    ThreePlayers world;
    ASSERT_TRUE(world.server.started());
    const TempFolder& folder = world.folder;
    const std::string url = world.url();
    const fs::path &a = world.a, &b = world.b, &c = world.c;

    // A clears, is ranked, and makes a challenge of the run with the clear
    // view's CHALLENGE (the Linux build prints the link).
    GameRun first = play(
        folder.path(), "a",
        fmt::format("--stage 1 --data-dir '{}' --server {} --name 'Night Owl'", a.string(), url),
        "0 wait-log play starts\n"
        "1.1 drag 0.5 0.7 0.3 0.5 0.1\n"
        "0 wait-log online: WORLD #1 / 1\n"
        "0.3 button Challenge Button\n"
        "0 wait-log challenge link: \n"
        "0.2 quit\n");
    ASSERT_EQ(first.exitCode, 0) << first.log;
    const std::string marker = "challenge link: ";
    const size_t at = first.log.find(marker);
    ASSERT_NE(at, std::string::npos) << first.log;
    const std::string link =
        first.log.substr(at + marker.size(), first.log.find('\n', at) - at - marker.size());
    ASSERT_EQ(link.rfind(url + "/c/", 0), 0u) << link;
    const std::string code = link.substr(link.size() - 6);

    // B finds A on stage select's world list, races that run (its name on the
    // splits and the clear difference) and is ranked beside it.
    GameRun second =
        play(folder.path(), "b", fmt::format("--data-dir '{}' --server {}", b.string(), url),
             "0 wait-log view entered Title\n"
             "0.5 button Stage Select Button\n"
             "0 wait-log view entered StageSelect\n"
             "0.5 button World Button\n"
             "0 wait-log world list of stage 1: #1 Night Owl\n"
             "0.5 button World Row 1\n"
             "0 wait-log world: racing Night Owl's\n"
             "0 wait-log play starts\n"
             "0.5 drag 0.5 0.7 0.3 0.5 0.1\n"
             "0 wait-log online: WORLD #\n"
             "0.2 quit\n");
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_TRUE(has(second.log, "vs Night Owl")) << second.log;
    EXPECT_TRUE(has(second.log, " / 2 on stage 1")) << second.log;

    // C opens A's link: the stage starts racing that run, and the clear view
    // says who won.
    GameRun third =
        play(folder.path(), "c",
             fmt::format("--data-dir '{}' --server {} --challenge {}", c.string(), url, code),
             "0 wait-log play starts\n"
             "0.8 drag 0.5 0.7 0.3 0.5 0.1\n"
             "0 wait-log online: WORLD #\n"
             "0.2 quit\n");
    ASSERT_EQ(third.exitCode, 0) << third.log;
    EXPECT_TRUE(has(third.log, "challenge " + code + ": racing Night Owl's")) << third.log;
    EXPECT_TRUE(has(third.log, "challenge " + code + ": You beat Night Owl by") ||
                has(third.log, "challenge " + code + ": Night Owl still ahead by") ||
                has(third.log, "challenge " + code + ": A tie with Night Owl"))
        << third.log;

    // A code nobody made: a line on the title and a warning; the game plays on.
    GameRun unknown = play(folder.path(), "d",
                           fmt::format("--data-dir '{}' --server {} --challenge ZZZZZZ",
                                       (folder.path() / "d").string(), url),
                           "0 wait-log challenge ZZZZZZ: no such challenge\n0.5 quit\n");
    EXPECT_EQ(unknown.exitCode, 0) << unknown.log;
    EXPECT_TRUE(has(unknown.log, "challenge ZZZZZZ: no such challenge")) << unknown.log;
}

TEST(GameOnline, TheDataFoldersSettingNamesTheServerAndWithoutOneNothingGoesOnline) {
    TempFolder folder;
    ServerProcess server({"--state", (folder.path() / "state").string(), "--workers", "0"});
    ASSERT_TRUE(server.started());
    const std::string url = fmt::format("http://127.0.0.1:{}", server.port());
    struct Case {
        const char* name;
        const char* setting; // the file's text; null: no file
        const char* script;
        const char* logs; // null: no online line at all
    };
    const Case cases[] = {
        {"none", nullptr, "0.5 quit\n", nullptr},
        {"a server", "{URL}\n", "0 wait-log online: new player\n0.2 quit\n",
         "online: race server {URL}"},
        {"not an address", "ftp://somewhere\n", "0.5 quit\n", "the address is not usable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = folder.path() / c.name;
        if (c.setting) {
            fs::create_directories(data / "online");
            std::string text = c.setting;
            if (text.find("{URL}") != std::string::npos) text.replace(text.find("{URL}"), 5, url);
            std::ofstream(data / "online/server.txt") << text;
        }
        GameRun r =
            play(folder.path(), c.name, fmt::format("--data-dir '{}'", data.string()), c.script);
        ASSERT_EQ(r.exitCode, 0) << r.log;
        if (!c.logs) {
            EXPECT_FALSE(has(r.log, "online")) << r.log;
            EXPECT_FALSE(fs::exists(data / "online"));
            continue;
        }
        std::string logs = c.logs;
        if (logs.find("{URL}") != std::string::npos) logs.replace(logs.find("{URL}"), 5, url);
        EXPECT_TRUE(has(r.log, logs)) << r.log;
    }
    EXPECT_EQ(server.client()->Get("/healthz")->status, 200);
}

TEST(GameOnline, APageFromAnotherOriginMayCallTheApi) {
    TempFolder folder;
    ServerProcess server({"--state", (folder.path() / "state").string(), "--workers", "0"});
    ASSERT_TRUE(server.started());
    auto client = server.client();
    // The browser's question before a call with a token.
    httplib::Headers asking = {{"Origin", "https://elsewhere.example"},
                               {"Access-Control-Request-Method", "POST"},
                               {"Access-Control-Request-Headers", "authorization,content-type"}};
    auto preflight = client->Options("/v1/runs", asking);
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("Authorization"),
              std::string::npos);
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("PUT"),
              std::string::npos);
    auto made =
        client->Post("/v1/players", httplib::Headers{{"Origin", "https://elsewhere.example"}}, "",
                     "application/json");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->status, 201);
    EXPECT_EQ(made->get_header_value("Access-Control-Allow-Origin"), "*");
    auto health = client->Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->get_header_value("Access-Control-Allow-Origin"), "*");
    // The site's own files stay for their own origin.
    auto page = client->Get("/");
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->has_header("Access-Control-Allow-Origin"));
}

} // namespace
