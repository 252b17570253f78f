#pragma once
// A tiny HTTP server on a free port of 127.0.0.1 for the network client's
// tests: every request is written down and answered as the test's handler
// says, including the ways a server goes wrong: slow, closing the connection
// without a word, or answering with something that is not what was asked.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class FakeHttpServer {
public:
    struct Request {
        std::string method, target, body;
        std::map<std::string, std::string> headers; // names in lower case
    };
    struct Reply {
        int status = 200;
        std::string contentType = "application/json";
        std::string body;
        std::map<std::string, std::string> headers;
        double delaySeconds = 0; // before the answer
        bool hangUp = false;     // close the connection without answering
    };
    using Handler = std::function<Reply(const Request&)>;

    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    // "http://127.0.0.1:PORT"
    std::string origin() const;
    int port() const { return port_; }
    void setHandler(Handler h);
    std::vector<Request> requests() const;
    // Requests whose target starts with `prefix`.
    std::size_t count(const std::string& prefix) const;

private:
    void serve();
    void answer(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    Handler handler_;
    std::vector<Request> requests_;
    std::thread thread_;
    std::vector<std::thread> connections_;
};

} // namespace test_support
