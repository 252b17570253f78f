#pragma once
// What the server's tests share: the real quorvane-server binary started on a
// free port of 127.0.0.1, an HTTP client for it, the runs the game recorded for
// the tests, and fresh databases on the throw-away PostgreSQL cluster.
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace server_test {

// A temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// quorvane-server as a child process; stopped (SIGTERM) at the end.
class ServerProcess {
public:
    // Starts it with `args` (--port 0 and --stages are added) and waits for
    // its "listening" line; fails the test when it does not come.
    explicit ServerProcess(std::vector<std::string> args);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    bool started() const { return port_ > 0; }
    std::unique_ptr<httplib::Client> client() const;
    void kill9();
    // True once the process has ended (of itself or killed).
    bool exited();
    // SIGTERM and wait; the exit code.
    int stop();
    const std::string& output() const { return output_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string output_;
};

// "Authorization: Bearer ..." of a new player made through the API.
struct Player {
    std::int64_t id = 0;
    std::string token, name;
    httplib::Headers auth() const { return {{"Authorization", "Bearer " + token}}; }
};
Player newPlayer(httplib::Client& c);

// POST /v1/runs with the replay as its body.
httplib::Result sendRun(httplib::Client& c, const Player& p, const std::string& replay,
                        const std::string& query = "");

// The game's recordings for the tests: "stage1", "stage2", "stage3" (clears)
// and "back" (back to the title from the dialog).
std::string recordedRun(const std::string& name);

// A fresh database on the test cluster, as a postgresql:// address; empty when
// the cluster is not there (the test is then skipped).
std::string freshPostgresDatabase();
// Runs one statement on a database and returns the first column of the first row.
std::string queryOne(const std::string& url, const std::string& sql);

std::string readFile(const std::filesystem::path& p);

} // namespace server_test
