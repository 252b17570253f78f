#pragma once
// The medal a clear wins and the best medal won on each stage, kept in the
// store beside the best times under "medal_" and the stage's template index:
// 1 bronze, 2 silver, 3 gold. A stored value that is none of these (a damaged
// or hand-edited store) counts as no medal, so the next medal won replaces it.
#include "game/flow/MedalTimes.h"

#include <string>

namespace qv {
class KeyValueStore;
}

class StageMedal {
public:
    enum Medal : int { None = 0, Bronze = 1, Silver = 2, Gold = 3 };

    static std::string key(int templateIndex);
    // The medal a clear in `seconds` wins.
    static Medal earned(float seconds, const MedalTimes& times);
    static Medal stored(qv::KeyValueStore& store, int templateIndex);
    // Stores `medal` when it is better than the stored one; true when it did.
    static bool keep(qv::KeyValueStore& store, int templateIndex, Medal medal);
    // "GOLD", "SILVER", "BRONZE" ("" for none).
    static const char* name(Medal medal);
    // The time that wins the medal (0 for none).
    static float limit(Medal medal, const MedalTimes& times);
    // The medal and its time, as the clear view and the stage buttons show
    // them: "GOLD 41.00" ("" for none).
    static std::string text(Medal medal, const MedalTimes& times);
};
