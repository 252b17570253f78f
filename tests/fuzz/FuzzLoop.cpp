// A seeded mutation loop that drives a fuzz driver where libFuzzer is not
// built in (the normal g++ builds, the sanitizer build). It reads the part of
// libFuzzer's command line it needs, so one command runs a driver either way:
//
//   qv_fuzz_stage_file [-seed=N] [-max_total_time=S] [-runs=N] [-max_len=N]
//                      [-dict=FILE] [-timeout=S] [-artifact_prefix=P] CORPUS_DIR...
//   qv_fuzz_stage_file FILE...      (runs those inputs once, as libFuzzer does)
//
// It first runs every corpus file as it is, then mutated copies: bit flips,
// bytes and dictionary words put in or over, ranges cut, copied and repeated,
// numbers swapped for extreme ones, two inputs spliced. Run k of seed s is the
// same input on every machine, whatever the time limit. An input that crashes,
// fails a check, trips a sanitizer or runs past -timeout is written to
// <prefix>crash-<seed>-<run> (or timeout-...) before the process dies.
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/common_interface_defs.h>
#endif

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// What the handlers need, set before every run; written only with write(2).
const uint8_t* g_input = nullptr;
size_t g_inputSize = 0;
char g_crashPath[4096];
char g_timeoutPath[4096];

void writeOut(const char* path, const char* what) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        size_t done = 0;
        while (done < g_inputSize) {
            ssize_t n = ::write(fd, g_input + done, g_inputSize - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
    }
    const char* parts[] = {"fuzz: ", what, "; the input is in ", path, "\n"};
    for (const char* p : parts)
        if (::write(2, p, std::strlen(p)) < 0) return;
}

