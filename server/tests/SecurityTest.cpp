// What the server does with clients that are wrong, greedy or hostile: every
// case through real HTTP (or a raw socket) on 127.0.0.1, on SQLite.
#include "ServerTestSupport.h"
#include "server/PlayerName.h"
#include "server/Secrets.h"
#include "server/SiteFiles.h"
#include "server/StatsPage.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using nlohmann::json;
using namespace server_test;

namespace {

// Every test gives the server a state folder inside its own TempFolder, so no players, runs or
// rate limits carry over from another test.
std::vector<std::string> sqlite(const TempFolder& t) {
    return {"--state", (t.path() / "state").string()};
}

} // namespace

// All seven bad headers must get the same status and body, so that the answer does not tell an
// unknown player from a wrong secret.
TEST(Security, AWrongTokenIs401WithTheSameAnswerWhicheverPartIsWrong) {
    TempFolder t;
    ServerProcess s(sqlite(t));
    auto c = s.client();
    Player p = newPlayer(*c);
    // A token is the player's id, a dot and the secret; the real secret is kept so that one case
    // can pair it with an id nobody has.
    std::string secret = p.token.substr(p.token.find('.') + 1);
    const std::string wrong[] = {
        "",                                                            // no token
        "Bearer",                                                      // nothing after the scheme
        "Basic " + p.token,                                            // another scheme
        "Bearer " + p.token + "0",                                     // too long
        "Bearer 999999." + secret,                                     // no such player
        "Bearer " + std::to_string(p.id) + "." + std::string(32, '0'), // wrong secret
        "Bearer " + std::to_string(p.id) + "." + secret.substr(0, 31) + "g", // not hex
    };
    std::string firstBody;
    for (const std::string& h : wrong) {
        SCOPED_TRACE(h);
        httplib::Headers headers;
        // The empty case sends no Authorization header at all, which is not the same as sending an
        // empty one.
        if (!h.empty()) headers.emplace("Authorization", h);
        auto r = c->Get("/v1/players/me", headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 401);
        if (firstBody.empty()) firstBody = r->body;
        EXPECT_EQ(r->body, firstBody);
    }
    // The right token still works after the refusals, which shows that the 401s came from the
    // headers and not from a broken player.
    auto me = c->Get("/v1/players/me", p.auth());
    ASSERT_TRUE(me);
    EXPECT_EQ(me->status, 200);
    EXPECT_EQ(json::parse(me->body)["name"], p.name);
}

TEST(Security, SecretsAreStoredOnlyAsSaltedHashes) {
    TempFolder t;
    std::string token;
    {
        // The inner block ends the server before its files are read: the destructor sends SIGTERM
        // and waits for the process to exit.
        ServerProcess s(sqlite(t));
        auto c = s.client();
        token = newPlayer(*c).token;
    }
    std::string secret = token.substr(token.find('.') + 1);
    // In WAL mode SQLite keeps recent writes in the -wal file until a checkpoint, so both are
    // searched. If that file is gone after a clean stop, readFile gives an empty string.
    std::string db = readFile(t.path() / "state" / "quorvane-server.sqlite") +
                     readFile(t.path() / "state" / "quorvane-server.sqlite-wal");
    EXPECT_EQ(db.find(secret), std::string::npos);
    // The secret is looked for again in the form parseToken returns, in case that differs from its
    // text in the token.
    auto parts = Secrets::parseToken(token);
    ASSERT_TRUE(parts);
    EXPECT_EQ(db.find(parts->secret), std::string::npos);
}

