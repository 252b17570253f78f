/*
 * Turns HTTP requests into calls on Storage and VerifyPool and writes the outcome back, mostly as
 * JSON. bind() builds the server, sets its limits and hooks, registers the routes and opens the
 * port; serve() then accepts on that port until stop(). Routed calls go through guarded(), which
 * turns exceptions into error answers, so a handler may simply throw. signedIn() and allowed()
 * write the refusal themselves, and a handler that gets "no" from them just returns. A submitted
 * run is stored first, then a pool worker is woken, and the handler waits a limited time for the
 * verdict.
 */
#include "server/RaceServer.h"

#include "server/ConnectionGuard.h"
#include "server/PlayerName.h"
#include "server/Secrets.h"
#include "server/StatsPage.h"
#include "server/StorageDown.h"
#include "server/VerifyPool.h"

#include <charconv>
#include <ctime>
#include <fmt/format.h>
#include <httplib.h>
#include <iostream>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// This is both the limit httplib puts on any body (set in bind) and the one submitRun tests.
// Raising it for replays raises it for the other calls too.
constexpr size_t kMaxReplayBytes = 256 * 1024;
constexpr size_t kMaxEventBytes = 64 * 1024;
constexpr int kAroundSpan = 5;
// 32 characters: I, O, 0 and 1 are left out because they are easily misread. Six of them give 32^6
// = 1,073,741,824 codes. newChallenge draws from this set and validCode tests against it, so
// removing a character makes codes already handed out invalid.
constexpr const char* kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// The limits per minute (and the burst a key may take at once).
const RateLimiter::Rule kNewPlayersPerAddress{20, 20};
const RateLimiter::Rule kRunsPerPlayer{30, 30};
// Counted apart from the limit per player, since several players can share one address: 300 a
// minute is ten players at their full 30, but only 120 may come at once.
const RateLimiter::Rule kRunsPerAddress{300, 120};
const RateLimiter::Rule kEventsPerPlayer{60, 60};
const RateLimiter::Rule kChallengesPerPlayer{30, 30};

std::int64_t nowSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The day is in UTC, so it does not depend on the machine's time zone. The form YYYY-MM-DD sorts
// as text in date order and fills 11 of the 16 bytes with its end mark.
std::string dayOf(std::int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// The no-store header covers errors as well, since sendError comes through here. A "not yet"
// answer is therefore not kept by a cache after it stops being true.
void sendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(), "application/json");
}

void sendError(httplib::Response& res, int status, const std::string& message) {
    sendJson(res, status, json{{"error", message}});
}

std::optional<std::int64_t> parseId(const std::string& s) {
    std::int64_t v = 0;
    // 18 digits always fit in 64 signed bits, so a longer text is refused before it is read.
    if (s.empty() || s.size() > 18) return std::nullopt;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be a number above zero: "12a" stops before its end, and "0" and "-3"
    // fail the last test. "007" passes as 7. Callers rely on this and test only their upper
    // bounds.
    if (ec != std::errc() || p != s.data() + s.size() || v <= 0) return std::nullopt;
    return v;
}

json rankedJson(const RankedRun& r) {
    return json{{"rank", r.rank},
                {"name", r.name},
                {"time", r.time},
                {"run", r.runId},
                {"player", r.playerId}};
}

// Codes are read in any case: a link typed by hand may come in lower case.
std::string upper(std::string s) {
    // Only ASCII letters change, whatever the locale. This has to run before validCode, whose
    // alphabet has capitals only: "abc234" is refused there, "ABC234" is not.
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool validCode(const std::string& code) {
    if (code.size() != 6) return false;
    for (char c : code)
        if (std::string_view(kCodeAlphabet).find(c) == std::string_view::npos) return false;
    return true;
}

// An event id: 1 to 64 letters, digits, '-', '_', '.', ':'.
bool validEventId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_' || c == '.' || c == ':';
        if (!ok) return false;
    }
    return true;
}

} // namespace

