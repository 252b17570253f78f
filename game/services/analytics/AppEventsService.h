#pragma once
// The app-events service the game reports to, kept on this machine: it
// answers the calls a social network's app-events SDK offers, and records
// what it is sent as lines of the file kEventsFile in the data folder
// instead of sending them anywhere. One per world:
//
//   auto& events = world.system<AppEventsService>();
//   if (!events.isInitialized()) events.init([&] { ... });
//   events.logAppEvent("stage_done", 2.0f, {{"fb_success", "1"}});
//
// Initialising makes the events folder; when that fails the service stays
// uninitialised and refuses events (with a warning) until a later init works.
#include "engine/core/WorldSystem.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace qv {
class World;
}

class AppEventsService final : public qv::WorldSystem {
public:
    using InitDelegate = std::function<void()>;
    using HideDelegate = std::function<void(bool isGameShown)>;
    using Parameters = std::map<std::string, std::string>;

    static constexpr const char* kEventsFile = "events/app-events.jsonl";

    explicit AppEventsService(qv::World& world) : world_(&world) {}

    bool isInitialized() const { return initialized_; }
    // Gets ready to record, then calls `onInit` (also when it failed: ask
    // isInitialized()). `onHide`, if given, is told whenever the service
    // hides the game behind its own screens or shows it again.
    void init(InitDelegate onInit, HideDelegate onHide = {});
    // Records one activation of the app.
    void activateApp();
    // Shows one app event in the development log ("app event <name> <value>
    // (<key>=<text>, ...)") and records it; an event without a value has no
    // "value" at all. Before a successful init the event is shown, not kept.
    void logAppEvent(const std::string& name, std::optional<float> value,
                     const Parameters& parameters);

    // The service covers the game (false) or uncovers it (true); the game's
    // hide delegate hears it. The local service has no screens of its own, so
    // only tools and tests call this.
    void setGameShown(bool shown);

private:
    // Appends one record; false (with a warning) when it could not be kept.
    bool record(const std::string& line, const std::string& what);

    qv::World* world_;
    bool initialized_ = false;
    HideDelegate onHide_;
};