// The table tries the length from both sides: 2 characters fail and 3 pass, 15 pass and 17 fail.
// The name ending in \xc3\xa9 is only 5 bytes long, so it is the non-ASCII letter that fails it.
TEST(Security, NamesFollowTheirRule) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"Ada", true},
                 {"runner-ab12", true},
                 {"A b_c-d 0123456", true},
                 {"ab", false},
                 {"abcdefghijklmnopq", false},
                 {"<script>", false},
                 {" lead", false},
                 {"trail ", false},
                 {"caf\xc3\xa9", false},
                 {"semi;colon", false}};
    for (const auto& k : cases)
        EXPECT_EQ(PlayerName::problem(k.name).empty(), k.ok) << k.name;
    // A generated name has to pass the same rule as a chosen one; problem() returns an empty
    // string when it finds nothing wrong.
    std::string g = PlayerName::generated();
    EXPECT_TRUE(PlayerName::problem(g).empty()) << g;

    TempFolder t;
    ServerProcess s(sqlite(t));
    auto c = s.client();
    Player p = newPlayer(*c);
    // The same rule seen through the API: a refused name is a 422, not a 400 or a silent change.
    auto bad =
        c->Put("/v1/players/me/name", p.auth(), R"({"name":"<b>x</b>"})", "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 422);
    auto good =
        c->Put("/v1/players/me/name", p.auth(), R"({"name":"Night Owl"})", "application/json");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
    // The input holds all five characters that get replaced. An ampersand produced by the escaping
    // must not be escaped again: < becomes &lt; and not &amp;lt;.
    EXPECT_EQ(StatsPage::escape("<a href=\"x\">'&'</a>"),
              "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

TEST(Security, BodiesOverTheirCapsAreRefused) {
    TempFolder t;
    ServerProcess s(sqlite(t));
    auto c = s.client();
    Player p = newPlayer(*c);
    // One byte over the cap of 262144. The content is no replay either, so a 413 shows that size
    // is judged before format.
    auto run = sendRun(*c, p, std::string(256 * 1024 + 1, 'x'));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->status, 413);
    std::string events;
    // Stops at the first size above 65536 bytes, so the body is over by less than one line. Using
    // the size so far as the id makes each one different (x0, x34, x69), which leaves the length
    // as the only thing to refuse.
    while (events.size() <= 64 * 1024)
        events += R"({"id":"x)" + std::to_string(events.size()) +
                  R"(","kind":"activate_app"})"
                  "\n";
    auto ev = c->Post("/v1/events", p.auth(), events, "application/x-ndjson");
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->status, 413);
}

TEST(Security, NewPlayersFromOneAddressAreRateLimited) {
    TempFolder t;
    ServerProcess s(sqlite(t));
    auto c = s.client();
    int made = 0, limited = 0;
    for (int i = 0; i < 30; ++i) {
        // Posts directly because newPlayer would record a test failure for each 429.
        auto r = c->Post("/v1/players", "", "application/json");
        ASSERT_TRUE(r);
        if (r->status == 201) ++made;
        if (r->status == 429) {
            ++limited;
            EXPECT_FALSE(r->get_header_value("Retry-After").empty());
        }
    }
    // 20 and 10 add up to the 30 requests, so no other status came back.
    EXPECT_EQ(made, 20);
    EXPECT_EQ(limited, 10);
}

TEST(Security, AFullQueueIsAnswered503WithRetryAfter) {
    TempFolder t;
    // With no workers nothing leaves the queue, so two runs fill it for good and the result does
    // not depend on timing.
    ServerProcess s({"--state", (t.path() / "state").string(), "--workers", "0", "--queue", "2"});
    auto c = s.client();
    Player p = newPlayer(*c);
    int queued = 0;
    for (const char* name : {"stage1", "stage2"}) {
        // wait=0 asks for an answer before the verdict, which would never come here without
        // workers. Each request uses a different recording, so none is a repeat of an earlier one.
        auto r = sendRun(*c, p, recordedRun(name), "?wait=0");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 202) << r->body;
        queued += r->status == 202;
    }
    EXPECT_EQ(queued, 2);
    auto full = sendRun(*c, p, recordedRun("stage3"), "?wait=0");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->status, 503);
    EXPECT_FALSE(full->get_header_value("Retry-After").empty());
}

TEST(Security, AClientThatTricklesItsRequestIsDropped) {
    TempFolder t;
    // The limit covers the whole request. At one byte per 0.25 s only about six bytes fit into 1.5
    // s, while sending all of it would take more than 15 s.
    ServerProcess s({"--state", (t.path() / "state").string(), "--request-timeout", "1.5"});
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(s.port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // One byte every 0.25 s, each well inside the read time-out.
    const std::string request =
        "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaa\r\n\r\n";
    auto started = std::chrono::steady_clock::now();
    bool dropped = false;
    for (char ch : request) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE would kill the test program.
        if (::send(fd, &ch, 1, MSG_NOSIGNAL) != 1) {
            dropped = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        char buf[256];
        // Does not block: 0 means the server closed the connection, a negative result normally
        // means there is nothing to read yet, and data would be an answer to an unfinished
        // request.
        ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0) {
            dropped = true;
            break;
        }
        ASSERT_TRUE(n < 0) << "the server answered a request that never finished";
    }
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ::close(fd);
    EXPECT_TRUE(dropped);
    // Leaves 2.5 s of slack over the time-out for a slow machine, yet is far below the time the
    // full request needs.
    EXPECT_LT(took, 4.0);
    // The server goes on answering others.
    auto c = s.client();
    auto h = c->Get("/healthz");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->status, 200);
}