// The options, storage, pool and site are kept as references, so they must outlive this object. No
// server exists until bind().
RaceServer::RaceServer(const ServerOptions& options, Storage& storage, VerifyPool& pool,
                       const SiteFiles& site, int stageCount)
    : options_(options), storage_(storage), pool_(pool), site_(site), stageCount_(stageCount) {}

// Defined here and not in the header, because the header only declares httplib::Server and the
// unique_ptr needs the full type to delete it.
RaceServer::~RaceServer() = default;

// Has to succeed before serve(). On failure `error` holds the reason, and port_ is 0 if the port
// was what failed.
bool RaceServer::bind(std::string& error) {
    if (!options_.tlsCert.empty()) {
        // SSLServer derives from Server, so everything after this branch is set up the same way
        // with or without TLS.
        auto ssl =
            std::make_unique<httplib::SSLServer>(options_.tlsCert.c_str(), options_.tlsKey.c_str());
        if (!ssl->is_valid()) {
            error = "cannot serve HTTPS: the certificate or the key cannot be read or do not match";
            return false;
        }
        http_ = std::move(ssl);
    } else {
        http_ = std::make_unique<httplib::Server>();
    }
    httplib::Server& s = *http_;
    const int threads = options_.httpThreads;
    const auto timeout =
        std::chrono::milliseconds(static_cast<long>(options_.requestTimeout * 1000));
    // httplib asks for the queue when it starts listening and deletes it itself, hence the plain
    // new. The two values are captured by copy because that happens after bind() has returned.
    s.new_task_queue = [threads, timeout] { return new ConnectionGuard(threads, timeout); };
    s.set_payload_max_length(kMaxReplayBytes);
    s.set_read_timeout(5, 0);
    s.set_write_timeout(10, 0);
    s.set_keep_alive_timeout(5);
    s.set_keep_alive_max_count(1000);
    s.set_tcp_nodelay(true);
    s.set_default_headers({{"X-Content-Type-Options", "nosniff"}});
    // httplib calls the logger once an answer has been written, so it serves here as the hook for
    // the end of a request. Its counterpart is requestIn() in guarded().
    s.set_logger(
        [](const httplib::Request&, const httplib::Response&) { ConnectionGuard::answerOut(); });
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // httplib calls this for handlers' own error answers as well. Without this test a "no such
        // run" would be overwritten by the plain "not found".
        if (!res.body.empty()) return;
        const char* what = res.status == 404   ? "not found"
                           : res.status == 413 ? "the request is too large"
                           : res.status == 405 ? "method not allowed"
                           : res.status == 400 ? "bad request"
                                               : "the request could not be answered";
        sendError(res, res.status, what);
    });
    // guarded() already answers whatever derives from std::exception, so this is left for anything
    // else that is thrown.
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                               std::exception_ptr) { sendError(res, 500, "internal error"); });
    routes();
    // Port 0 asks the system for a free port, which port() then reports. A failure is -1 from one
    // call and false from the other; both become 0, so one test below covers them.
    if (options_.port == 0) {
        port_ = s.bind_to_any_port(options_.host);
        if (port_ < 0) port_ = 0;
    } else {
        port_ = s.bind_to_port(options_.host, options_.port) ? options_.port : 0;
    }
    if (port_ == 0) {
        error = fmt::format("cannot listen on {} port {}", options_.host, options_.port);
        return false;
    }
    return true;
}

// Blocks the calling thread, so stop() has to come from another one. It uses http_ unchecked: call
// it only after bind() returned true.
void RaceServer::serve() {
    http_->listen_after_bind();
}

// The test lets stop() be called even when bind() never made a server.
void RaceServer::stop() {
    if (http_) http_->stop();
}

