/*
 * Turns a clear time into a medal and keeps the best one per stage as a number in the key-value
 * store. keep compares through stored, so an unreadable value counts as none and gives way to the
 * next medal won. Nothing here saves the store; the caller does.
 */
#include "game/flow/StageMedal.h"

#include "engine/store/KeyValueStore.h"

#include <fmt/format.h>

std::string StageMedal::key(int templateIndex) {
    return fmt::format("medal_{}", templateIndex);
}

StageMedal::Medal StageMedal::earned(float seconds, const MedalTimes& times) {
    // A time that does not compare (NaN) wins nothing.
    if (seconds <= times.gold) return Gold;
    // Tested from the hardest limit down: with limits 41, 50 and 60, a time of 45.2 fails gold and
    // stops here.
    if (seconds <= times.silver) return Silver;
    if (seconds <= times.bronze) return Bronze;
    return None;
}

StageMedal::Medal StageMedal::stored(qv::KeyValueStore& store, int templateIndex) {
    const std::string k = key(templateIndex);
    if (!store.hasKey(k)) return None;
    float v = store.getFloat(k, 0.0f);
    if (v == 1.0f) return Bronze;
    if (v == 2.0f) return Silver;
    if (v == 3.0f) return Gold;
    return None;
}

bool StageMedal::keep(qv::KeyValueStore& store, int templateIndex, Medal medal) {
    // An equal medal is not written again, and None can never be kept.
    if (medal <= stored(store, templateIndex)) return false;
    store.setFloat(key(templateIndex), static_cast<float>(medal));
    return true;
}

const char* StageMedal::name(Medal medal) {
    switch (medal) {
    case Gold:
        return "GOLD";
    case Silver:
        return "SILVER";
    case Bronze:
        return "BRONZE";
    case None:
        break;
    }
    return "";
}

float StageMedal::limit(Medal medal, const MedalTimes& times) {
    switch (medal) {
    case Gold:
        return times.gold;
    case Silver:
        return times.silver;
    case Bronze:
        return times.bronze;
    case None:
        break;
    }
    return 0.0f;
}

std::string StageMedal::text(Medal medal, const MedalTimes& times) {
    if (medal == None) return std::string();
    return fmt::format("{} {:.2f}", name(medal), limit(medal, times));
}
