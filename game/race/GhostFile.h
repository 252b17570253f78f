#pragma once
// The ghost file: the best run of one stage, kept beside the records in the
// data folder as ghosts/stage-<k>.ghost, k the stage's template index (the
// same k as the record "time_" + k). The records never depend on it: a
// missing or refused ghost only means the stage has no ghost to race.
//
// Format, version 1. Little-endian; floats are IEEE single precision.
//
//   offset   size  field
//   0        8     magic: the letters "QVGHOST" and a zero byte
//   8        2     format version (uint16) = 1
//   10       2     bytes per sample (uint16) = 32
//   12       4     stage template index k (int32)
//   16       4     clear time, seconds (float)
//   20       4     sample count n (uint32), 1 to 18000
//   24       32·n  the samples, oldest first:
//                    +0   play clock, seconds (float), never decreasing
//                    +4   run distance along the slot (float)
//                    +8   hips position x, y, z (3 floats, world units)
//                         (run distance and position within ±1e6)
//                    +20  hips rotation x, y, z, w (4 int16, each × 1/32767)
//                    +28  clip (uint8): 0 Run, 1 Jump001, 2 Jump002,
//                         3 Jump003, 4 Jump101, 5 Reset
//                    +29  cable slot 0..5 (uint8)
//                    +30  two zero bytes
//   24+32·n  4     CRC-32 (zlib polynomial) of every byte before it (uint32)
//
// 20 samples a second make a 70 s run 1401 samples, about 45 KB.
//
// A file is read whole and refused when any of this does not hold: too
// short, another magic (not a ghost file), another version or sample size,
// a length that does not match the count (truncated or with bytes after
// it), a checksum that does not match (damaged), another stage's index
// (foreign), a clear time or sample that is not a finite number in range.
// A refused file is moved aside with a warning naming what is wrong; the
// game goes on without a ghost for that stage.
#include "game/race/GhostRun.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv {
class World;
}

class GhostFile {
public:
    static constexpr uint16_t kVersion = 1;
    static constexpr size_t kHeaderSize = 24;
    static constexpr size_t kSampleSize = 32;

    // "ghosts/stage-<k>.ghost", relative to the data folder.
    static std::string relativePath(int stage);

    static std::string encode(const GhostRun& run);
    // Reads a whole file that must hold a ghost of `stage`. false with what
    // is wrong, `out` untouched.
    static bool decode(std::string_view bytes, int stage, GhostRun& out, std::string& error);

    // The ghost of `stage` from the data folder. No file: false, quietly. A
    // file that cannot be read or is refused: false, a warning, and the file
    // moved aside so it is not read again. So is a ghost that is not the run
    // of the stage's stored best time `storedBest` (none: the stage has no
    // record): the record and its ghost are saved one after the other, and a
    // save cut between the two, or a ghost that could not be saved, leaves
    // the old run's ghost beside the new time.
    static bool load(qv::World& world, int stage, std::optional<float> storedBest, GhostRun& out);
    // Writes the run as the ghost of its stage, atomically. false with an
    // error line when it could not be written; the old ghost is then kept.
    static bool save(qv::World& world, const GhostRun& run);
};
