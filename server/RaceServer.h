#pragma once
// The HTTP side of the race server: the JSON API under /v1/, the challenge
// links, the stats page, /healthz and the game's web build, all on one
// origin. Every answer that is not a file is JSON; an error is
// {"error": "..."} in words a player can read, never with a path, a
// statement or a trace. A database that is down gives 503 with Retry-After.
#include "server/RateLimiter.h"
#include "server/ServerOptions.h"
#include "server/SiteFiles.h"
#include "server/Storage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib
class VerifyPool;

class RaceServer {
public:
    // `stageCount`: the stages the lists know (1 .. stageCount).
    RaceServer(const ServerOptions& options, Storage& storage, VerifyPool& pool,
               const SiteFiles& site, int stageCount);
    ~RaceServer();
    RaceServer(const RaceServer&) = delete;
    RaceServer& operator=(const RaceServer&) = delete;

    // Binds; false with the reason when it cannot (port taken, bad certificate).
    bool bind(std::string& error);
    int port() const { return port_; }
    // Serves until stop().
    void serve();
    void stop();

private:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    void routes();
    Handler guarded(Handler h);
    std::optional<StoredPlayer> signedIn(const httplib::Request& req, httplib::Response& res);
    bool allowed(const std::string& what, const std::string& key, const RateLimiter::Rule& rule,
                 httplib::Response& res);

    void newPlayer(const httplib::Request& req, httplib::Response& res);
    void me(const httplib::Request& req, httplib::Response& res);
    void rename(const httplib::Request& req, httplib::Response& res);
    void submitRun(const httplib::Request& req, httplib::Response& res);
    void runStatus(const httplib::Request& req, httplib::Response& res);
    void runGhost(const httplib::Request& req, httplib::Response& res);
    void runReplay(const httplib::Request& req, httplib::Response& res);
    void top(const httplib::Request& req, httplib::Response& res);
    void around(const httplib::Request& req, httplib::Response& res);
    void newChallenge(const httplib::Request& req, httplib::Response& res);
    void challenge(const httplib::Request& req, httplib::Response& res);
    void challengeLink(const httplib::Request& req, httplib::Response& res);
    void events(const httplib::Request& req, httplib::Response& res);
    void stats(const httplib::Request& req, httplib::Response& res);
    void statsPage(const httplib::Request& req, httplib::Response& res);
    void healthz(const httplib::Request& req, httplib::Response& res);
    void siteFile(const httplib::Request& req, httplib::Response& res);

    const ServerOptions& options_;
    Storage& storage_;
    VerifyPool& pool_;
    const SiteFiles& site_;
    int stageCount_;
    RateLimiter limits_;
    std::unique_ptr<httplib::Server> http_;
    int port_ = 0;
};
