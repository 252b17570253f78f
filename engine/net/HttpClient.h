#pragma once
// Asynchronous HTTP for the game: a request is handed over and play goes on;
// its answer (or why none came) is handed to the handler on the main thread,
// in frame step 6 of a later frame, never inside send(). Every request has a
// time-out, kept here by the wall clock whatever the backend does: a request
// past it is given up and answered "timed out after N s".
//
//   qv::HttpRequest r;
//   r.url = "http://127.0.0.1:8080/healthz";
//   world.system<qv::HttpClient>().send(r, [](const qv::HttpAnswer& a) { ... });
//
// A handler that captures a component must check that it is still there
// (through a qv::Ref). Handlers of requests still out when the client goes
// are never called. The client keeps nothing of the game's state: answers
// change only what their handlers change.
#include "engine/core/WorldSystem.h"
#include "engine/net/HttpAnswer.h"
#include "engine/net/HttpRequest.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace qv {

class HttpBackend;
class World;

class HttpClient final : public WorldSystem {
public:
    using Handler = std::function<void(const HttpAnswer&)>;

    explicit HttpClient(World& world);
    // With a backend of one's own (tests).
    HttpClient(World& world, std::unique_ptr<HttpBackend> backend);
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request; its handler runs once, in a later poll. A request
    // whose address does not parse is answered (status 0) in the next poll.
    std::uint64_t send(HttpRequest request, Handler handler);
    // The handler will not be called; the request is stopped if it runs.
    void cancel(std::uint64_t id);
    std::size_t pending() const { return pending_.size(); }

    // Hands the answers that came in to their handlers, and gives up the
    // requests past their time-out. frameStep calls it every frame.
    void poll();
    void frameStep(float dt) override;
    // After the game's own systems.
    int order() const override { return 300; }
    void validate(std::vector<std::string>& problems) const override;

    // The page's own address ("https://example.org"), empty outside a browser.
    static std::string pageOrigin();
    // Whether the browser says it is online (always true outside one).
    static bool pageOnline();
    // How many times the page went from offline to online since it opened
    // (0 outside a browser): a change means "try again now".
    static int pageOnlineCount();

private:
    struct Pending {
        Handler handler;
        std::chrono::steady_clock::time_point deadline;
        double timeoutSeconds = 0;
    };

    std::unique_ptr<HttpBackend> backend_;
    std::map<std::uint64_t, Pending> pending_;
    // Answers found before their handler could run (a bad address).
    std::map<std::uint64_t, HttpAnswer> early_;
    std::uint64_t nextId_ = 1;
    bool polling_ = false;
};

} // namespace qv
