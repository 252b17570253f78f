#pragma once
// The best clear time of each stage, kept in the store under "time_" and the
// index of the stage's template. A clock that is not a number is never kept;
// a stored time that is not a number (a damaged record) gives way to any
// real time; otherwise only a strictly faster time replaces the record.
#include <optional>
#include <string>

namespace qv {
class KeyValueStore;
}

class StageRecord {
public:
    static std::string key(int templateIndex);
    // The stored best time, if the stage has one.
    static std::optional<float> best(qv::KeyValueStore& store, int templateIndex);
    // Whether a clear in `time` replaces what the store holds for the stage.
    static bool beats(float time, qv::KeyValueStore& store, int templateIndex);
};