// Wraps a handler so that what it throws becomes an answer. The order of the catches matters:
// json::exception derives from std::exception and would end as a 500 if the general catch came
// first. The exception's own text goes to the log only, while the client gets a fixed sentence.
RaceServer::Handler RaceServer::guarded(Handler h) {
    return [h = std::move(h)](const httplib::Request& req, httplib::Response& res) {
        ConnectionGuard::requestIn();
        try {
            h(req, res);
        } catch (const StorageDown& e) {
            std::cerr << "quorvane-server: database: " << e.what() << '\n';
            res.set_header("Retry-After", "2");
            sendError(res, 503, "the leaderboard is not available right now; try again soon");
        } catch (const json::exception&) {
            sendError(res, 400, "the body is not the JSON this call takes");
        } catch (const std::exception& e) {
            std::cerr << "quorvane-server: " << e.what() << '\n';
            sendError(res, 500, "internal error");
        }
    };
}

// httplib tries the patterns of a method in the order they were registered, and a pattern must
// match the whole path. The narrow ones therefore come first, then the /v1/ catch-all, then the
// site. A new GET call has to be added above the catch-all or it is never reached.
void RaceServer::routes() {
    httplib::Server& s = *http_;
    auto bindTo = [this](void (RaceServer::*m)(const httplib::Request&, httplib::Response&)) {
        return guarded(
            [this, m](const httplib::Request& q, httplib::Response& r) { (this->*m)(q, r); });
    };
    s.Post("/v1/players", bindTo(&RaceServer::newPlayer));
    s.Get("/v1/players/me", bindTo(&RaceServer::me));
    s.Put("/v1/players/me/name", bindTo(&RaceServer::rename));
    s.Post("/v1/runs", bindTo(&RaceServer::submitRun));
    s.Get(R"(/v1/runs/([0-9]+))", bindTo(&RaceServer::runStatus));
    s.Get(R"(/v1/runs/([0-9]+)/ghost)", bindTo(&RaceServer::runGhost));
    s.Get(R"(/v1/runs/([0-9]+)/replay)", bindTo(&RaceServer::runReplay));
    s.Get(R"(/v1/stages/([0-9]+)/top)", bindTo(&RaceServer::top));
    s.Get(R"(/v1/stages/([0-9]+)/around/([0-9]+))", bindTo(&RaceServer::around));
    s.Post("/v1/challenges", bindTo(&RaceServer::newChallenge));
    s.Get(R"(/v1/challenges/([A-Za-z0-9]+))", bindTo(&RaceServer::challenge));
    s.Get(R"(/c/([A-Za-z0-9]+))", bindTo(&RaceServer::challengeLink));
    s.Post("/v1/events", bindTo(&RaceServer::events));
    s.Get("/v1/stats", bindTo(&RaceServer::stats));
    s.Get("/stats", bindTo(&RaceServer::statsPage));
    s.Get("/healthz", bindTo(&RaceServer::healthz));
    // Keeps an unknown API path from falling through to siteFile.
    s.Get(R"(/v1/.*)", guarded([](const httplib::Request&, httplib::Response& res) {
              sendError(res, 404, "no such call");
          }));
    // A game page from another origin (the page's ?server=) calls the API
    // too. Calls carry their token in a header, never in a cookie, so no
    // page gains a player's rights by calling from elsewhere: any origin may.
    s.Options(R"((/v1/.*|/healthz))", [](const httplib::Request&, httplib::Response& res) {
        // A browser asks this before a cross-origin call that carries an Authorization header, and
        // may reuse the answer for 600 seconds. A new method or request header has to be listed
        // here, or such pages cannot use it. The allowed origin is added by the handler below.
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type, Accept");
        res.set_header("Access-Control-Max-Age", "600");
    });
    // Runs on answers just before they are sent, errors included, so a page elsewhere can read the
    // message of a 401 or 503. Retry-After must be exposed by name, because scripts cannot read it
    // across origins otherwise.
    s.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.path.rfind("/v1/", 0) == 0 || req.path == "/healthz") {
            res.set_header("Access-Control-Allow-Origin", "*");
            res.set_header("Access-Control-Expose-Headers", "Retry-After");
        }
    });
    s.Get(R"(/.*)", bindTo(&RaceServer::siteFile));
}

