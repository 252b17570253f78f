#include "game/flow/StageRecord.h"

#include "engine/store/KeyValueStore.h"

#include <cmath>
#include <fmt/format.h>

std::string StageRecord::key(int templateIndex) {
    return fmt::format("time_{}", templateIndex);
}

std::optional<float> StageRecord::best(qv::KeyValueStore& store, int templateIndex) {
    std::string k = key(templateIndex);
    if (!store.hasKey(k)) return std::nullopt;
    return store.getFloat(k, 0.0f);
}

bool StageRecord::beats(float time, qv::KeyValueStore& store, int templateIndex) {
    if (std::isnan(time)) return false;
    std::optional<float> stored = best(store, templateIndex);
    return !stored || std::isnan(*stored) || time < *stored;
}
