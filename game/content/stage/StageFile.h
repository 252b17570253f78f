#pragma once
// Reading and checking stage files. A file that breaks a rule is refused
// whole, with one message that names the file, the field and the rule:
//
//   data/stages/stage2.json: towers[4]: span of length zero on slot 3 (towers 3 and 4)
#include "game/content/stage/StageData.h"

#include <cstddef>
#include <string>

// The format version this game reads.
inline constexpr int kStageFormatVersion = 1;
// The slowest medal time a stage file may give, in seconds (an hour).
inline constexpr float kMaxMedalSeconds = 3600.0f;
// Bounds on a stage's size that keep its set-up and its frames within the
// frame budget (data/stages/README.md gives the measurements). A stage file
// larger than kMaxStageFileBytes is refused before it is parsed.
inline constexpr int kMaxStageTowers = 24;
inline constexpr int kMaxStageFigures = 12;
inline constexpr int kMaxStagePulses = 12;
inline constexpr std::size_t kMaxStageFileBytes = 1u << 20;

// Checks `text` as the contents of the stage file `file`.
bool parseStageFile(const std::string& file, const std::string& text, StageData& out,
                    std::string& error);
// Reads the file at `path`, then parseStageFile.
bool readStageFile(const std::string& path, StageData& out, std::string& error);

// World position of cable slot `slot`'s anchor on tower `k` of the row, with
// every tower facing along the row (as the stage builds them).
qv::Vec3 stageAnchorPosition(const StageData& stage, int k, int slot);
// The yaw, degrees, of tower `k` facing along the row.
float stageTowerYaw(const StageData& stage, int k);
