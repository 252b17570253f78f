#pragma once
// A run's inputs, kept so that the run can be played again: every frame from
// the moment the stage was started (the stage button, START or NEXT STAGE)
// to the end of the run, with the frame time the game took and the input
// events that arrived for it, plus what is needed to start the stage the same
// way and what the run came to (clear time, landings, a digest of every
// frame) to tell whether a playback reproduces it.
//
// The file is binary, little-endian, format 3:
//
//   "QVREPLAY"                     8 bytes
//   format                         u32 (3; older formats are refused as
//                                  recorded by an older version of the game)
//   game version                   str (u16 length, then bytes; at most 64)
//   screen width, height           u32, u32 (pixels, 200..4096, as --screen)
//   stage index                    i32 (the stage's own index, 0 = stage 1)
//   start                          u8: 0 stage button, 1 START, 2 NEXT STAGE
//   stage number                   i32 (the stage button's, 1 or more; else 0)
//   previous stage index           i32 (the game's stage index before NEXT STAGE)
//                                  (the three: 0..1,000,000; NEXT STAGE past the
//                                  last stage counts on, so they may pass the
//                                  number of stages)
//   view                           str (the UI view the start was pressed on:
//                                  one of the six views, or "World", the
//                                  world list a RACE starts a stage from)
//   view up                        u8 (0/1: whether that view had come up)
//   random seed, words drawn       i32, u64 (the shared generator at the start;
//                                  at most 10^9 words)
//   clock                          f64 time, f64 unscaled time, f64 fixed-step
//                                  remainder, f32 time scale (all as they
//                                  stood when the start was pressed)
//   start frame time               f32 (the frame the start was pressed in)
//   between frames                 u8 (1: the start came between two frames,
//                                  as --stage starts; 0: inside the UI's step)
//   play clock, stage-clear flag   f32, u8: the game controller's, which a new
//                                  stage keeps until its play begins
//   cleared, clear time            u8 (0/1), f32 (seconds on the play clock)
//   landings                       u32 count, then per landing:
//                                  u32 frame, i32 slot, f32 run distance
//                                  (frames in order, distances within ±1e6)
//   frames                         u32 count, then per frame:
//                                  f32 frame time (0..1/3 s), u16 event count,
//                                  events, the frame's outcome: u32 digests of
//                                  the clock, the runner, the cable under the
//                                  runner, the figures and pulses, and the
//                                  random draws (at most 1,000,000 frames and
//                                  4 hours of frame times together)
//   CRC-32 of all bytes before it  u32
//
// An event is u8 type (the order of InputEvent::Type), then for mouse events
// u8 button, f32 x, f32 y; for touches i64 finger, f32 x, f32 y; for keys u16
// key. Types 8 and 9, with nothing after them, say that the application was
// paused (focus lost, minimised) or resumed before the frame: the game
// answers that too (the Go Title? dialog), so it is part of the run. Type 10, then u16 width
// and u16 height (1..4096 pixels), says that the screen took that size before the frame (a
// window resized, a phone turned), at most once a frame. Positions are pixels, y up.
// Frames are counted from 1: frame 1 is the first frame after the one in which the stage was
// started.
#include "engine/core/World.h"
#include "engine/input/Input.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ReplayFile {
    static constexpr std::uint32_t kFormat = 3;
    // A 70 s run at 60 frames a second is about 4,200 frames; this is over
    // four hours, and a file of it stays under the 16 MiB the game reads.
    static constexpr std::uint32_t kMaxFrames = 1'000'000;
    // The frame times of a run added up: a playback of the longest file ends
    // in minutes, whatever its frames' times.
    static constexpr double kMaxRunSeconds = 4 * 3600.0;
    // The screen a run may have been played on: the sizes --screen takes.
    static constexpr int kMinScreen = 200, kMaxScreen = 4096;
    // Stage indexes and stage numbers: NEXT STAGE counts on past the last
    // stage, but no player clears a million stages in one sitting, and every
    // sum on them stays far from overflowing.
    static constexpr int kMaxStageIndex = 1'000'000;
    // Words the shared generator drew before the start; putting it back takes
    // them all again (about 4 s for the most).
    static constexpr std::uint64_t kMaxDraws = 1'000'000'000;
    // Positions (event pixels, run distances) lie well inside this.
    static constexpr float kMaxCoordinate = 1e6f;
    // Clock readings in seconds (the frame clock since start-up, the play clock).
    static constexpr double kMaxClockSeconds = 1e8;

    enum class Start : std::uint8_t { StageButton = 0, StartButton = 1, NextStage = 2 };

    // What a frame came to, part by part, so that a playback that differs can
    // say where.
    struct Digest {
        std::uint32_t clock = 0;   // time scale, the play clock and the controller's flags
        std::uint32_t runner = 0;  // the runner's distance, speed, slot, flags and place
        std::uint32_t cable = 0;   // the parts of the cable the runner is on
        std::uint32_t figures = 0; // every walking figure's and pulse's place
        std::uint32_t random = 0;  // the shared generator's words drawn
        friend bool operator==(const Digest&, const Digest&) = default;
        // The parts that differ from `o`, by name ("the runner, a cable"); empty when none.
        std::string differences(const Digest& o) const;
    };
    struct Frame {
        float dt = 0;
        std::vector<qv::InputEvent> events;
        std::optional<bool> appPaused; // the application paused (true) or resumed before it
        // The screen's new size, when it changed before this frame.
        struct Screen {
            int width = 0, height = 0;
            bool operator==(const Screen& o) const {
                return width == o.width && height == o.height;
            }
        };
        std::optional<Screen> screen;
        Digest digest;
    };
    struct Landing {
        std::uint32_t frame = 0;
        int slot = 0;
        float distance = 0;
        bool operator==(const Landing& o) const {
            return frame == o.frame && slot == o.slot && distance == o.distance;
        }
    };

    std::string gameVersion;
    int screenWidth = 540, screenHeight = 960;
    int stageIndex = 0;
    Start start = Start::StageButton;
    int stageButton = 0;
    int previousStageIndex = 0;
    std::string view;
    bool viewUp = true;
    std::int32_t seed = 0;
    std::uint64_t draws = 0;
    qv::World::ClockState clock;
    float startFrameDt = 0;
    bool startBetweenFrames = false;
    float playClock = 0;
    bool stageClearFlg = false;
    bool cleared = false;
    float clearTime = 0;
    std::vector<Landing> landings;
    std::vector<Frame> frames;

    std::string serialize() const;
    // false with what is wrong ("not a replay file", "damaged: ...",
    // "truncated in frame 12", ...) when the bytes are not a whole, valid file.
    static bool parse(std::string_view bytes, ReplayFile& out, std::string& error);

    // "replays/last-stage-<index>.qvreplay" in the data folder, one file a
    // stage: NEXT STAGE past the last stage plays the first one again, and
    // its run replaces that stage's file instead of starting a new one. The
    // index is the stage's index modulo `stageCount` (as for the records);
    // a count below 1 leaves it as it is.
    static std::string lastRunPath(int stageIndex, int stageCount);
};
