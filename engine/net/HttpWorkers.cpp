/*
 * Runs requests on a fixed set of threads. start() queues a request in waiting_, a worker in
 * work() takes it through run(), and the answer rests in done_ until collect() moves it out. While
 * the exchange runs, running_ points to the worker's client, which is how abandon() and the
 * destructor reach it to stop it. One mutex guards the queue, the tables and the stop flag, and it
 * is not held during the exchange.
 */
#ifndef __EMSCRIPTEN__
#include "engine/net/HttpWorkers.h"

#include "engine/net/HttpUrl.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fmt/format.h>
#include <httplib.h>

namespace qv {

std::unique_ptr<HttpBackend> HttpBackend::make() {
    return std::make_unique<HttpWorkers>();
}

namespace {

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string failure(httplib::Error e, const HttpUrl& url, double timeout) {
    switch (e) {
    case httplib::Error::Connection:
        return fmt::format("cannot connect to {}", url.hostPort());
    case httplib::Error::ConnectionTimeout:
        return fmt::format("timed out after {} s connecting to {}", timeout, url.hostPort());
    case httplib::Error::Read:
        return "the connection closed before the answer was whole";
    case httplib::Error::Write:
        return "the connection closed while the request was sent";
    case httplib::Error::Canceled:
        return "given up";
    case httplib::Error::SSLConnection:
    case httplib::Error::SSLLoadingCerts:
    case httplib::Error::SSLServerVerification:
        return fmt::format("no trusted secure connection to {}", url.hostPort());
    default:
        return fmt::format("no answer from {} ({})", url.hostPort(), httplib::to_string(e));
    }
}

// Takes plain digits only: "120" gives 120, while a date, "1.5" or more than six characters gives
// nothing.
std::optional<double> retryAfter(const std::string& value) {
    if (value.empty() || value.size() > 6) return std::nullopt;
    double v = 0;
    for (char c : value) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

HttpWorkers::HttpWorkers() {
    for (int i = 0; i < kWorkers; ++i)
        threads_.emplace_back([this] { work(); });
}

HttpWorkers::~HttpWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the same lock that run() takes to list its client: a client already listed is
        // stopped by the loop below, and a worker arriving later sees the flag and returns.
        stopping_ = true;
        waiting_.clear();
        for (auto& [id, client] : running_)
            client->stop();
    }
    // Every idle worker has to wake and see the flag, or its join() would never return.
    wake_.notify_all();
    for (auto& t : threads_)
        t.join();
}

void HttpWorkers::start(std::uint64_t id, HttpRequest request) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.emplace_back(id, std::move(request));
    }
    // Signalled after the lock is released, so the woken worker does not run straight into a held
    // mutex.
    wake_.notify_one();
}

void HttpWorkers::collect(std::vector<std::pair<std::uint64_t, HttpAnswer>>& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& d : done_)
        out.push_back(std::move(d));
    done_.clear();
}

void HttpWorkers::abandon(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto w = std::find_if(waiting_.begin(), waiting_.end(),
                          [id](const auto& e) { return e.first == id; });
    if (w != waiting_.end()) {
        waiting_.erase(w);
        return;
    }
    auto r = running_.find(id);
    if (r != running_.end()) {
        // A stopped exchange still returns an answer from run(); this mark tells work() to drop
        // it. An id neither waiting nor running needs no mark, because HttpClient::poll() skips
        // answers whose id is no longer pending.
        abandoned_.insert(id);
        r->second->stop();
    }
}

void HttpWorkers::work() {
    for (;;) {
        std::pair<std::uint64_t, HttpRequest> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The condition covers false wake-ups, and also requests queued while all workers were
            // busy and nobody heard the signal.
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_) return;
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        HttpAnswer answer = run(job.first, job.second);
        std::lock_guard<std::mutex> lock(mutex_);
        // run() has already taken the id out of running_, so abandon() can add no new mark for it,
        // and erasing here leaves no stale one.
        if (abandoned_.erase(job.first) == 0 && !stopping_)
            done_.emplace_back(job.first, std::move(answer));
    }
}

HttpAnswer HttpWorkers::run(std::uint64_t id, const HttpRequest& request) {
    HttpAnswer answer;
    HttpUrl url;
    std::string error;
    if (!HttpUrl::parse(request.url, url, error)) {
        answer.error = "bad address: " + error;
        return answer;
    }
    // The scheme in the origin selects plain or secure transport. The client lives on this
    // worker's stack, and running_ only borrows its address.
    httplib::Client client(url.origin());
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // This answer has neither status nor reason, but work() discards it because stopping_ is
        // never reset.
        if (stopping_) return answer;
        running_.emplace(id, &client);
    }
    // Out of the table before the client goes, so that abandon() never stops a gone one.
    struct Unlist {
        HttpWorkers& workers;
        std::uint64_t id;
        // Locals are destroyed in reverse order, so unlist must stay declared after client. Being
        // a destructor, this covers each return below.
        ~Unlist() {
            std::lock_guard<std::mutex> lock(workers.mutex_);
            workers.running_.erase(id);
        }
    } unlist{*this, id};
    // The socket's own limits a little past the request's: the client's
    // deadline gives the request up first, and says "timed out".
    const auto timeout = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::duration<double>(request.timeoutSeconds + 1.0));
    const auto started = std::chrono::steady_clock::now();
    client.set_connection_timeout(timeout);
    client.set_read_timeout(timeout);
    client.set_write_timeout(timeout);
    // A redirect is handed back as the answer with its own 3xx status.
    client.set_follow_location(false);
    client.set_keep_alive(false);

    httplib::Request req;
    req.method = request.method;
    req.path = url.target;
    for (const auto& [name, value] : request.headers)
        req.headers.emplace(name, value);
    if (!request.contentType.empty()) req.headers.emplace("Content-Type", request.contentType);
    req.body = request.body;
    std::string body;
    bool tooLarge = false;
    const std::size_t cap = request.maxAnswerBytes;
    req.content_receiver = [&](const char* data, std::size_t length, std::uint64_t, std::uint64_t) {
        // Checked before appending, so body never grows past the cap; an answer of exactly cap
        // bytes is accepted. Returning false makes cpp-httplib break off the transfer.
        if (body.size() + length > cap) {
            tooLarge = true;
            return false;
        }
        body.append(data, length);
        return true;
    };
    httplib::Result result = client.send(req);
    // Must come before the check of result: the refused transfer also counts as failed there and
    // would be reported as "given up".
    if (tooLarge) {
        answer.error = fmt::format("the answer is larger than {} bytes", cap);
        return answer;
    }
    if (!result) {
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Past the time-out, any failure is reported as a time-out: with a limit of 10 s, a read
        // error after 10.4 s says "timed out after 10 s", while one after 3 s gets its own text
        // from failure().
        answer.error = took >= request.timeoutSeconds
                           ? fmt::format("timed out after {} s", request.timeoutSeconds)
                           : failure(result.error(), url, request.timeoutSeconds);
        return answer;
    }
    answer.status = result->status;
    answer.body = std::move(body);
    // Used when nothing came through the receiver.
    if (answer.body.empty()) answer.body = result->body;
    answer.contentType = lower(result->get_header_value("Content-Type"));
    // A missing header reads as an empty string, which retryAfter() turns into no value.
    answer.retryAfterSeconds = retryAfter(result->get_header_value("Retry-After"));
    return answer;
}

} // namespace qv
#endif
