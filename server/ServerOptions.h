#pragma once
// The server's command line. Every value is checked: a bad one is refused
// with a message naming the option and the rule, before anything starts.
#include <optional>
#include <string>

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;      // 0: any free port (the one taken is printed)
    std::string stateDir; // SQLite's folder; default $XDG_STATE_HOME/quorvane-server
    std::string db;       // postgresql://... for PostgreSQL; empty: SQLite in stateDir
    std::string siteDir;  // the web build; default the source tree's build/web/site
    std::string stagesDir;
    std::string tlsCert, tlsKey;
    int workers = 0;            // 0: one per free core
    int queue = 256;            // verification jobs waiting at most, else 503
    int httpThreads = 256;      // connections served at once
    double requestTimeout = 10; // seconds for a whole request to come in
    double answerWait = 20;     // seconds POST /v1/runs waits for its verdict, then 202
    unsigned maxFrames = 72'000;
    double verifySeconds = 30;
    bool rateLimits = true;
    bool help = false;
};

// false with a message when the arguments are not valid.
bool parseServerOptions(int argc, const char* const* argv, ServerOptions& out, std::string& error);
std::string serverUsage();
// The defaults that depend on the environment, filled in where not given.
void completeServerOptions(ServerOptions& o);
