/*
 * Keeps a table of requests in flight, each with its handler and deadline, and turns whatever the
 * backend brings back into handler calls. send() files the entry and passes the request on, or
 * parks a ready failure in early_ when the address does not parse. poll() merges parked answers,
 * backend answers and time-outs into one list and calls handlers from that list. The last part
 * asks the page for its origin and online state, with fixed replies outside a browser.
 */
#include "engine/net/HttpClient.h"

#include "engine/net/HttpBackend.h"
#include "engine/net/HttpUrl.h"

#include <fmt/format.h>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace qv {

HttpClient::HttpClient(World& world) : HttpClient(world, HttpBackend::make()) {}

HttpClient::HttpClient(World&, std::unique_ptr<HttpBackend> backend)
    : backend_(std::move(backend)) {}

HttpClient::~HttpClient() {
    for (auto& [id, p] : pending_)
        backend_->abandon(id);
}

std::uint64_t HttpClient::send(HttpRequest request, Handler handler) {
    const std::uint64_t id = nextId_++;
    Pending p;
    p.handler = std::move(handler);
    // Zero, a negative number or NaN falls back to 10 s.
    p.timeoutSeconds = request.timeoutSeconds > 0 ? request.timeoutSeconds : 10.0;
    p.deadline = std::chrono::steady_clock::now() +
                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                     std::chrono::duration<double>(p.timeoutSeconds));
    // Filed before the address is checked, so that a bad address also has a handler waiting when
    // poll() reaches its parked answer.
    pending_.emplace(id, std::move(p));
    HttpUrl url;
    std::string error;
    if (!HttpUrl::parse(request.url, url, error)) {
        HttpAnswer a;
        a.error = "bad address: " + error;
        early_.emplace(id, std::move(a));
        return id;
    }
    // The backend gets the corrected time-out: a request sent with 0 reaches it as 10.
    request.timeoutSeconds = pending_.at(id).timeoutSeconds;
    backend_->start(id, std::move(request));
    return id;
}

void HttpClient::cancel(std::uint64_t id) {
    if (pending_.erase(id) == 0) return;
    // An id found in early_ was never given to the backend, so there is nothing to stop there.
    if (early_.erase(id) == 0) backend_->abandon(id);
}

void HttpClient::frameStep(float) {
    poll();
}

void HttpClient::poll() {
    // A handler may send or cancel: each answer's handler is taken out of
    // the table before it runs, and nothing iterates the table meanwhile.
    if (polling_) return;
    polling_ = true;
    std::vector<std::pair<std::uint64_t, HttpAnswer>> done;
    for (auto& e : early_)
        done.emplace_back(e.first, std::move(e.second));
    early_.clear();
    backend_->collect(done);
    const auto now = std::chrono::steady_clock::now();
    for (auto& [id, p] : pending_)
        if (now >= p.deadline) {
            // An answer collected in this same poll wins over the deadline, so a slow frame does
            // not turn a finished request into a time-out.
            bool answered = false;
            for (const auto& d : done)
                answered = answered || d.first == id;
            if (answered) continue;
            // The entry stays in pending_ for now: the loop below still needs its handler, and
            // erasing here would break this iteration.
            backend_->abandon(id);
            HttpAnswer a;
            a.error = fmt::format("timed out after {} s", p.timeoutSeconds);
            done.emplace_back(id, std::move(a));
        }
    for (auto& [id, answer] : done) {
        auto it = pending_.find(id);
        if (it == pending_.end()) continue; // cancelled, or given up already
        Handler h = std::move(it->second.handler);
        pending_.erase(it);
        if (h) h(answer);
    }
    polling_ = false;
}

void HttpClient::validate(std::vector<std::string>& problems) const {
    for (const auto& e : early_)
        if (!pending_.count(e.first))
            problems.push_back(fmt::format("http client: answer {} kept for no request", e.first));
}

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(char*, qv_page_origin, (), {
    var origin = typeof location !== 'undefined' && /^https?:/.test(location.protocol) ? location.origin : "";
    return stringToNewUTF8(origin || "");
});
EM_JS(int, qv_page_online, (), {
    return (typeof navigator === 'undefined' || navigator.onLine !== false) ? 1 : 0;
});
EM_JS(int, qv_page_online_count, (), {
    if (typeof window === 'undefined') return 0;
    if (!Module.qvOnline) {
        // The first call installs the one listener and returns 0; later calls read the same
        // counter.
        Module.qvOnline = {count : 0};
        window.addEventListener('online', function() { Module.qvOnline.count++; });
    }
    return Module.qvOnline.count;
});
// clang-format on

std::string HttpClient::pageOrigin() {
    // stringToNewUTF8 allocates the text with malloc, so it is copied and then freed here.
    char* s = qv_page_origin();
    std::string out = s ? s : "";
    free(s);
    return out;
}

bool HttpClient::pageOnline() {
    return qv_page_online() != 0;
}

int HttpClient::pageOnlineCount() {
    return qv_page_online_count();
}
#else
std::string HttpClient::pageOrigin() {
    return {};
}

bool HttpClient::pageOnline() {
    return true;
}

int HttpClient::pageOnlineCount() {
    return 0;
}
#endif

} // namespace qv
