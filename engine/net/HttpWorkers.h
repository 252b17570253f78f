#pragma once
// The Linux build's HTTP: a few worker threads, each taking the oldest
// waiting request and running it with cpp-httplib (https with the system's
// certificates, checked). A request given up is stopped by shutting its
// socket, so the workers are free again at once and the destructor never
// waits for a slow server.
#ifndef __EMSCRIPTEN__
#include "engine/net/HttpBackend.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace httplib {
class Client;
}

namespace qv {

class HttpWorkers final : public HttpBackend {
public:
    // Enough that a run waiting for its verdict does not hold up a list.
    static constexpr int kWorkers = 3;

    HttpWorkers();
    ~HttpWorkers() override;
    HttpWorkers(const HttpWorkers&) = delete;
    HttpWorkers& operator=(const HttpWorkers&) = delete;

    void start(std::uint64_t id, HttpRequest request) override;
    void collect(std::vector<std::pair<std::uint64_t, HttpAnswer>>& out) override;
    void abandon(std::uint64_t id) override;

private:
    void work();
    HttpAnswer run(std::uint64_t id, const HttpRequest& request);

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::deque<std::pair<std::uint64_t, HttpRequest>> waiting_;
    std::map<std::uint64_t, httplib::Client*> running_; // owned by the worker running it
    std::set<std::uint64_t> abandoned_;
    std::vector<std::pair<std::uint64_t, HttpAnswer>> done_;
    std::vector<std::thread> threads_;
};

} // namespace qv
#endif