// ---------------------------------------------------------------- players

std::optional<StoredPlayer> RaceServer::signedIn(const httplib::Request& req,
                                                 httplib::Response& res) {
    // Returns the player, or nothing after the 401 has been written. A missing header, a token
    // that does not parse, an unknown id and a wrong secret all end in that same answer.
    const std::string header = req.get_header_value("Authorization");
    std::optional<Secrets::TokenParts> t;
    if (header.rfind("Bearer ", 0) == 0) t = Secrets::parseToken(header.substr(7));
    std::optional<StoredPlayer> p;
    if (t) p = storage_.player(t->playerId);
    // The same work and the same answer whichever part is wrong.
    const std::string salt = p ? p->salt : std::string(Secrets::kSaltBytes, '\0');
    const std::string hash = Secrets::hashSecret(salt, t ? t->secret : std::string());
    // The player is tested first, because without one there is no stored hash to compare with.
    // sameBytes compares the fresh hash to it; the secret itself is not in the record.
    if (p && Secrets::sameBytes(hash, p->tokenHash)) return p;
    res.set_header("WWW-Authenticate", "Bearer");
    sendError(res, 401, "not signed in");
    return std::nullopt;
}

bool RaceServer::allowed(const std::string& what, const std::string& key,
                         const RateLimiter::Rule& rule, httplib::Response& res) {
    // The name in front keeps the counts apart: "challenges:42" and "events:42" are separate keys
    // for the same player. With rateLimits off the limiter is not asked at all, so nothing is
    // counted.
    if (!options_.rateLimits || limits_.take(what + ":" + key, rule)) return true;
    res.set_header("Retry-After", "10");
    sendError(res, 429, "too many requests; wait a little and try again");
    return false;
}

void RaceServer::newPlayer(const httplib::Request& req, httplib::Response& res) {
    // The caller has no account yet, so the address is the only key there is.
    if (!allowed("players", req.remote_addr, kNewPlayersPerAddress, res)) return;
    const std::string secret = Secrets::randomBytes(Secrets::kSecretBytes);
    const std::string salt = Secrets::randomBytes(Secrets::kSaltBytes);
    const std::string name = PlayerName::generated();
    // Storage gets the salt and the hash, not the secret, so the token in this answer cannot be
    // shown again later. The player is added before the token is made because the token contains
    // the new id.
    std::int64_t id = storage_.addPlayer(name, salt, Secrets::hashSecret(salt, secret));
    sendJson(res, 201, json{{"id", id}, {"token", Secrets::token(id, secret)}, {"name", name}});
}

void RaceServer::me(const httplib::Request& req, httplib::Response& res) {
    auto p = signedIn(req, res);
    if (!p) return;
    sendJson(res, 200, json{{"id", p->id}, {"name", p->name}});
}

void RaceServer::rename(const httplib::Request& req, httplib::Response& res) {
    auto p = signedIn(req, res);
    if (!p) return;
    // Broken JSON throws here and guarded() answers 400. The test below is for valid JSON of the
    // wrong shape.
    json body = json::parse(req.body);
    if (!body.is_object() || !body.contains("name") || !body["name"].is_string()) {
        sendError(res, 400, "send {\"name\": \"...\"}");
        return;
    }
    std::string name = body["name"].get<std::string>();
    // An empty text means the name is acceptable; any other text is sent to the player as the
    // reason.
    if (std::string why = PlayerName::problem(name); !why.empty()) {
        sendError(res, 422, why);
        return;
    }
    storage_.renamePlayer(p->id, name);
    sendJson(res, 200, json{{"id", p->id}, {"name", name}});
}

// ---------------------------------------------------------------- runs

