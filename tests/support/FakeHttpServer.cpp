/*
 * Listens on a loopback socket and answers each connection on a thread of its own, so one slow
 * reply does not hold up the others. The constructor opens the socket and starts the accept loop,
 * which hands every accepted connection to answer(). That reads one request, records it, asks the
 * current handler for a reply, sends it and closes. The handler and the request list are shared
 * with the test's thread under one mutex, while an atomic flag tells all the threads to finish.
 */
#include "support/FakeHttpServer.h"

#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_support {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char above 127 may be.
std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const char* reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

FakeHttpServer::FakeHttpServer() {
    // Until a test sets its own handler, every request gets this 404.
    handler_ = [](const Request&) {
        Reply r;
        r.status = 404;
        r.body = "{\"error\":\"no such thing\"}";
        return r;
    };
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then tells which one it was.
    a.sin_port = 0;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listenFd_, 64);
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, when the socket, port and handler are ready. The socket already listens, so a
    // client may connect as soon as the constructor returns.
    thread_ = std::thread([this] { serve(); });
}

// The order matters: the accept thread is joined first, so connections_ can no longer grow while
// its threads are joined, and the socket is closed once nobody uses it.
FakeHttpServer::~FakeHttpServer() {
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    thread_.join();
    for (auto& t : connections_)
        t.join();
    ::close(listenFd_);
}

std::string FakeHttpServer::origin() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void FakeHttpServer::setHandler(Handler h) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(h);
}

std::vector<FakeHttpServer::Request> FakeHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::size_t FakeHttpServer::count(const std::string& prefix) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    // rfind from position 0 can match only at the start: "/a" counts "/a/b" and "/ab", but not
    // "/b/a".
    for (const Request& r : requests_)
        n += r.target.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

void FakeHttpServer::serve() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The wait ends after 50 ms so that the stop flag is looked at even when no client comes.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        connections_.emplace_back([this, fd] { answer(fd); });
    }
}

void FakeHttpServer::answer(int fd) {
    std::string in;
    char buf[4096];
    std::size_t headEnd = std::string::npos;
    // False on two seconds of silence, an error or the client closing. The limit holds for each
    // read, not for the whole request.
    auto readMore = [&] {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) return false;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        in.append(buf, static_cast<std::size_t>(n));
        return true;
    };
    // The head may arrive in pieces. If it never completes, the connection is closed and no
    // request is recorded.
    while ((headEnd = in.find("\r\n\r\n")) == std::string::npos)
        if (!readMore()) {
            ::close(fd);
            return;
        }
    Request r;
    std::size_t lineEnd = in.find("\r\n");
    std::string first = in.substr(0, lineEnd);
    // The target lies between the first and the last space: in "GET /a HTTP/1.1" these are at 3
    // and 6, which leaves the two characters "/a".
    std::size_t s1 = first.find(' '), s2 = first.rfind(' ');
    r.method = first.substr(0, s1);
    r.target = first.substr(s1 + 1, s2 - s1 - 1);
    std::size_t at = lineEnd + 2;
    while (at < headEnd) {
        std::size_t e = in.find("\r\n", at);
        std::string line = in.substr(at, e - at);
        std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ')
                value.erase(value.begin());
            r.headers[lower(line.substr(0, colon))] = value;
        }
        at = e + 2;
    }
    std::size_t length = r.headers.count("content-length")
                             ? static_cast<std::size_t>(std::stoul(r.headers["content-length"]))
                             : 0;
    // The 4 is the blank line's "\r\n\r\n". If the client stops early, the request goes on with
    // the part of the body that came.
    while (in.size() < headEnd + 4 + length)
        if (!readMore()) break;
    r.body = in.substr(headEnd + 4, length);
    // The handler is copied under the lock but called outside it, so it may itself use requests()
    // or setHandler(), and a slow one blocks nobody. Calls for different connections can overlap.
    Handler h;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(r);
        h = handler_;
    }
    Reply reply = h(r);
    if (reply.delaySeconds > 0) {
        auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(reply.delaySeconds);
        // Slept in 10 ms slices so that a long delay does not hold up the destructor.
        while (!stopping_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!reply.hangUp && !stopping_) {
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                          "\r\nContent-Type: " + reply.contentType +
                          "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                          "\r\nConnection: close\r\n";
        for (const auto& [name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        out += "\r\n" + reply.body;
        std::size_t sent = 0;
        while (sent < out.size()) {
            // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client
            // that has gone into an error here instead of a SIGPIPE that would end the test
            // process.
            ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

} // namespace test_support
