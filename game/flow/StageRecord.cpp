/*
 * Reads a stage's saved clear time and compares a new one with it; both times must pass possible,
 * and nothing here writes to the store.
 */
#include "game/flow/StageRecord.h"

#include "engine/store/KeyValueStore.h"
#include "game/flow/TimeFormat.h"

#include <cmath>
#include <fmt/format.h>

std::string StageRecord::key(int templateIndex) {
    return fmt::format("time_{}", templateIndex);
}

bool StageRecord::possible(float seconds) {
    // isnormal already refuses zero, NaN and infinity, which leaves negative values to the sign
    // test.
    return std::isnormal(seconds) && seconds > 0.0f && seconds < kMaxShownSeconds;
}

std::optional<float> StageRecord::best(qv::KeyValueStore& store, int templateIndex) {
    std::string k = key(templateIndex);
    if (!store.hasKey(k)) return std::nullopt;
    float t = store.getFloat(k, 0.0f);
    if (!possible(t)) return std::nullopt;
    return t;
}

bool StageRecord::beats(float time, qv::KeyValueStore& store, int templateIndex) {
    if (!possible(time)) return false;
    std::optional<float> stored = best(store, templateIndex);
    return !stored || time < *stored;
}
