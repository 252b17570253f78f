#include "engine/net/HttpClient.h"
#include "engine/core/World.h"
#include "support/FakeHttpServer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

using test_support::FakeHttpServer;

// Polls the client as frames would until `answered` or 10 s of wall time.
template <class F> bool pollUntil(qv::HttpClient& c, F answered) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!answered() && std::chrono::steady_clock::now() < end) {
        c.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return answered();
}

qv::HttpRequest get(const std::string& url, double timeout = 5) {
    qv::HttpRequest r;
    r.url = url;
    r.timeoutSeconds = timeout;
    return r;
}

TEST(HttpClient, AnswersReachTheHandlerInALaterPollWithTheirParts) {
    FakeHttpServer server;
    server.setHandler([](const FakeHttpServer::Request& r) {
        FakeHttpServer::Reply reply;
        reply.status = 429;
        reply.body = r.method + " " + r.target + " " + r.body;
        reply.contentType = "Application/JSON; charset=utf-8";
        reply.headers["Retry-After"] = "7";
        return reply;
    });
    qv::World world;
    qv::HttpClient& client = world.system<qv::HttpClient>();
    qv::HttpRequest r = get(server.origin() + "/v1/x?y=1");
    r.method = "POST";
    r.body = "hello";
    r.contentType = "application/octet-stream";
    r.headers.emplace_back("Authorization", "Bearer abc");
    std::optional<qv::HttpAnswer> got;
    client.send(r, [&](const qv::HttpAnswer& a) { got = a; });
    EXPECT_FALSE(got) << "answered inside send";
    ASSERT_TRUE(pollUntil(client, [&] { return got.has_value(); }));
    EXPECT_EQ(got->status, 429);
    EXPECT_EQ(got->body, "POST /v1/x?y=1 hello");
    EXPECT_EQ(got->contentType, "application/json; charset=utf-8");
    EXPECT_EQ(got->retryAfterSeconds, 7.0);
    EXPECT_EQ(client.pending(), 0u);
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].headers["authorization"], "Bearer abc");
    EXPECT_EQ(seen[0].headers["content-type"], "application/octet-stream");
}

TEST(HttpClient, ServersThatFailGiveAnErrorAndNoStatus) {
    struct Case {
        const char* name;
        FakeHttpServer::Reply reply;
        double timeout;
        std::size_t maxBytes;
        const char* says;
    };
    FakeHttpServer::Reply slow;
    slow.delaySeconds = 3;
    FakeHttpServer::Reply hangUp;
    hangUp.hangUp = true;
    FakeHttpServer::Reply large;
    large.body = std::string(5000, 'x');
    const Case cases[] = {
        {"slow", slow, 0.3, 1000, "timed out after 0.3 s"},
        {"closed", hangUp, 5, 1000, "connection closed"},
        {"too large", large, 5, 1000, "larger than 1000 bytes"},
    };
    for (const Case& c : cases) {
        FakeHttpServer server;
        server.setHandler([&](const FakeHttpServer::Request&) { return c.reply; });
        qv::World world;
        qv::HttpClient& client = world.system<qv::HttpClient>();
        qv::HttpRequest r = get(server.origin() + "/", c.timeout);
        r.maxAnswerBytes = c.maxBytes;
        std::optional<qv::HttpAnswer> got;
        auto started = std::chrono::steady_clock::now();
        client.send(r, [&](const qv::HttpAnswer& a) { got = a; });
        ASSERT_TRUE(pollUntil(client, [&] { return got.has_value(); })) << c.name;
        EXPECT_FALSE(got->answered()) << c.name;
        EXPECT_NE(got->error.find(c.says), std::string::npos) << c.name << ": " << got->error;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.name;
    }
}

TEST(HttpClient, NobodyListeningAndBadAddressesAreAnsweredToo) {
    int freePort;
    {
        FakeHttpServer gone;
        freePort = gone.port();
    }
    qv::World world;
    qv::HttpClient& client = world.system<qv::HttpClient>();
    std::optional<qv::HttpAnswer> refused, bad;
    client.send(get("http://127.0.0.1:" + std::to_string(freePort) + "/"),
                [&](const qv::HttpAnswer& a) { refused = a; });
    client.send(get("nonsense"), [&](const qv::HttpAnswer& a) { bad = a; });
    ASSERT_TRUE(pollUntil(client, [&] { return refused && bad; }));
    EXPECT_NE(refused->error.find("cannot connect to 127.0.0.1"), std::string::npos)
        << refused->error;
    EXPECT_NE(bad->error.find("bad address"), std::string::npos) << bad->error;
}

TEST(HttpClient, CancelledAndOutstandingRequestsNeverReachTheirHandlers) {
    FakeHttpServer server;
    server.setHandler([](const FakeHttpServer::Request&) {
        FakeHttpServer::Reply r;
        r.delaySeconds = 5;
        return r;
    });
    bool called = false;
    auto started = std::chrono::steady_clock::now();
    {
        qv::World world;
        qv::HttpClient& client = world.system<qv::HttpClient>();
        std::uint64_t id = client.send(get(server.origin() + "/", 30),
                                       [&](const qv::HttpAnswer&) { called = true; });
        client.send(get(server.origin() + "/", 30), [&](const qv::HttpAnswer&) { called = true; });
        client.cancel(id);
        EXPECT_EQ(client.pending(), 1u);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        client.poll();
    } // the world goes with a request still at the slow server
    EXPECT_FALSE(called);
    // Going does not wait for the slow server.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

} // namespace