void RaceServer::submitRun(const httplib::Request& req, httplib::Response& res) {
    // The checks run before anything is stored, so a refused request leaves no run behind. After
    // that the run stays stored, even when the answer is only "queued".
    auto p = signedIn(req, res);
    if (!p) return;
    // The player's limit is asked first, and when it refuses, the address's allowance is not
    // touched.
    if (!allowed("runs-player", std::to_string(p->id), kRunsPerPlayer, res) ||
        !allowed("runs-addr", req.remote_addr, kRunsPerAddress, res))
        return;
    if (req.body.size() > kMaxReplayBytes) {
        sendError(res, 413, "a replay may have at most 256 KiB");
        return;
    }
    if (storage_.queuedJobs() >= options_.queue) {
        res.set_header("Retry-After", "5");
        sendError(res, 503, "the server has too many runs to check; try again soon");
        return;
    }
    // The digest is taken over the exact bytes of the body, so the same replay sent twice has the
    // same digest.
    const std::string digest = Secrets::hex(Secrets::sha256(req.body));
    Storage::Submitted sub = storage_.submitRun(p->id, digest, req.body, nowSeconds());
    // If player 7 sends a replay already stored as run 12 of player 3, the result names run 12 and
    // player 3, and the answer is 409. A repeat by the same player goes on and gets that run's
    // state, marked as a duplicate.
    if (sub.playerId != p->id) {
        sendJson(res, 409,
                 json{{"error", "this replay was sent by another player"}, {"run", sub.runId}});
        return;
    }
    // A repeat adds no job, so there is nothing to wake a worker for.
    if (sub.added) pool_.wake();
    double wait = options_.answerWait;
    // Only the exact value "0" changes the wait; any other is ignored. The request holds its HTTP
    // thread while it waits, so the longest wait is set by the options and not by the client.
    if (req.get_param_value("wait") == "0") wait = 0;
    auto run =
        pool_.waitForVerdict(sub.runId, std::chrono::milliseconds(static_cast<long>(wait * 1000)));
    if (!run) throw StorageDown("a run just stored is gone");
    json body{{"run", run->id}, {"duplicate", !sub.added}};
    // The time ran out before the verdict. The 202 carries the address at which the client can ask
    // again.
    if (run->state == RunState::Queued) {
        body["state"] = "queued";
        body["status"] = fmt::format("/v1/runs/{}", run->id);
        sendJson(res, 202, body);
        return;
    }
    if (run->state == RunState::Refused) {
        body["state"] = "refused";
        body["error"] = run->reason;
        sendJson(res, 422, body);
        return;
    }
    // Read after the verdict, so this run is already counted. "rank" and "best" belong to the
    // player's best run, which may be an older one: if run 9 is the best and run 12 was sent,
    // "time" is that of run 12, "best" that of run 9, and new_best is false. Sending the best run
    // again gives new_best true together with duplicate true.
    auto best = storage_.best(run->stage, p->id);
    body["state"] = "verified";
    body["stage"] = run->stage;
    body["time"] = run->time;
    body["players"] = storage_.playersOnStage(run->stage);
    if (best) {
        body["rank"] = best->rank;
        body["best"] = best->time;
        body["new_best"] = best->runId == run->id;
    }
    sendJson(res, 200, body);
}

void RaceServer::runStatus(const httplib::Request& req, httplib::Response& res) {
    auto id = parseId(req.matches[1]);
    // An id that does not parse skips the database and ends in the same 404 as an unknown one.
    auto run = id ? storage_.run(*id) : std::nullopt;
    if (!run) {
        sendError(res, 404, "no such run");
        return;
    }
    // Indexed by the number of the RunState, so the order must follow the enum, and a new state
    // needs a word here.
    static const char* kStates[] = {"queued", "verified", "refused"};
    json body{{"run", run->id},
              {"player", run->playerId},
              {"state", kStates[static_cast<int>(run->state)]}};
    if (run->state == RunState::Verified) {
        body["stage"] = run->stage;
        body["time"] = run->time;
        body["ghost"] = fmt::format("/v1/runs/{}/ghost", run->id);
    } else if (run->state == RunState::Refused) {
        body["error"] = run->reason;
    }
    sendJson(res, 200, body);
}

