#pragma once
// The development log: information, warning and error lines (UTF-8, passed
// through unchanged), plus trace lines of engine events when tracing is on.
// Sinks decide where lines go (a file, standard error, a test's list).
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class LogLevel { Info, Warning, Error, Trace };

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string& text)>;

    static const char* levelName(LogLevel level);

    int addSink(Sink sink);
    void removeSink(int id);

    void write(LogLevel level, std::string_view text);
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    // Written only while tracing is on; callers may check traceEnabled() first
    // to skip building the text.
    void trace(std::string_view text) {
        if (trace_) write(LogLevel::Trace, text);
    }

    template <class... A> void infof(fmt::format_string<A...> f, A&&... a) {
        info(fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A> void warningf(fmt::format_string<A...> f, A&&... a) {
        warning(fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A> void errorf(fmt::format_string<A...> f, A&&... a) {
        error(fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A> void tracef(fmt::format_string<A...> f, A&&... a) {
        if (trace_) trace(fmt::format(f, std::forward<A>(a)...));
    }

    void setTraceEnabled(bool on) { trace_ = on; }
    bool traceEnabled() const { return trace_; }

private:
    struct Entry {
        int id;
        Sink sink;
    };
    std::vector<Entry> sinks_;
    int nextId_ = 1;
    bool trace_ = false;
};

} // namespace qv
