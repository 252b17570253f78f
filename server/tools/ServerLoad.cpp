// qv_server_load: K concurrent clients against race servers on 127.0.0.1,
// bounded in requests and in time. Each client makes a player and then, in
// a loop: reads the top 10 of a stage (timed: the figure that matters while
// verification runs) or its place, now and then sends a run (a long run that
// the server plays through, a repeated one, a broken one). Prints one line:
// verdicts per second (summed over the servers' /healthz), reads per second,
// the top-10 read's p50 and p99, 503s (a full queue: not errors) and errors.
//
//   qv_server_load --ports 8601,8602 --clients 200 --seconds 20 --runs DIR [--think MS]
//   qv_server_load --ports 8601 --runs DIR --verify 32   (verification alone)
#include "game/race/ReplayFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <httplib.h>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

struct Args {
    std::vector<int> ports;
    int clients = 50;
    double seconds = 20;
    long maxRequestsPerClient = 100000;
    std::string runs;
    std::string label = "load";
    int verify = 0;  // > 0: only send this many long runs and time their verdicts
    int thinkMs = 0; // each client's pause between two requests
};

std::string readFile(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool parse(int argc, char** argv, Args& a) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i], v = argv[i + 1];
        if (k == "--ports") {
            std::stringstream s(v);
            for (std::string p; std::getline(s, p, ',');)
                a.ports.push_back(std::stoi(p));
        } else if (k == "--clients") {
            a.clients = std::clamp(std::stoi(v), 1, 1000);
        } else if (k == "--seconds") {
            a.seconds = std::clamp(std::stod(v), 1.0, 600.0);
        } else if (k == "--max-requests") {
            a.maxRequestsPerClient = std::clamp(std::stol(v), 1L, 1000000L);
        } else if (k == "--runs") {
            a.runs = v;
        } else if (k == "--think") {
            a.thinkMs = std::clamp(std::stoi(v), 0, 10000);
        } else if (k == "--verify") {
            a.verify = std::clamp(std::stoi(v), 1, 100000);
        } else if (k == "--label") {
            a.label = v;
        } else {
            return false;
        }
    }
    return !a.ports.empty() && !a.runs.empty();
}

// The servers' /healthz figures summed: verdicts stored, workers.
std::int64_t healthSum(const std::vector<int>& ports, const char* key) {
    std::int64_t n = 0;
    for (int p : ports) {
        httplib::Client c("127.0.0.1", p);
        auto r = c.Get("/healthz");
        if (r && r->status == 200) n += json::parse(r->body)[key].get<std::int64_t>();
    }
    return n;
}

std::int64_t verdictsOf(const std::vector<int>& ports) {
    return healthSum(ports, "verdicts");
}

} // namespace