void RaceServer::runGhost(const httplib::Request& req, httplib::Response& res) {
    auto id = parseId(req.matches[1]);
    auto ghost = id ? storage_.ghost(*id) : std::nullopt;
    // This 404 goes out with no-store. That matters for a run still in the queue, whose ghost may
    // exist a moment later.
    if (!ghost) {
        sendError(res, 404, "no ghost: the run is not a verified clear");
        return;
    }
    // A verified run's ghost never changes.
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    res.set_content(*ghost, "application/octet-stream");
}

void RaceServer::runReplay(const httplib::Request& req, httplib::Response& res) {
    auto id = parseId(req.matches[1]);
    auto replay = id ? storage_.replay(*id) : std::nullopt;
    // As with the ghost, only a found replay may be cached (31536000 seconds are 365 days); the
    // 404 may not.
    if (!replay) {
        sendError(res, 404, "no replay: the run is not a verified clear");
        return;
    }
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    res.set_content(*replay, "application/octet-stream");
}

// ---------------------------------------------------------------- lists

void RaceServer::top(const httplib::Request& req, httplib::Response& res) {
    auto stage = parseId(req.matches[1]);
    // parseId has already refused 0, so only the upper end is tested. It also makes the cast to
    // int below harmless, as stageCount_ is an int.
    if (!stage || *stage > stageCount_) {
        sendError(res, 404, fmt::format("stages are 1 to {}", stageCount_));
        return;
    }
    long limit = 10;
    // A limit that is present but empty or out of range is an error; the default of 10 is only for
    // a missing one.
    if (req.has_param("limit")) {
        auto l = parseId(req.get_param_value("limit"));
        if (!l || *l > 100) {
            sendError(res, 400, "limit is a whole number from 1 to 100");
            return;
        }
        limit = static_cast<long>(*l);
    }
    json runs = json::array();
    for (const RankedRun& r : storage_.top(static_cast<int>(*stage), static_cast<int>(limit)))
        runs.push_back(rankedJson(r));
    sendJson(res, 200, json{{"stage", *stage}, {"runs", runs}});
}

void RaceServer::around(const httplib::Request& req, httplib::Response& res) {
    auto stage = parseId(req.matches[1]);
    auto player = parseId(req.matches[2]);
    if (!stage || *stage > stageCount_ || !player) {
        sendError(res, 404, fmt::format("stages are 1 to {}", stageCount_));
        return;
    }
    auto list = storage_.around(static_cast<int>(*stage), *player, kAroundSpan);
    if (list.empty()) {
        sendError(res, 404, "the player has no verified run of this stage");
        return;
    }
    json runs = json::array();
    for (const RankedRun& r : list)
        runs.push_back(rankedJson(r));
    sendJson(res, 200, json{{"stage", *stage}, {"player", *player}, {"runs", runs}});
}

// ---------------------------------------------------------------- challenges

void RaceServer::newChallenge(const httplib::Request& req, httplib::Response& res) {
    auto p = signedIn(req, res);
    if (!p) return;
    if (!allowed("challenges", std::to_string(p->id), kChallengesPerPlayer, res)) return;
    json body = json::parse(req.body);
    // Asking for an integer keeps a number such as 3.7 from being cut to run 3.
    if (!body.is_object() || !body.contains("run") || !body["run"].is_number_integer()) {
        sendError(res, 400, "send {\"run\": RUN_ID}");
        return;
    }
    std::int64_t runId = body["run"].get<std::int64_t>();
    auto run = storage_.run(runId);
    // Only the state of the run matters: it may belong to another player.
    if (!run || run->state != RunState::Verified) {
        sendError(res, 422, "only a verified run can be a challenge");
        return;
    }
    // A false from addChallenge leads to a new draw. After eight of them the exception below
    // becomes a 500 in guarded().
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string code = Secrets::randomText(6, kCodeAlphabet);
        if (storage_.addChallenge(code, runId, nowSeconds())) {
            sendJson(res, 201, json{{"code", code}, {"url", "/c/" + code}});
            return;
        }
    }
    throw std::runtime_error("no free challenge code after 8 draws");
}

