#pragma once
// The best clear time of each stage, kept in the store under "time_" and the
// index of the stage's template. Only a possible clear time is kept or read:
// finite, positive, not subnormal and within what the clock shows. A stored
// time that is not possible (a damaged or hand-edited record) counts as no
// record, so any real clear replaces it; otherwise only a strictly faster
// time replaces the record.
#include <optional>
#include <string>

namespace qv {
class KeyValueStore;
}

class StageRecord {
public:
    static std::string key(int templateIndex);
    // Whether a clear could have taken `seconds`.
    static bool possible(float seconds);
    // The stored best time, if the stage has a possible one.
    static std::optional<float> best(qv::KeyValueStore& store, int templateIndex);
    // Whether a clear in `time` replaces what the store holds for the stage.
    static bool beats(float time, qv::KeyValueStore& store, int templateIndex);
};