int main(int argc, char** argv) {
    Args a;
    if (!parse(argc, argv, a)) {
        std::cerr
            << "usage: qv_server_load --ports P[,P...] --runs DIR [--clients K] [--seconds S] "
               "[--max-requests N] [--label TEXT]\n";
        return 2;
    }
    // Long runs the server plays through before it refuses them (each claims
    // a clear time a little off the one it makes), all different.
    ReplayFile base;
    std::string error;
    if (!ReplayFile::parse(readFile(a.runs + "/stage1.qvreplay"), base, error)) {
        std::cerr << "qv_server_load: " << a.runs << "/stage1.qvreplay: " << error << '\n';
        return 2;
    }
    std::atomic<int> variant{0};
    auto longRun = [&] {
        ReplayFile f = base;
        f.clearTime += 0.001f * static_cast<float>(++variant);
        return f.serialize();
    };
    const std::string valid[] = {readFile(a.runs + "/stage1.qvreplay"),
                                 readFile(a.runs + "/stage2.qvreplay"),
                                 readFile(a.runs + "/stage3.qvreplay")};

    if (a.verify > 0) {
        // Verification alone: N long runs queued at once, timed until the
        // last verdict (bounded by --seconds).
        httplib::Client c("127.0.0.1", a.ports[0]);
        auto pr = c.Post("/v1/players", "", "application/json");
        if (!pr || pr->status != 201) return 1;
        httplib::Headers auth = {
            {"Authorization", "Bearer " + json::parse(pr->body)["token"].get<std::string>()}};
        std::vector<std::string> runs;
        for (int i = 0; i < a.verify; ++i)
            runs.push_back(longRun());
        const std::int64_t before = verdictsOf(a.ports);
        const auto t0 = Clock::now();
        long errs = 0;
        for (const std::string& r : runs) {
            auto res = c.Post("/v1/runs?wait=0", auth, r, "application/octet-stream");
            if (!res || res->status != 202) ++errs;
        }
        const auto limit = t0 + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(a.seconds));
        std::int64_t done = 0;
        while (Clock::now() < limit && (done = verdictsOf(a.ports) - before) < a.verify - errs)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        const double workers = static_cast<double>(healthSum(a.ports, "workers"));
        const double gameSeconds = static_cast<double>(done) * base.clearTime;
        std::printf(
            "%-22s servers %zu  workers %2.0f | %4lld runs of %.1f s in %6.2f s: %6.2f runs/s, "
            "%6.0fx real time, %5.0fx per worker | errors %ld\n",
            a.label.c_str(), a.ports.size(), workers, static_cast<long long>(done), base.clearTime,
            s, static_cast<double>(done) / s, gameSeconds / s,
            gameSeconds / s / std::max(1.0, workers), errs);
        return errs > 0 ? 1 : 0;
    }

    std::mutex mutex;
    std::vector<double> topMs;
    std::atomic<long> reads{0}, sent{0}, busy{0}, errors{0};
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(a.seconds));
    const std::int64_t verdictsBefore = verdictsOf(a.ports);

    std::vector<std::thread> clients;
    for (int k = 0; k < a.clients; ++k)
        clients.emplace_back([&, k] {
            httplib::Client c("127.0.0.1", a.ports[static_cast<size_t>(k) % a.ports.size()]);
            c.set_read_timeout(30, 0);
            c.set_keep_alive(true);
            std::mt19937 rng(static_cast<unsigned>(k) * 7919u + 1);
            auto pr = c.Post("/v1/players", "", "application/json");
            if (!pr || pr->status != 201) {
                ++errors;
                return;
            }
            httplib::Headers auth = {
                {"Authorization", "Bearer " + json::parse(pr->body)["token"].get<std::string>()}};
            std::int64_t me = json::parse(pr->body)["id"];
            std::vector<double> mine;
            for (long n = 0; n < a.maxRequestsPerClient && Clock::now() < until; ++n) {
                if (a.thinkMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(a.thinkMs));
                int roll = static_cast<int>(rng() % 100);
                if (roll < 8) {
                    // Every client's runs: a valid clear (once per client,
                    // repeated after), a long refused run, or a broken file.
                    std::string body = roll < 2   ? valid[rng() % 3]
                                       : roll < 7 ? longRun()
                                                  : std::string("not a replay");
                    auto r = c.Post("/v1/runs?wait=0", auth, body, "application/octet-stream");
                    ++sent;
                    if (r && r->status == 503) {
                        ++busy;
                        continue;
                    }
                    if (!r || (r->status != 200 && r->status != 202 && r->status != 409 &&
                               r->status != 422))
                        ++errors;
                    continue;
                }
                const int stage = 1 + static_cast<int>(rng() % 3);
                const std::string path =
                    roll < 90
                        ? "/v1/stages/" + std::to_string(stage) + "/top?limit=10"
                        : "/v1/stages/" + std::to_string(stage) + "/around/" + std::to_string(me);
                auto t0 = Clock::now();
                auto r = c.Get(path.c_str());
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                ++reads;
                if (!r || (r->status != 200 && r->status != 404)) {
                    ++errors;
                    continue;
                }
                if (roll < 90) mine.push_back(ms);
            }
            std::lock_guard lock(mutex);
            topMs.insert(topMs.end(), mine.begin(), mine.end());
        });
    for (std::thread& t : clients)
        t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const std::int64_t verdicts = verdictsOf(a.ports) - verdictsBefore;

    std::sort(topMs.begin(), topMs.end());
    auto pct = [&](double q) {
        if (topMs.empty()) return 0.0;
        return topMs[std::min(topMs.size() - 1, static_cast<size_t>(q * topMs.size()))];
    };
    std::printf("%-22s servers %zu  clients %4d  %5.1f s | verdicts/s %7.1f | reads/s %8.0f | "
                "top-10 p50 %6.2f ms  p99 %7.2f ms | runs sent %6ld  503 %5ld | errors %ld\n",
                a.label.c_str(), a.ports.size(), a.clients, elapsed,
                static_cast<double>(verdicts) / elapsed, static_cast<double>(reads) / elapsed,
                pct(0.50), pct(0.99), sent.load(), busy.load(), errors.load());
    return errors > 0 ? 1 : 0;
}
