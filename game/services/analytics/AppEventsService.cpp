/*
 * Shows app events in the log and appends them as JSON lines to a file in the data folder. init()
 * decides whether recording is possible; activateApp() and logAppEvent() then build a line and
 * pass it to record(), the one place that writes. A failed write costs that record and a warning,
 * and the service stays initialised.
 */
#include "game/services/analytics/AppEventsService.h"

#include "engine/core/World.h"
#include "engine/store/DataFolder.h"
#include "game/services/analytics/EventFile.h"

#include <cmath>
#include <fmt/format.h>

void AppEventsService::init(InitDelegate onInit, HideDelegate onHide) {
    // Replaced on each call, so a later init() without a hide delegate removes the earlier one.
    onHide_ = std::move(onHide);
    qv::DataFolder& folder = world_->system<qv::DataFolder>();
    std::string error;
    if (folder.savingOff()) {
        // Said once at start-up already; the events still show in the log.
        initialized_ = true;
        world_->log().info("app events: ready, not recording (saving is off)");
        if (onInit) onInit();
        return;
    }
    initialized_ = folder.ensureFolder("events", error);
    if (initialized_)
        world_->log().infof("app events: ready, recording to {}", folder.pathOf(kEventsFile));
    else
        world_->log().warningf("app events: cannot record: {}", error);
    // initialized_ is settled before the callback, so it can log events straight away.
    if (onInit) onInit();
}

void AppEventsService::activateApp() {
    if (!initialized_) {
        world_->log().warning("app events: not initialised; app activation dropped");
        return;
    }
    record(
        fmt::format("{{\"kind\":\"activate_app\",\"time\":{:.3f}}}", world_->time().unscaledTime),
        "app activation");
}

void AppEventsService::logAppEvent(const std::string& name, std::optional<float> value,
                                   const Parameters& parameters) {
    // Every event the game sends shows in the development log, kept or not.
    std::string shown = "app event " + name;
    if (value) shown += fmt::format(" {}", *value);
    // The separator opens the bracket once and then becomes a comma: a=1 and b=2 give " (a=1,
    // b=2)", and no parameters give no brackets.
    std::string sep = " (";
    for (const auto& [key, text] : parameters) {
        shown += sep + key + "=" + text;
        sep = ", ";
    }
    if (!parameters.empty()) shown += ")";
    world_->log().info(shown);

    if (!initialized_) {
        world_->log().warningf("app events: not initialised; event '{}' dropped", name);
        return;
    }
    std::string line = fmt::format("{{\"kind\":\"app_event\",\"time\":{:.3f},\"name\":{}",
                                   world_->time().unscaledTime, EventFile::quote(name));
    if (value) {
        // JSON has no NaN or infinity; such a value is kept as text.
        if (std::isfinite(*value))
            line += fmt::format(",\"value\":{}", *value);
        else
            line += fmt::format(",\"value\":{}", EventFile::quote(fmt::format("{}", *value)));
    }
    line += ",\"parameters\":{";
    bool first = true;
    for (const auto& [key, text] : parameters) {
        if (!first) line += ',';
        first = false;
        line += EventFile::quote(key) + ":" + EventFile::quote(text);
    }
    // This is a plain string, not a format string, so both braces are written: one closes the
    // parameters, the other the record.
    line += "}}";
    record(line, fmt::format("event '{}'", name));
}

void AppEventsService::setGameShown(bool shown) {
    if (onHide_) onHide_(shown);
}

bool AppEventsService::record(const std::string& line, const std::string& what) {
    qv::DataFolder& folder = world_->system<qv::DataFolder>();
    // With saving off the record is dropped without a warning, as init() has already logged it.
    if (folder.savingOff()) return false;
    std::string error;
    if (EventFile::append(folder, kEventsFile, line, error)) return true;
    world_->log().warningf("app events: {} not recorded: {}", what, error);
    return false;
}
