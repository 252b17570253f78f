/*
 * Hands each line to the sinks in the order they were added, and names the levels.
 */
#include "engine/core/Log.h"

#include <algorithm>

namespace qv {

const char* Log::levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    case LogLevel::Trace:
        return "trace";
    }
    return "info";
}

int Log::addSink(Sink sink) {
    // Ids are not reused, so removing the same sink twice does nothing the second time.
    int id = nextId_++;
    sinks_.push_back({id, std::move(sink)});
    return id;
}

void Log::removeSink(int id) {
    sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(), [&](auto& e) { return e.id == id; }),
                 sinks_.end());
}

void Log::write(LogLevel level, std::string_view text) {
    std::string s(text);
    // A sink may add or remove sinks; walk a copy.
    auto sinks = sinks_;
    // A sink removed during this loop still gets the line; one added gets the next.
    for (auto& e : sinks)
        e.sink(level, s);
}

} // namespace qv