TEST(Security, TheSiteIsServedCompressedWithItsCacheLife) {
    TempFolder t;
    std::filesystem::create_directories(t.path() / "site");
    // The long run of spaces lets the page of about 4 KB shrink to well under the quarter checked
    // below.
    std::string page = "<!doctype html><title>q</title>" + std::string(4000, ' ') + "end";
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // server starts.
    std::ofstream(t.path() / "site" / "index.html") << page;
    std::ofstream(t.path() / "site" / "app.0123abcd.js") << std::string(3000, ';');
    ServerProcess s(
        {"--state", (t.path() / "state").string(), "--site", (t.path() / "site").string()});
    auto c = s.client();
    // Otherwise the client would unpack the bodies, and the sizes compared below would be those of
    // the plain page.
    c->set_decompress(false);

    // Brotli has to win although gzip is named first.
    auto br = c->Get("/", {{"Accept-Encoding", "gzip, br"}});
    ASSERT_TRUE(br);
    EXPECT_EQ(br->status, 200);
    EXPECT_EQ(br->get_header_value("Content-Encoding"), "br");
    EXPECT_LT(br->body.size(), page.size() / 4);
    EXPECT_EQ(br->get_header_value("Cache-Control"), "no-cache");
    auto gz = c->Get("/index.html", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(gz);
    EXPECT_EQ(gz->get_header_value("Content-Encoding"), "gzip");
    auto plain = c->Get("/index.html");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->body, page);
    // no-cache lets a browser keep the page but makes it ask each time; sending the ETag back then
    // costs a 304 without a body.
    auto again = c->Get("/index.html", {{"If-None-Match", plain->get_header_value("ETag")}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);

    // A name with a hash in it changes along with the content, so the file may be kept for a year
    // (31536000 s) without asking.
    auto hashed = c->Get("/app.0123abcd.js");
    ASSERT_TRUE(hashed);
    EXPECT_EQ(hashed->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
    // The first path points at a file that should really exist, one folder above the site, so a
    // server that followed the dots would serve it.
    for (const char* path :
         {"/../state/quorvane-server.sqlite", "/nothing.js", "/%2e%2e/etc/passwd"}) {
        auto r = c->Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404) << path;
    }
    EXPECT_TRUE(SiteFiles::nameCarriesHash("index.3f9a12c4.wasm"));
    EXPECT_FALSE(SiteFiles::nameCarriesHash("index.wasm"));
}

TEST(Security, AReplayOverItsTimeCapIsRefused) {
    TempFolder t;
    // 0.1 s is too short to play stage3 through. The long answer wait keeps the request open until
    // the verdict, so the refusal arrives in this reply.
    ServerProcess s({"--state", (t.path() / "state").string(), "--verify-seconds", "0.1",
                     "--answer-wait", "600"});
    auto c = s.client();
    Player p = newPlayer(*c);
    auto r = sendRun(*c, p, recordedRun("stage3"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 422) << r->body;
    EXPECT_NE(r->body.find("took too long"), std::string::npos) << r->body;
}

TEST(Security, WithACertificateItServesHttps) {
    TempFolder t;
    const std::string key = (t.path() / "key.pem").string(),
                      cert = (t.path() / "cert.pem").string();
    // Makes a throw-away self-signed certificate, so the openssl program must be on the path.
    // -nodes leaves the key without a passphrase, which the server could not be asked for.
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                           "-keyout " +
                           key + " -out " + cert + " 2>/dev/null")
                              .c_str()),
              0);
    ServerProcess s(
        {"--state", (t.path() / "state").string(), "--tls-cert", cert, "--tls-key", key});
    ASSERT_NE(s.output().find("https://"), std::string::npos) << s.output();
    httplib::SSLClient c("127.0.0.1", s.port());
    // No authority signed the certificate, so checking it would fail the connection.
    c.enable_server_certificate_verification(false);
    auto r = c.Get("/healthz");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // Plain HTTP to it gets no answer.
    httplib::Client plain("127.0.0.1", s.port());
    // Bounds the wait if the server keeps the connection open in silence; client() would wait 600
    // s.
    plain.set_read_timeout(2, 0);
    auto p = plain.Get("/healthz");
    EXPECT_TRUE(!p || p->status != 200);
}
