#pragma once
// A component that records every moment it is told of, prefixed with its
// tag, for the tests of the world's life cycle.
#include "engine/core/Component.h"

#include <string>
#include <utility>
#include <vector>

namespace core_test {

using Events = std::vector<std::string>;

struct Probe : qv::Component {
    explicit Probe(Events& log, std::string tag = "p") : log(&log), tag(std::move(tag)) {}
    void awake() override { log->push_back(tag + ".awake"); }
    void onEnable() override { log->push_back(tag + ".enable"); }
    void start() override { log->push_back(tag + ".start"); }
    void update() override { log->push_back(tag + ".update"); }
    void lateUpdate() override { log->push_back(tag + ".late"); }
    void onDisable() override { log->push_back(tag + ".disable"); }
    void onDestroy() override { log->push_back(tag + ".destroy"); }
    void onApplicationPause(bool p) override { log->push_back(tag + (p ? ".pause" : ".resume")); }
    Events* log;
    std::string tag;
};

} // namespace core_test