void RaceServer::challenge(const httplib::Request& req, httplib::Response& res) {
    // Each lookup runs only if the one before found something, so a malformed code never reaches
    // the database and one test covers every failure. The name is read now and not stored with the
    // challenge, so a later rename shows up here.
    std::string code = upper(req.matches[1]);
    auto runId = validCode(code) ? storage_.challengeRun(code) : std::nullopt;
    auto run = runId ? storage_.run(*runId) : std::nullopt;
    auto player = run ? storage_.player(run->playerId) : std::nullopt;
    if (!run || !player) {
        sendError(res, 404, "no such challenge");
        return;
    }
    sendJson(res, 200,
             json{{"code", code},
                  {"run", run->id},
                  {"stage", run->stage},
                  {"name", player->name},
                  {"time", run->time},
                  {"ghost", fmt::format("/v1/runs/{}/ghost", run->id)}});
}

void RaceServer::challengeLink(const httplib::Request& req, httplib::Response& res) {
    std::string code = upper(req.matches[1]);
    // Only the form of the code is tested. The link needs no database, and a well-formed code that
    // nobody drew is redirected too.
    if (!validCode(code)) {
        sendError(res, 404, "no such challenge");
        return;
    }
    // The code is checked against its alphabet, so it is safe in the address.
    res.status = 302;
    res.set_header("Location", "/?challenge=" + code);
    res.set_header("Cache-Control", "no-store");
}

// ---------------------------------------------------------------- events and stats

void RaceServer::events(const httplib::Request& req, httplib::Response& res) {
    auto p = signedIn(req, res);
    if (!p) return;
    if (!allowed("events", std::to_string(p->id), kEventsPerPlayer, res)) return;
    if (req.body.size() > kMaxEventBytes) {
        sendError(res, 413, "an events batch may have at most 64 KiB");
        return;
    }
    // All lines are read before any is stored: one bad line refuses the batch, and the client can
    // send the whole of it again.
    std::vector<EventLine> lines;
    size_t start = 0, number = 0;
    while (start < req.body.size()) {
        size_t end = req.body.find('\n', start);
        if (end == std::string::npos) end = req.body.size();
        std::string text = req.body.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty()) continue;
        // Parsed without exceptions, so the answer can name the line instead of the general
        // message from guarded().
        json j = json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            sendError(res, 400, fmt::format("line {} is not a JSON object", number));
            return;
        }
        if (!j.contains("id") || !j["id"].is_string() || !validEventId(j["id"])) {
            sendError(res, 400,
                      fmt::format("line {} has no id (1 to 64 letters, digits, '-', '_', '.', ':')",
                                  number));
            return;
        }
        EventLine e;
        e.id = j["id"].get<std::string>();
        e.line = j.dump(); // as stored: re-written, so the table only ever holds valid JSON
        // The game's stage clear: value is the stage's index.
        if (j.value("kind", "") == "app_event" && j.contains("parameters") &&
            j["parameters"].is_object() &&
            j["parameters"].value("fb_content_id", "") == "stage_clear" && j.contains("value") &&
            j["value"].is_number()) {
            double v = j["value"].get<double>();
            // The range is tested before the casts, because turning a double that does not fit
            // into an int is undefined. With 10 stages, 0 becomes stage 1 and 9 becomes stage 10,
            // while 10 and 2.5 set no stage. Such an event is still stored.
            if (v >= 0 && v < stageCount_ && v == static_cast<int>(v))
                e.clearStage = static_cast<int>(v) + 1;
        }
        lines.push_back(std::move(e));
    }
    if (lines.size() > 1000) {
        sendError(res, 413, "an events batch may have at most 1000 lines");
        return;
    }
    // The clock is read once, so the day and the time of a batch agree even at midnight.
    std::int64_t now = nowSeconds();
    int added = storage_.addEvents(p->id, lines, dayOf(now), now);
    // Whatever was not added counts as a duplicate: 10 lines with 7 added give 3.
    sendJson(res, 200,
             json{{"stored", added}, {"duplicates", static_cast<int>(lines.size()) - added}});
}

