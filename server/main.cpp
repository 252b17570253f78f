// quorvane-server: verified world leaderboards, ghosts and the game's events
// over HTTP, with the game's web build on the same origin.
#include "server/PostgresStorage.h"
#include "server/RaceServer.h"
#include "server/RunVerifier.h"
#include "server/ServerOptions.h"
#include "server/SiteFiles.h"
#include "server/SqliteStorage.h"
#include "server/StorageDown.h"
#include "server/VerifyPool.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <iostream>
#include <memory>
#include <pthread.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

int stageFileCount(const std::string& dir) {
    int n = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ".json") ++n;
    return n;
}

} // namespace

int main(int argc, char** argv) {
    ServerOptions o;
    std::string error;
    if (!parseServerOptions(argc, argv, o, error)) {
        std::cerr << "quorvane-server: " << error << "\n" << serverUsage();
        return 2;
    }
    if (o.help) {
        std::cout << serverUsage();
        return 0;
    }
    completeServerOptions(o);

    // SIGTERM and SIGINT stop the server; they are taken by one thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    int stages = stageFileCount(o.stagesDir);
    if (stages == 0) {
        std::cerr << "quorvane-server: no stage files in " << o.stagesDir << '\n';
        return 2;
    }

    std::unique_ptr<Storage> storage;
    try {
        if (o.db.empty()) {
            std::error_code ec;
            fs::create_directories(o.stateDir, ec);
            // One server on one SQLite file: a second one would share nothing.
            int lockFd =
                ::open((o.stateDir + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (lockFd < 0 || ::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
                std::cerr << "quorvane-server: the state folder " << o.stateDir
                          << " cannot be used or another server holds it\n";
                return 2;
            }
            storage = std::make_unique<SqliteStorage>(o.stateDir + "/quorvane-server.sqlite");
        } else {
            storage = makePostgresStorage(o.db);
        }
    } catch (const StorageDown& e) {
        std::cerr << "quorvane-server: " << e.what() << '\n';
        return 2;
    }

    std::string warning;
    SiteFiles site;
    site.load(o.siteDir, warning);
    if (!warning.empty()) std::cerr << "quorvane-server: warning: " << warning << '\n';

    RunVerifier::Limits limits;
    limits.maxFrames = o.maxFrames;
    limits.maxSeconds = o.verifySeconds;
    RunVerifier verifier(o.stagesDir, limits);
    VerifyPool pool(*storage, verifier);
    RaceServer server(o, *storage, pool, site, stages);
    if (!server.bind(error)) {
        std::cerr << "quorvane-server: " << error << '\n';
        return 2;
    }
    // A server is known by its host and port: what a job's holder of that
    // name still holds is from this server's last life, which never finished
    // it. On SQLite the server is alone, and every job is its own.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const std::string slot = fmt::format("{}:{}", host, server.port());
    try {
        storage->releaseJobs(o.db.empty() ? std::string() : slot + "/");
    } catch (const StorageDown& e) {
        std::cerr << "quorvane-server: " << e.what() << '\n';
        return 2;
    }
    pool.start(o.workers, fmt::format("{}/{}", slot, ::getpid()));
    std::cout << fmt::format("quorvane-server: listening on {}://{}:{}/ ({}, {} workers, {} site "
                             "files)",
                             o.tlsCert.empty() ? "http" : "https", o.host, server.port(),
                             o.db.empty() ? "SQLite in " + o.stateDir : "PostgreSQL", o.workers,
                             site.size())
              << std::endl;

    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    });
    server.serve();
    // Stopped by a signal, or the listening socket failed: either way wake the stopper.
    ::kill(::getpid(), SIGTERM);
    stopper.join();
    return 0;
}