void onCrash(int sig) {
    writeOut(g_crashPath, "the driver crashed");
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void onTimeout(int) {
    writeOut(g_timeoutPath, "one input ran past -timeout");
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

#ifdef __SANITIZE_ADDRESS__
void onSanitizerDeath() {
    writeOut(g_crashPath, "a sanitizer stopped the driver");
}
#endif

struct Options {
    uint64_t seed = 1;
    double maxTotalTime = 0; // 0: no limit
    long long runs = -1;     // -1: no limit
    size_t maxLen = 8192;
    double timeout = 10;
    std::string dict, artifactPrefix;
    std::vector<std::string> corpus;
};

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name, std::string& out) {
            std::string prefix = std::string("-") + name + "=";
            if (a.rfind(prefix, 0) != 0) return false;
            out = a.substr(prefix.size());
            return true;
        };
        std::string v;
        try {
            if (value("seed", v))
                o.seed = std::stoull(v);
            else if (value("max_total_time", v))
                o.maxTotalTime = std::stod(v);
            else if (value("runs", v))
                o.runs = std::stoll(v);
            else if (value("max_len", v))
                o.maxLen = std::stoull(v);
            else if (value("timeout", v))
                o.timeout = std::stod(v);
            else if (value("dict", v))
                o.dict = v;
            else if (value("artifact_prefix", v))
                o.artifactPrefix = v;
            else if (!a.empty() && a[0] == '-') {
                std::fprintf(stderr, "fuzz: unknown option %s\n", a.c_str());
                return false;
            } else
                o.corpus.push_back(a);
        } catch (const std::exception&) {
            std::fprintf(stderr, "fuzz: bad value in %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    return Bytes(s.begin(), s.end());
}

// The inputs of every corpus folder (or single file), sorted by path.
std::vector<Bytes> readCorpus(const std::vector<std::string>& places) {
    std::vector<fs::path> files;
    for (const std::string& place : places) {
        std::error_code ec;
        if (fs::is_directory(place, ec)) {
            for (const auto& entry : fs::directory_iterator(place, ec))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else if (fs::is_regular_file(place, ec)) {
            files.push_back(place);
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<Bytes> out;
    for (const auto& f : files)
        out.push_back(readFile(f));
    return out;
}

// libFuzzer's dictionary format: one "word" per line, optionally name="word",
// with \\, \" and \xNN escapes; # starts a comment.
std::vector<Bytes> readDictionary(const std::string& path) {
    std::vector<Bytes> words;
    if (path.empty()) return words;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        size_t open = line.find('"');
        size_t close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
        Bytes w;
        for (size_t i = open + 1; i < close; ++i) {
            if (line[i] == '\\' && i + 1 < close) {
                ++i;
                if (line[i] == 'x' && i + 2 < close) {
                    w.push_back(
                        static_cast<uint8_t>(std::stoi(line.substr(i + 1, 2), nullptr, 16)));
                    i += 2;
                    continue;
                }
            }
            w.push_back(static_cast<uint8_t>(line[i]));
        }
        if (!w.empty()) words.push_back(std::move(w));
    }
    return words;
}

class Mutator {
public:
    Mutator(uint64_t seed, const std::vector<Bytes>& corpus, const std::vector<Bytes>& dict,
            size_t maxLen)
        : rng_(seed), corpus_(corpus), dict_(dict), maxLen_(maxLen) {}

    Bytes next() {
        Bytes b = corpus_.empty() ? Bytes() : corpus_[below(corpus_.size())];
        size_t cap = std::max(maxLen_, b.size());
        int steps = 1 + static_cast<int>(below(5));
        for (int i = 0; i < steps; ++i) {
            mutate(b);
            if (b.size() > cap) b.resize(cap);
        }
        return b;
    }

private:
    size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng_() % n); }

    void insert(Bytes& b, size_t at, const Bytes& what) {
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(std::min(at, b.size())), what.begin(),
                 what.end());
    }

    void mutate(Bytes& b) {
        static const uint8_t kInteresting[] = {0,   0xff, 0x80, '"',  '{',  '}', '[', ']',
                                               ',', ':',  '\n', '-',  '0',  '9', '.', 'e',
                                               ' ', '#',  '\r', '\t', 0xc3, 0xef};
        static const char* kNumbers[] = {
            "0",     "-0",     "1e308",      "-1e308",      "1e39",
            "1e-45", "1e-320", "4294967296", "-2147483649", "99999999999999999999",
            "nan",   "inf",    "-inf",       "0x1p-149",    "0x1p+128",
            "1.5",   "-1"};
        switch (below(11)) {
        case 0: // flip a bit
            if (!b.empty()) b[below(b.size())] ^= static_cast<uint8_t>(1u << below(8));
            break;
        case 1: // any byte
            if (!b.empty()) b[below(b.size())] = static_cast<uint8_t>(rng_());
            break;
        case 2: // a byte that means something to a parser
            if (!b.empty())
                b[below(b.size())] = kInteresting[below(sizeof kInteresting)];
            else
                b.push_back(kInteresting[below(sizeof kInteresting)]);
            break;
        case 3: { // cut a range
            if (b.empty()) break;
            size_t at = below(b.size()), n = 1 + below(std::min<size_t>(32, b.size() - at));
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                    b.begin() + static_cast<std::ptrdiff_t>(at + n));
            break;
        }
        case 4: { // copy a range elsewhere
            if (b.empty()) break;
            size_t at = below(b.size()), n = 1 + below(std::min<size_t>(64, b.size() - at));
            Bytes chunk(b.begin() + static_cast<std::ptrdiff_t>(at),
                        b.begin() + static_cast<std::ptrdiff_t>(at + n));
            insert(b, below(b.size() + 1), chunk);
            break;
        }
        case 5: // a dictionary word put in
            if (!dict_.empty()) insert(b, below(b.size() + 1), dict_[below(dict_.size())]);
            break;
        case 6: { // a dictionary word over what is there
            if (dict_.empty()) break;
            const Bytes& w = dict_[below(dict_.size())];
            size_t at = below(b.size() + 1);
            for (size_t i = 0; i < w.size(); ++i) {
                if (at + i < b.size())
                    b[at + i] = w[i];
                else
                    b.push_back(w[i]);
            }
            break;
        }
        case 7: { // a number swapped for an extreme one
            if (b.empty()) break;
            size_t at = below(b.size());
            auto isNum = [](uint8_t c) {
                return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'x' ||
                       c == 'p' || c == '+';
            };
            size_t s = at;
            while (s < b.size() && !(b[s] >= '0' && b[s] <= '9'))
                ++s;
            if (s == b.size()) break;
            size_t e = s;
            while (s > 0 && isNum(b[s - 1]))
                --s;
            while (e < b.size() && isNum(b[e]))
                ++e;
            const char* n = kNumbers[below(sizeof kNumbers / sizeof *kNumbers)];
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(s),
                    b.begin() + static_cast<std::ptrdiff_t>(e));
            insert(b, s, Bytes(n, n + std::strlen(n)));
            break;
        }
        case 8: { // a short piece repeated many times (deep nesting, long lines)
            if (b.empty()) break;
            size_t at = below(b.size()), n = 1 + below(std::min<size_t>(4, b.size() - at));
            Bytes piece(b.begin() + static_cast<std::ptrdiff_t>(at),
                        b.begin() + static_cast<std::ptrdiff_t>(at + n));
            size_t times = 2 + below(below(2) ? 16 : 2000);
            Bytes run;
            for (size_t i = 0; i < times && run.size() < maxLen_; ++i)
                run.insert(run.end(), piece.begin(), piece.end());
            insert(b, at, run);
            break;
        }
        case 9: { // the head of this input on the tail of another
            if (corpus_.empty()) break;
            const Bytes& other = corpus_[below(corpus_.size())];
            size_t cut = below(b.size() + 1), from = below(other.size() + 1);
            b.resize(cut);
            b.insert(b.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
            break;
        }
        default: // cut short
            b.resize(below(b.size() + 1));
            break;
        }
    }

    std::mt19937_64 rng_;
    const std::vector<Bytes>& corpus_;
    const std::vector<Bytes>& dict_;
    size_t maxLen_;
};

