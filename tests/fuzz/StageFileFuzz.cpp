// Fuzz driver: the stage file reader. Whatever the bytes, it either refuses
// them with a message naming the file, or gives a stage the game can build:
// every span of every cable slot has a real, non-zero length, and the start,
// goal and runner name places that exist.
#include "fuzz/FuzzCheck.h"
#include "game/content/stage/StageFile.h"

#include <cmath>

namespace {

bool finite(const qv::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StageData stage;
    std::string error;
    const std::string file = "fuzz.json";
    if (!parseStageFile(file, fuzzText(data, size), stage, error)) {
        FUZZ_CHECK(error.rfind(file + ": ", 0) == 0, "a refusal names the file");
        return 0;
    }
    FUZZ_CHECK(error.empty(), "an accepted file leaves no error");
    const int n = static_cast<int>(stage.towers.size());
    FUZZ_CHECK(n >= 2, "a row has two towers at least");
    FUZZ_CHECK(stage.startTower >= 0 && stage.startTower <= n - 2, "the start has a next tower");
    FUZZ_CHECK(stage.goalIndex >= 0 && stage.goalIndex < n, "the goal is a tower of the row");
    FUZZ_CHECK(stage.runnerSlot >= 0 && stage.runnerSlot < 6, "the runner's slot exists");
    FUZZ_CHECK(std::isfinite(stage.runnerBaseSpeed) && stage.runnerBaseSpeed > 0,
               "the runner moves");
    for (int k = 0; k < n; ++k) {
        FUZZ_CHECK(std::isfinite(stageTowerYaw(stage, k)), "a tower's yaw is a number");
        for (int slot = 0; slot < 6; ++slot) {
            qv::Vec3 here = stageAnchorPosition(stage, k, slot);
            FUZZ_CHECK(finite(here), "an anchor is a real place");
            if (k + 1 < n) {
                float span = glm::length(stageAnchorPosition(stage, k + 1, slot) - here);
                FUZZ_CHECK(std::isfinite(span) && span > 0, "a span has a length");
            }
        }
    }
    return 0;
}