void RaceServer::stats(const httplib::Request& req, httplib::Response& res) {
    long days = 30;
    if (req.has_param("days")) {
        auto d = parseId(req.get_param_value("days"));
        if (!d || *d > 366) {
            sendError(res, 400, "days is a whole number from 1 to 366");
            return;
        }
        days = static_cast<long>(*d);
    }
    // Today is one of the days, hence the minus one: days=1 starts today, days=30 starts 29 days
    // ago. Days in UTC have no clock changes, so 86400 seconds always step back one date.
    std::string from = dayOf(nowSeconds() - (days - 1) * 86400);
    json list = json::array();
    for (const DayCount& c : storage_.clearsPerDay(from))
        list.push_back(json{{"day", c.day}, {"stage", c.stage}, {"clears", c.clears}});
    sendJson(res, 200, json{{"from", from}, {"clears", list}});
}

void RaceServer::statsPage(const httplib::Request&, httplib::Response& res) {
    std::string from = dayOf(nowSeconds() - 29 * 86400);
    res.set_header("Cache-Control", "no-cache");
    // The browser loads nothing for this page but inline styles. A script or an image added to
    // StatsPage::html stays blocked until this header permits it.
    res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    res.set_content(StatsPage::html(storage_.clearsPerDay(from), from), "text/html; charset=utf-8");
}

void RaceServer::healthz(const httplib::Request&, httplib::Response& res) {
    bool up = false;
    // Caught here and not left to guarded(), so the answer can still report the workers and
    // verdicts while the database is down. The queue length comes from the database and is asked
    // for only when the ping succeeded.
    try {
        up = storage_.ping();
    } catch (const StorageDown&) {
    }
    if (!up) res.set_header("Retry-After", "2");
    sendJson(res, up ? 200 : 503,
             json{{"ok", up},
                  {"database", up ? "up" : "down"},
                  {"queued", up ? storage_.queuedJobs() : 0},
                  {"verdicts", pool_.verdictsStored()},
                  {"workers", pool_.workers()}});
}

// ---------------------------------------------------------------- the site

void RaceServer::siteFile(const httplib::Request& req, httplib::Response& res) {
    const SiteFiles::File* f = site_.find(req.path);
    if (!f) {
        sendError(res, 404, "not found");
        return;
    }
    res.set_header("ETag", f->etag);
    // A file with a hashed name may be kept for a year, since new content comes under a new name.
    // Any other file has to be checked by its ETag at each use, so a new build shows at once.
    res.set_header("Cache-Control",
                   f->hashedName ? "public, max-age=31536000, immutable" : "no-cache");
    // Sent with the plain form and the 304 too, so a shared cache keeps the encodings apart and
    // does not hand a compressed body to a client that cannot read it.
    if (!f->gzip.empty() || !f->brotli.empty()) res.set_header("Vary", "Accept-Encoding");
    // Must equal the tag exactly; anything else in the header just gets the full file.
    if (req.get_header_value("If-None-Match") == f->etag) {
        res.status = 304;
        return;
    }
    const std::string accept = req.get_header_value("Accept-Encoding");
    // Brotli is preferred, then gzip. The plain form goes out when the client accepts neither or
    // no compressed form is held.
    if (!f->brotli.empty() && accept.find("br") != std::string::npos) {
        res.set_header("Content-Encoding", "br");
        res.set_content(f->brotli, f->type.c_str());
    } else if (!f->gzip.empty() && accept.find("gzip") != std::string::npos) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(f->gzip, f->type.c_str());
    } else {
        res.set_content(f->plain, f->type.c_str());
    }
}
