/*
 * Runs the server binary as a child process and gives tests the HTTP calls, recordings, folders
 * and databases they use with it. The ServerProcess constructor forks, reads the child's output
 * until the port shows up, then leaves the pipe to a detached thread; client() connects to that
 * port. A player from newPlayer carries the token that sendRun sends. stop(), kill9() and exited()
 * share pid_, which returns to -1 once the child is reaped, so a later call cannot signal a reused
 * process id.
 */
#include "ServerTestSupport.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <random>
#include <regex>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace server_test {

TempFolder::TempFolder() {
    std::random_device rd;
    // The process id and a random number keep test programs running side by side out of each
    // other's folders.
    path_ = fs::temp_directory_path() /
            ("qv-server-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    fs::remove_all(path_, ec);
}

ServerProcess::ServerProcess(std::vector<std::string> args) {
    // The binary comes first because execv takes args[0] as the path. Port 0 lets the system pick
    // a free port, which is then read from the output.
    args.insert(args.begin(), {QV_SERVER_BINARY, "--port", "0", "--stages",
                               std::string(QV_TEST_SOURCE_DIR) + "/data/stages"});
    int out[2];
    // Close-on-exec keeps these descriptors out of the server; the copies dup2 makes as 1 and 2 do
    // not have the flag and stay open.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        // A server outlives no test: a test that dies or is killed takes its servers
        // along instead of leaving them to hold its ports and inherited files.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // Its output is read until the listening line (at most 20 s), then by a
    // thread of its own that passes it on to the test's, so that the pipe never
    // fills and a server that dies later (a sanitizer's report) says why.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::regex listening("listening on https?://[^:]+:(\\d+)/");
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{out[0], POLLIN, 0};
        // Waits 100 ms at most, so the deadline is still checked while the server is silent.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[4096];
        ssize_t n = ::read(out[0], buf, sizeof buf);
        // End of output before the listening line: the server has most likely exited, so waiting
        // longer is pointless.
        if (n <= 0) break;
        output_.append(buf, static_cast<size_t>(n));
        std::smatch m;
        if (std::regex_search(output_, m, listening)) {
            port_ = std::stoi(m[1]);
            break;
        }
    }
    int fd = out[0];
    // Captures only the descriptor, by value, because the thread can outlive this object. It ends
    // when the pipe's last writer closes.
    std::thread([fd] {
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            if (::write(2, buf, static_cast<size_t>(n)) < 0) break;
        ::close(fd);
    }).detach();
    EXPECT_GT(port_, 0) << "the server did not start:\n" << output_;
}

ServerProcess::~ServerProcess() {
    stop();
}

std::unique_ptr<httplib::Client> ServerProcess::client() const {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port_);
    // A run's answer may wait for its verdict, so the read time-out is generous.
    c->set_read_timeout(600, 0);
    return c;
}

void ServerProcess::kill9() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

bool ServerProcess::exited() {
    if (pid_ <= 0) return true;
    int status = 0;
    // WNOHANG returns 0 while the child still runs; a match means it has just been reaped.
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
}

int ServerProcess::stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // A server ended by a signal has no exit code and gives -1, as does one already reaped.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Player newPlayer(httplib::Client& c) {
    auto r = c.Post("/v1/players", "", "application/json");
    Player p;
    if (!r || r->status != 201) {
        // -1 stands for no HTTP answer at all. The caller gets a player with id 0 and an empty
        // token.
        ADD_FAILURE() << "POST /v1/players: " << (r ? r->status : -1);
        return p;
    }
    auto j = nlohmann::json::parse(r->body);
    p.id = j["id"];
    p.token = j["token"];
    p.name = j["name"];
    return p;
}

httplib::Result sendRun(httplib::Client& c, const Player& p, const std::string& replay,
                        const std::string& query) {
    return c.Post(("/v1/runs" + query).c_str(), p.auth(), replay, "application/octet-stream");
}

std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string recordedRun(const std::string& name) {
    fs::path p = fs::path(QV_SERVER_TEST_REPLAYS) / (name + ".qvreplay");
    std::string bytes = readFile(p);
    EXPECT_FALSE(bytes.empty()) << p << " is missing (the recording fixture did not run)";
    return bytes;
}

namespace {

// The state file holds a folder on its first line and the address on its second. Without the
// variable or the file the result is empty.
std::string clusterAddress() {
    const char* state = std::getenv("QV_TEST_PG_STATE");
    if (!state || !*state) return {};
    std::ifstream f(state);
    std::string dir, url;
    std::getline(f, dir);
    std::getline(f, url);
    return url;
}

} // namespace

std::string queryOne(const std::string& url, const std::string& sql) {
    PGconn* c = PQconnectdb(url.c_str());
    std::string out;
    if (PQstatus(c) == CONNECTION_OK) {
        PGresult* r = PQexec(c, sql.c_str());
        // A statement without rows, such as CREATE DATABASE, gives an empty string and no failure.
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0)
            out = PQgetvalue(r, 0, 0);
        else if (PQresultStatus(r) != PGRES_COMMAND_OK)
            ADD_FAILURE() << sql << ": " << PQresultErrorMessage(r);
        PQclear(r);
    } else {
        ADD_FAILURE() << "cannot connect to " << url << ": " << PQerrorMessage(c);
    }
    PQfinish(c);
    return out;
}

std::string freshPostgresDatabase() {
    std::string url = clusterAddress();
    if (url.empty()) return {};
    static std::atomic<int> counter{0};
    std::string name = "qv_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    queryOne(url, "CREATE DATABASE " + name);
    // Replaces what follows the last slash: ".../postgres" becomes ".../qv_test_4711_1" for
    // process 4711.
    return url.substr(0, url.rfind('/') + 1) + name;
}

} // namespace server_test