// Runs one input from a heap block of exactly its size, so that a read past
// its end is a sanitizer report and not a quiet look at spare capacity.
void runOne(const Bytes& input, const Options& o, long long run) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[input.size() + (input.empty() ? 1 : 0)]);
    if (!input.empty()) std::memcpy(exact.get(), input.data(), input.size());
    g_input = exact.get();
    g_inputSize = input.size();
    std::snprintf(g_crashPath, sizeof g_crashPath, "%scrash-%llu-%lld", o.artifactPrefix.c_str(),
                  static_cast<unsigned long long>(o.seed), run);
    std::snprintf(g_timeoutPath, sizeof g_timeoutPath, "%stimeout-%llu-%lld",
                  o.artifactPrefix.c_str(), static_cast<unsigned long long>(o.seed), run);
    itimerval limit{};
    limit.it_value.tv_sec = static_cast<time_t>(o.timeout);
    limit.it_value.tv_usec =
        static_cast<suseconds_t>((o.timeout - static_cast<double>(limit.it_value.tv_sec)) * 1e6);
    ::setitimer(ITIMER_REAL, &limit, nullptr);
    LLVMFuzzerTestOneInput(g_input, g_inputSize);
    itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) return 2;
    // A stack overflow is a crash too: the handler runs on its own stack.
    static std::vector<char> altStack(1 << 16);
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    ::sigaltstack(&ss, nullptr);
    struct sigaction crash {};
    crash.sa_handler = onCrash;
    crash.sa_flags = SA_ONSTACK;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        ::sigaction(sig, &crash, nullptr);
    std::signal(SIGALRM, onTimeout);
#ifdef __SANITIZE_ADDRESS__
    __sanitizer_set_death_callback(onSanitizerDeath);
#endif
    const std::vector<Bytes> corpus = readCorpus(o.corpus);
    const std::vector<Bytes> dict = readDictionary(o.dict);
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };

    long long run = 0;
    for (const Bytes& input : corpus)
        runOne(input, o, run++);
    // Only files named, as libFuzzer takes them: run those again, nothing more.
    bool onlyFiles = !o.corpus.empty();
    for (const std::string& place : o.corpus) {
        std::error_code ec;
        onlyFiles = onlyFiles && !fs::is_directory(place, ec);
    }
    if (onlyFiles) {
        std::fprintf(stderr, "fuzz: ran %lld inputs, nothing broke\n", run);
        return 0;
    }
    Mutator mutator(o.seed, corpus, dict, o.maxLen);
    while ((o.runs < 0 || run < o.runs) && (o.maxTotalTime <= 0 || elapsed() < o.maxTotalTime))
        runOne(mutator.next(), o, run++);
    std::fprintf(stderr,
                 "fuzz: %lld runs in %.1f s (seed %llu, %zu corpus inputs, %zu words), "
                 "nothing broke\n",
                 run, elapsed(), static_cast<unsigned long long>(o.seed), corpus.size(),
                 dict.size());
    return 0;
}
