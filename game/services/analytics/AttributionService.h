#pragma once
// The attribution service the game starts at launch, kept on this machine:
// it takes the start-up configuration an attribution-tracking SDK takes (app
// token, environment, log level, log delegate), checks it the way such an
// SDK does, and records the start in kStartsFile in the data folder instead
// of reaching a server. Its messages go to the configuration's log delegate.
//
// The app token is a build setting and is never written out whole: messages
// and the file show it through maskToken().
#include "engine/core/WorldSystem.h"

#include <functional>
#include <string>
#include <string_view>

namespace qv {
class World;
}

class AttributionService final : public qv::WorldSystem {
public:
    enum class Environment { Sandbox, Production };
    // Messages at the configured level and above reach the delegate.
    enum class LogLevel { Verbose, Info, Warn, Error, Suppress };

    class Config {
    public:
        Config(std::string appToken, Environment environment)
            : appToken_(std::move(appToken)), environment_(environment) {}

        void setLogLevel(LogLevel level) { logLevel_ = level; }
        void setLogDelegate(std::function<void(const std::string&)> d) {
            logDelegate_ = std::move(d);
        }

        const std::string& appToken() const { return appToken_; }
        Environment environment() const { return environment_; }
        LogLevel logLevel() const { return logLevel_; }
        const std::function<void(const std::string&)>& logDelegate() const { return logDelegate_; }

    private:
        std::string appToken_;
        Environment environment_;
        LogLevel logLevel_ = LogLevel::Info;
        std::function<void(const std::string&)> logDelegate_;
    };

    static constexpr const char* kStartsFile = "events/attribution.jsonl";

    explicit AttributionService(qv::World& world) : world_(&world) {}

    // Starts once: a missing or malformed token, or a second start, is
    // refused with an error message.
    void start(const Config& config);
    bool started() const { return started_; }

    // 12 lower-case letters and digits.
    static bool validToken(std::string_view token);
    // Every character but the last four as '*' (all of them for a token of
    // fewer than eight characters, which would otherwise show too much).
    static std::string maskToken(std::string_view token);

private:
    qv::World* world_;
    bool started_ = false;
};
