/*
 * Turns the command line into a ServerOptions in two steps: parseServerOptions() reads and checks
 * the arguments, then completeServerOptions() fills what was left empty or zero from the
 * environment, compile-time paths and the core count. Parsing stops at the first bad argument with
 * a message in error, and by then the struct may hold values from earlier ones. An option given
 * twice keeps its last value.
 */
#include "server/ServerOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <thread>

namespace {

// Accepts s only if the whole text is one decimal number from lo to hi; "80x" stops at the x and
// fails the end test. out may be written even when the answer is false.
bool parseInt(const std::string& s, long lo, long hi, long& out) {
    if (s.empty() || s[0] == '+' || s[0] == ' ') return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= lo && out <= hi;
}

// strtod alone would take "inf" and "nan", which isfinite() turns away, as it does a number too
// large for a double such as 1e999.
bool parseSeconds(const std::string& s, double lo, double hi, double& out) {
    if (s.empty() || s[0] == '+' || s[0] == ' ') return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out) && out >= lo && out <= hi;
}

} // namespace

std::string serverUsage() {
    return R"(usage: quorvane-server [options]
  --host ADDR            address to listen on (default 127.0.0.1)
  --port N               port (default 8080; 0 takes any free one)
  --state DIR            folder of the SQLite database (default $XDG_STATE_HOME/quorvane-server)
  --db URL               postgresql://user@host:port/dbname: PostgreSQL instead of SQLite
  --site DIR             the game's web build to serve (default build/web/site of the source tree)
  --stages DIR           the stage files the re-plays use (default the source tree's data/stages)
  --workers N            verification workers (default one per free core; 0 verifies nothing)
  --queue N              verification jobs waiting at most; more are answered 503 (default 256)
  --http-threads N       connections served at once (default 256)
  --request-timeout S    seconds a whole request may take to come in (default 10)
  --answer-wait S        seconds POST /v1/runs waits for the verdict before 202 (default 20)
  --max-frames N         frames a replay may have (default 72000)
  --verify-seconds S     seconds one re-play may take (default 30)
  --tls-cert FILE        serve HTTPS with this certificate (PEM) ...
  --tls-key FILE         ... and this private key (PEM)
  --no-rate-limits       answer every client however often it asks (load tests on loopback)
  --help                 this text
)";
}

bool parseServerOptions(int argc, const char* const* argv, ServerOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // The helpers below share the loop's i and a: value() moves i on to the option's argument,
        // so the loop does not read it again as an option. An empty argument counts as a missing
        // one.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            if (out.empty()) {
                error = a + " needs a value";
                return false;
            }
            return true;
        };
        // The bounds given here are also printed in the message, so the rule and its text cannot
        // drift apart.
        auto integer = [&](long lo, long hi, long& out) {
            std::string v;
            if (!value(v)) return false;
            if (!parseInt(v, lo, hi, out)) {
                error =
                    fmt::format("{} takes a whole number from {} to {}, not '{}'", a, lo, hi, v);
                return false;
            }
            return true;
        };
        auto seconds = [&](double lo, double hi, double& out) {
            std::string v;
            if (!value(v)) return false;
            if (!parseSeconds(v, lo, hi, out)) {
                error = fmt::format("{} takes seconds from {} to {}, not '{}'", a, lo, hi, v);
                return false;
            }
            return true;
        };
        long n = 0;
        if (a == "--host") {
            if (!value(o.host)) return false;
        } else if (a == "--port") {
            if (!integer(0, 65535, n)) return false;
            // The range check above makes the cast to int lossless.
            o.port = static_cast<int>(n);
        } else if (a == "--state") {
            if (!value(o.stateDir)) return false;
        } else if (a == "--db") {
            if (!value(o.db)) return false;
            // rfind with position 0 looks only at the start, so this is a prefix test.
            if (o.db.rfind("postgresql://", 0) != 0 && o.db.rfind("postgres://", 0) != 0) {
                error = "--db takes a postgresql:// address (SQLite needs no --db)";
                return false;
            }
        } else if (a == "--site") {
            if (!value(o.siteDir)) return false;
        } else if (a == "--stages") {
            if (!value(o.stagesDir)) return false;
        } else if (a == "--workers") {
            if (!integer(0, 256, n)) return false;
            // 0 in ServerOptions means not given, so an explicit 0 is kept as -1 until
            // completeServerOptions() turns it back.
            o.workers = n == 0 ? -1 : static_cast<int>(n);
        } else if (a == "--queue") {
            if (!integer(1, 1'000'000, n)) return false;
            o.queue = static_cast<int>(n);
        } else if (a == "--http-threads") {
            if (!integer(4, 4096, n)) return false;
            o.httpThreads = static_cast<int>(n);
        } else if (a == "--request-timeout") {
            if (!seconds(0.5, 600, o.requestTimeout)) return false;
        } else if (a == "--answer-wait") {
            if (!seconds(0, 600, o.answerWait)) return false;
        } else if (a == "--max-frames") {
            if (!integer(1, 1'000'000, n)) return false;
            o.maxFrames = static_cast<unsigned>(n);
        } else if (a == "--verify-seconds") {
            if (!seconds(0.1, 3600, o.verifySeconds)) return false;
        } else if (a == "--tls-cert") {
            if (!value(o.tlsCert)) return false;
        } else if (a == "--tls-key") {
            if (!value(o.tlsKey)) return false;
        } else if (a == "--no-rate-limits") {
            o.rateLimits = false;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on, so a bad argument after --help is still an error.
            o.help = true;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // Tested after the loop, as the two may come in either order; neither or both is fine, one
    // alone is refused.
    if (o.tlsCert.empty() != o.tlsKey.empty()) {
        error = "--tls-cert and --tls-key go together";
        return false;
    }
    return true;
}

// Call it once, after parsing: it turns workers -1 into 0, which a second call would take for not
// given.
void completeServerOptions(ServerOptions& o) {
    if (o.stateDir.empty()) {
        const char* xdg = std::getenv("XDG_STATE_HOME");
        const char* home = std::getenv("HOME");
        // A variable that is set but empty is treated as unset; with neither, the folder is
        // relative to the working directory.
        if (xdg && *xdg)
            o.stateDir = std::string(xdg) + "/quorvane-server";
        else if (home && *home)
            o.stateDir = std::string(home) + "/.local/state/quorvane-server";
        else
            o.stateDir = "quorvane-server-state";
    }
    if (o.siteDir.empty()) o.siteDir = QV_SERVER_SITE_DIR;
    if (o.stagesDir.empty()) o.stagesDir = std::string(QV_DATA_DIR) + "/stages";
    if (o.workers == 0) {
        int cores = static_cast<int>(std::thread::hardware_concurrency());
        // Leaves one core free: 8 cores give 7 workers. hardware_concurrency() may return 0 when
        // it does not know, and then max() still gives 1.
        o.workers = std::max(1, cores - 1);
    } else if (o.workers < 0) {
        o.workers = 0;
    }
}
