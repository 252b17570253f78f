/*
 * Checks a start-up configuration and, when it passes, appends one JSON line with the clock time,
 * the masked token and the environment to the starts file. start() tests in a fixed order: a
 * repeated start, an empty token, a malformed token, then saving being off; the first that applies
 * ends the call. started_ is set by a recorded start or by one made while saving is off, so after
 * a refused token or a failed write start() can be tried again.
 */
#include "game/services/analytics/AttributionService.h"

#include "engine/core/World.h"
#include "engine/store/DataFolder.h"
#include "game/services/analytics/EventFile.h"

#include <fmt/format.h>

namespace {

const char* environmentName(AttributionService::Environment e) {
    return e == AttributionService::Environment::Production ? "production" : "sandbox";
}

const char* levelName(AttributionService::LogLevel l) {
    switch (l) {
    case AttributionService::LogLevel::Verbose:
        return "verbose";
    case AttributionService::LogLevel::Info:
        return "info";
    case AttributionService::LogLevel::Warn:
        return "warn";
    case AttributionService::LogLevel::Error:
        return "error";
    case AttributionService::LogLevel::Suppress:
        break;
    }
    return "suppress";
}

} // namespace

bool AttributionService::validToken(std::string_view token) {
    if (token.size() != 12) return false;
    for (char c : token)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::string AttributionService::maskToken(std::string_view token) {
    // The four shown characters never exceed the size, so the subtractions below cannot wrap. The
    // length is kept: "abcd1234wxyz" becomes "********wxyz" and "abc" becomes "***".
    size_t shown = token.size() >= 8 ? 4 : 0;
    std::string out(token.size() - shown, '*');
    out.append(token.substr(token.size() - shown));
    return out;
}

void AttributionService::start(const Config& config) {
    auto say = [&config](LogLevel level, const std::string& text) {
        // Levels compare in the order the enum declares them, so a configured Suppress drops every
        // message sent here. Calling an empty std::function would throw, hence the second test.
        if (level < config.logLevel() || !config.logDelegate()) return;
        config.logDelegate()(fmt::format("[attribution] {}: {}", levelName(level), text));
    };

    const std::string& token = config.appToken();
    say(LogLevel::Verbose,
        fmt::format("config: app token '{}', environment {}, log level {}", maskToken(token),
                    environmentName(config.environment()), levelName(config.logLevel())));
    if (started_) {
        say(LogLevel::Error, "already started; the second start is ignored");
        return;
    }
    if (token.empty()) {
        say(LogLevel::Error, "no app token in this build; not started");
        return;
    }
    if (!validToken(token)) {
        say(LogLevel::Error,
            fmt::format("app token '{}' is not 12 lower-case letters and digits; not started",
                        maskToken(token)));
        return;
    }

    qv::DataFolder& folder = world_->system<qv::DataFolder>();
    // Doubled braces are fmt's way to write literal ones. The token's placeholder has no quotes
    // around it because quote() adds them.
    std::string line = fmt::format(
        "{{\"kind\":\"start\",\"time\":{:.3f},\"app_token\":{},\"environment\":\"{}\"}}",
        world_->time().unscaledTime, EventFile::quote(maskToken(token)),
        environmentName(config.environment()));
    std::string error;
    if (folder.savingOff()) {
        started_ = true;
        say(LogLevel::Info,
            fmt::format("started in the {} environment, not recording (saving is off)",
                        environmentName(config.environment())));
        return;
    }
    if (!EventFile::append(folder, kStartsFile, line, error)) {
        say(LogLevel::Error, fmt::format("cannot record the start: {}; not started", error));
        return;
    }
    // Set only after the line has been written, so that a failed append does not block a later
    // attempt.
    started_ = true;
    say(LogLevel::Info,
        fmt::format("started in the {} environment, recording to {}",
                    environmentName(config.environment()), folder.pathOf(kStartsFile)));
}
