/*
 * Turns a recorded run into bytes and back, and names the parts in which two frame digests differ.
 * serialize writes the fields in one fixed order and ends with a checksum; parse reads them in
 * that same order, so a change to one needs the same change in the other and a new kFormat. parse
 * tests the magic, the format and the checksum before it reads any field, then holds each value to
 * its range. It fills a local ReplayFile and moves it to the caller's at the very end. The helpers
 * below sort, check and read the events of a frame.
 */
#include "game/race/ReplayFile.h"

#include "engine/data/ByteReader.h"
#include "engine/data/ByteWriter.h"
#include "engine/data/Crc32.h"
#include "game/ui/UIManager.h"

#include <cmath>
#include <cstring>
#include <fmt/format.h>

namespace {

constexpr char kMagic[8] = {'Q', 'V', 'R', 'E', 'P', 'L', 'A', 'Y'};
// In bytes: serialize cuts the version and the view to this length, and parse passes the same
// limit to its reads.
constexpr size_t kMaxText = 64;

bool knownView(const std::string& view) {
    for (const char* v : UIManager::ViewType)
        if (view == v) return true;
    // A run started from the world list's RACE.
    return view == UIManager::kWorldView;
}

// A text from the file as a message can show it: other bytes as \xNN.
std::string printable(std::string_view text) {
    // The backslash is escaped too, so a real one cannot be mistaken for the start of an escape: a
    // newline shows as \x0a, a backslash as \x5c. The unsigned char keeps bytes from 0x80 up out
    // of the negative range.
    std::string s;
    for (unsigned char c : text)
        s += c >= 0x20 && c < 0x7f && c != '\\' ? std::string(1, static_cast<char>(c))
                                                : fmt::format("\\x{:02x}", c);
    return s;
}

bool onScreen(qv::Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) &&
           std::fabs(p.x) <= ReplayFile::kMaxCoordinate &&
           std::fabs(p.y) <= ReplayFile::kMaxCoordinate;
}

// Refuses negative readings. The play clock may be below zero, so parse checks it apart from this.
bool clockReading(double t) {
    return std::isfinite(t) && t >= 0 && t <= ReplayFile::kMaxClockSeconds;
}

bool isMouse(qv::InputEvent::Type t) {
    using T = qv::InputEvent::Type;
    return t == T::MouseMove || t == T::MouseDown || t == T::MouseUp;
}
bool isTouch(qv::InputEvent::Type t) {
    using T = qv::InputEvent::Type;
    return t == T::TouchDown || t == T::TouchMove || t == T::TouchUp;
}

// These share the type byte with InputEvent::Type, so they must stay clear of its values:
// readEvent tests for them first and would take an input event with the same number for a marker.
constexpr std::uint8_t kAppPaused = 8, kAppResumed = 9, kScreenSize = 10;

// Reads one record of a frame, either a marker (screen size, pause, resume), kept in the frame's
// optionals, or an input event, added to f.events in file order. `frame` counts from 1 and serves
// the messages only. On false, parse gives up the whole file.
bool readEvent(qv::ByteReader& r, ReplayFile::Frame& f, std::uint32_t frame) {
    std::uint8_t type;
    if (!r.u8(type, "an event")) return false;
    if (type == kScreenSize) {
        std::uint16_t w = 0, h = 0;
        if (!r.u16(w, "a screen size") || !r.u16(h, "a screen size")) return false;
        // The optional has room for one size, so a second would silently replace the first.
        if (f.screen) return r.fail(fmt::format("frame {}: the screen changes size twice", frame));
        // The floor is 1 here, not kMinScreen: a size taken during a run may be smaller than any
        // the run can start on.
        if (w < 1 || h < 1 || w > ReplayFile::kMaxScreen || h > ReplayFile::kMaxScreen)
            return r.fail(fmt::format("frame {}: screen size {}x{} is outside 1..{}", frame, w, h,
                                      ReplayFile::kMaxScreen));
        f.screen = ReplayFile::Frame::Screen{w, h};
        return true;
    }
    if (type == kAppPaused || type == kAppResumed) {
        // Tests whether a marker was seen, not its value, so a resume (false) counts as well: a
        // pause and a resume in the same frame are refused.
        if (f.appPaused)
            return r.fail(fmt::format("frame {}: the application pauses twice", frame));
        f.appPaused = type == kAppPaused;
        return true;
    }
    // The event is added before its type is checked. A failure leaves it half filled, which does
    // no harm as parse then drops the whole local file.
    qv::InputEvent& e = f.events.emplace_back();
    if (type > static_cast<std::uint8_t>(qv::InputEvent::Type::KeyUp))
        return r.fail(fmt::format("frame {}: unknown event type {}", frame, type));
    e.type = static_cast<qv::InputEvent::Type>(type);
    if (isMouse(e.type)) {
        std::uint8_t button;
        if (!r.u8(button, "a mouse event") || !r.f32(e.position.x, "a mouse event") ||
            !r.f32(e.position.y, "a mouse event"))
            return false;
        if (button >= qv::Input::kMouseButtons)
            return r.fail(fmt::format("frame {}: mouse button {} is not 0, 1 or 2", frame, button));
        e.button = button;
    } else if (isTouch(e.type)) {
        std::uint64_t finger;
        if (!r.u64(finger, "a touch event") || !r.f32(e.position.x, "a touch event") ||
            !r.f32(e.position.y, "a touch event"))
            return false;
        // serialize writes the id as a signed 64-bit value; the cast gives the same bits their
        // sign back, so a finger id of -1 survives the trip.
        e.fingerId = static_cast<long long>(finger);
    } else {
        std::uint16_t key;
        if (!r.u16(key, "a key event")) return false;
        // Checked before the cast, so that e.key only ever gets a value below Key::Count.
        if (key >= static_cast<std::uint16_t>(qv::Key::Count))
            return r.fail(fmt::format("frame {}: unknown key {}", frame, key));
        e.key = static_cast<qv::Key>(key);
    }
    // Floats from the file can hold NaN or infinity, and onScreen refuses both. Key events carry
    // no position and skip this.
    if ((isMouse(e.type) || isTouch(e.type)) && !onScreen(e.position))
        return r.fail(fmt::format("frame {}: an event position is not a number within {} pixels",
                                  frame, ReplayFile::kMaxCoordinate));
    return true;
}

} // namespace

// Goes through the same fields that operator== compares: if the runner and the random draws
// differ, the result is "the runner, the random draws". A field added to Digest needs a line here,
// or ReplayPlayer would report a difference without a name.
std::string ReplayFile::Digest::differences(const Digest& o) const {
    std::string parts;
    auto part = [&parts](bool differs, const char* name) {
        if (!differs) return;
        if (!parts.empty()) parts += ", ";
        parts += name;
    };
    part(clock != o.clock, "the clock");
    part(runner != o.runner, "the runner");
    part(cable != o.cable, "the runner's cable");
    part(figures != o.figures, "a figure or a pulse");
    part(random != o.random, "the random draws");
    return parts;
}

std::string ReplayFile::lastRunPath(int stageIndex, int stageCount) {
    // With 10 stages, index 12 gives 2, the file of the stage that is played again. The test also
    // keeps a count of 0 from dividing by zero.
    const int index = stageCount > 0 ? stageIndex % stageCount : stageIndex;
    return fmt::format("replays/last-stage-{}.qvreplay", index);
}

// Checks no ranges: a value outside parse's limits is written as it is and refused on reading.
std::string ReplayFile::serialize() const {
    qv::ByteWriter w;
    w.raw(kMagic, sizeof kMagic);
    w.u32(kFormat);
    w.text16(std::string_view(gameVersion).substr(0, kMaxText));
    w.u32(static_cast<std::uint32_t>(screenWidth));
    w.u32(static_cast<std::uint32_t>(screenHeight));
    w.i32(stageIndex);
    w.u8(static_cast<std::uint8_t>(start));
    w.i32(stageButton);
    w.i32(previousStageIndex);
    w.text16(std::string_view(view).substr(0, kMaxText));
    w.u8(viewUp ? 1 : 0);
    w.i32(seed);
    w.u64(draws);
    w.f64(clock.time);
    w.f64(clock.unscaledTime);
    w.f64(clock.fixedAccumulator);
    w.f32(clock.timeScale);
    w.f32(startFrameDt);
    w.u8(startBetweenFrames ? 1 : 0);
    w.f32(playClock);
    w.u8(stageClearFlg ? 1 : 0);
    w.u8(cleared ? 1 : 0);
    w.f32(clearTime);
    w.u32(static_cast<std::uint32_t>(landings.size()));
    for (const Landing& l : landings) {
        w.u32(l.frame);
        w.i32(l.slot);
        w.f32(l.distance);
    }
    w.u32(static_cast<std::uint32_t>(frames.size()));
    for (const Frame& f : frames) {
        w.f32(f.dt);
        // The count covers the markers as well as the input events, because readEvent takes one
        // record per count: 3 events with a pause and a new size make 5.
        w.u16(static_cast<std::uint16_t>(f.events.size() + (f.appPaused ? 1 : 0) +
                                         (f.screen ? 1 : 0)));
        // Markers go before the events, size first, which is the order ReplayPlayer applies them
        // in. The frame keeps no order between a marker and its events, so none could be written.
        if (f.screen) {
            w.u8(kScreenSize);
            w.u16(static_cast<std::uint16_t>(f.screen->width));
            w.u16(static_cast<std::uint16_t>(f.screen->height));
        }
        if (f.appPaused) w.u8(*f.appPaused ? kAppPaused : kAppResumed);
        for (const qv::InputEvent& e : f.events) {
            w.u8(static_cast<std::uint8_t>(e.type));
            if (isMouse(e.type)) {
                w.u8(static_cast<std::uint8_t>(e.button));
                w.f32(e.position.x);
                w.f32(e.position.y);
            } else if (isTouch(e.type)) {
                w.i64(e.fingerId);
                w.f32(e.position.x);
                w.f32(e.position.y);
            } else {
                w.u16(static_cast<std::uint16_t>(e.key));
            }
        }
        w.u32(f.digest.clock);
        w.u32(f.digest.runner);
        w.u32(f.digest.cable);
        w.u32(f.digest.figures);
        w.u32(f.digest.random);
    }
    // Taken over everything written so far, the magic included, and then appended; parse leaves
    // these last 4 bytes out when it computes its own.
    w.u32(qv::Crc32::of(w.bytes()));
    return w.take();
}

bool ReplayFile::parse(std::string_view bytes, ReplayFile& out, std::string& error) {
    error.clear();
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a replay file (it does not begin with QVREPLAY)";
        return false;
    }
    // The 8 are the format number and the checksum, 4 bytes each. From 16 bytes on, cutting off
    // the checksum below still leaves the magic and the format.
    if (bytes.size() < sizeof kMagic + 8) {
        error = "truncated: the file ends inside its header";
        return false;
    }
    std::string_view body = bytes.substr(0, bytes.size() - 4);
    std::uint32_t stored = 0;
    // Starts a second reader at the end of the body, where the checksum lies; the main reader
    // below is given the body alone and so cannot run into it.
    qv::ByteReader(bytes, error, body.size()).u32(stored, "the checksum");
    qv::ByteReader r(body, error, sizeof kMagic);
    std::uint32_t format = 0;
    r.u32(format, "the format number");
    // An older or newer game's file says so even if its checksum is laid out differently.
    if (format >= 1 && format < kFormat) {
        error = fmt::format("recorded by an older version of the game (replay format {}; this "
                            "game reads {})",
                            format, kFormat);
        return false;
    }
    // What gets here with a mismatch is 0 or a number above kFormat.
    if (format != kFormat) {
        error = fmt::format("replay format {} is not one this game reads (it reads {})", format,
                            kFormat);
        return false;
    }
    std::uint32_t computed = qv::Crc32::of(body);
    if (computed != stored) {
        error = fmt::format("damaged: the checksum is {:08x}, the content gives {:08x} (a changed "
                            "or missing byte)",
                            stored, computed);
        return false;
    }

    ReplayFile f;
    std::uint32_t w = 0, h = 0;
    std::uint8_t start = 0, cleared = 0, clearFlg = 0, viewUp = 0, between = 0;
    // These reads go unchecked up to the r.ok() below, which answers for all of them, so no value
    // may be used before it. The order is that of serialize.
    r.text16(f.gameVersion, kMaxText, "the game version");
    r.u32(w, "the screen size");
    r.u32(h, "the screen size");
    r.i32(f.stageIndex, "the stage index");
    r.u8(start, "the start");
    r.i32(f.stageButton, "the stage button");
    r.i32(f.previousStageIndex, "the previous stage index");
    r.text16(f.view, kMaxText, "the view");
    r.u8(viewUp, "the view");
    r.i32(f.seed, "the random seed");
    r.u64(f.draws, "the random draws");
    r.f64(f.clock.time, "the clock");
    r.f64(f.clock.unscaledTime, "the clock");
    r.f64(f.clock.fixedAccumulator, "the clock");
    r.f32(f.clock.timeScale, "the clock");
    r.f32(f.startFrameDt, "the start frame time");
    r.u8(between, "the start frame time");
    r.f32(f.playClock, "the play clock");
    r.u8(clearFlg, "the stage-clear flag");
    r.u8(cleared, "the clear flag");
    r.f32(f.clearTime, "the clear time");
    if (!r.ok()) return false;
    // Compared while still unsigned: a width of 4,000,000,000 is refused here, where a cast to int
    // first would have made it negative.
    if (w < kMinScreen || h < kMinScreen || w > kMaxScreen || h > kMaxScreen)
        return r.fail(
            fmt::format("screen size {}x{} is outside {}..{}", w, h, kMinScreen, kMaxScreen));
    f.screenWidth = static_cast<int>(w);
    f.screenHeight = static_cast<int>(h);
    auto indexOutside = [](int v) { return v < 0 || v > kMaxStageIndex; };
    if (indexOutside(f.stageIndex))
        return r.fail(fmt::format("stage index {} is outside 0..{}", f.stageIndex, kMaxStageIndex));
    if (indexOutside(f.previousStageIndex))
        return r.fail(fmt::format("previous stage index {} is outside 0..{}", f.previousStageIndex,
                                  kMaxStageIndex));
    if (indexOutside(f.stageButton))
        return r.fail(
            fmt::format("stage number {} is outside 0..{}", f.stageButton, kMaxStageIndex));
    // NextStage must stay the last enumerator, since this bound is what makes the cast below
    // valid.
    if (start > static_cast<std::uint8_t>(Start::NextStage))
        return r.fail(fmt::format("start {} is not 0, 1 or 2", start));
    f.start = static_cast<Start>(start);
    // RETRY presses the button of the stage index plus one, past the ten on screen
    // after enough NEXT STAGEs.
    if (f.start == Start::StageButton && f.stageButton < 1)
        return r.fail(fmt::format("stage number {} is not 1 or more", f.stageButton));
    if (!knownView(f.view))
        return r.fail(
            fmt::format("the view '{}' is not one of the game's views", printable(f.view)));
    if (viewUp > 1) return r.fail(fmt::format("the view's up flag is {} (0 or 1)", viewUp));
    f.viewUp = viewUp == 1;
    if (f.draws > kMaxDraws)
        return r.fail(fmt::format("{} random draws is more than a run starts after ({})", f.draws,
                                  kMaxDraws));
    // The ranges are written as !(inside) rather than as (outside): each comparison with NaN is
    // false, so NaN is refused too. The same form is used for the frame times and distances below.
    if (!clockReading(f.clock.time) || !clockReading(f.clock.unscaledTime) ||
        !(f.clock.fixedAccumulator >= 0 && f.clock.fixedAccumulator < 1) ||
        !(f.clock.timeScale >= 0 && f.clock.timeScale <= 100))
        return r.fail("the clock is out of range");
    if (!(f.startFrameDt >= 0 && f.startFrameDt <= qv::Time::kMaxDelta))
        return r.fail("the start frame time is outside 0..1/3 s");
    // The game controller's clock takes it as it is until play begins.
    if (!(std::fabs(f.playClock) <= kMaxClockSeconds))
        return r.fail("the play clock is not a number within 10^8 s");
    if (between > 1) return r.fail(fmt::format("the between-frames flag is {} (0 or 1)", between));
    f.startBetweenFrames = between == 1;
    if (clearFlg > 1) return r.fail(fmt::format("the stage-clear flag is {} (0 or 1)", clearFlg));
    f.stageClearFlg = clearFlg == 1;
    if (cleared > 1) return r.fail(fmt::format("the clear flag is {} (0 or 1)", cleared));
    f.cleared = cleared == 1;
    // The clear time must be finite even for a run that was not cleared; only a cleared one must
    // also lie above 0 and within kMaxRunSeconds.
    if (!std::isfinite(f.clearTime) ||
        (f.cleared && !(f.clearTime > 0 && f.clearTime <= kMaxRunSeconds)))
        return r.fail(fmt::format("the clear time {} is not a number of seconds a run can take",
                                  f.clearTime));

    std::uint32_t landings = 0, frames = 0;
    if (!r.u32(landings, "the landing count")) return false;
    // Every landing takes 12 bytes: a count the file cannot hold is a lie.
    if (landings > r.left() / 12) return r.fail("truncated: fewer landings than counted");
    // The count was held against the bytes left before this allocates: with 30 bytes left, at most
    // 2 landings pass. A huge count in a short file therefore cannot ask for huge memory.
    f.landings.resize(landings);
    // Landing frames must rise strictly, so 5, 9, 9 fails at the third landing. Whether they lie
    // inside the run is checked after the frames, whose count comes later in the file.
    for (size_t k = 0; k < f.landings.size(); ++k) {
        Landing& l = f.landings[k];
        r.u32(l.frame, "a landing");
        r.i32(l.slot, "a landing");
        r.f32(l.distance, "a landing");
        if (!r.ok()) return false;
        if (l.slot < 0 || l.slot > 5)
            return r.fail(fmt::format("a landing's slot {} is not 0 to 5", l.slot));
        if (!(std::fabs(l.distance) <= kMaxCoordinate))
            return r.fail(fmt::format("landing {}: run distance {} is not a number within {}",
                                      k + 1, l.distance, kMaxCoordinate));
        // One landing a frame at most, in the order of the frames.
        if (k > 0 && l.frame <= f.landings[k - 1].frame)
            return r.fail(
                fmt::format("landing {} is in frame {}, not after the one before", k + 1, l.frame));
    }
    if (!r.u32(frames, "the frame count")) return false;
    if (frames > kMaxFrames)
        return r.fail(
            fmt::format("{} frames is more than a run can have ({})", frames, kMaxFrames));
    // The smallest frame is 10 bytes.
    if (frames > r.left() / 26) return r.fail("truncated: fewer frames than counted");
    // Bounded like the landings: a frame without events takes 26 bytes, 4 for its time, 2 for the
    // event count and 20 for five digests.
    f.frames.resize(frames);
    double runSeconds = 0;
    for (std::uint32_t k = 0; k < frames; ++k) {
        Frame& fr = f.frames[k];
        std::uint16_t n = 0;
        r.f32(fr.dt, "a frame");
        r.u16(n, "a frame");
        if (!r.ok()) return false;
        if (!(fr.dt >= 0 && fr.dt <= qv::Time::kMaxDelta))
            return r.fail(fmt::format("frame {}: frame time {} is outside 0..1/3 s", k + 1, fr.dt));
        // Summed as a double, so that up to a million small float times add up without noticeable
        // loss. The limit is tested at every frame, which stops a file that is too long before the
        // rest is read.
        runSeconds += fr.dt;
        if (runSeconds > kMaxRunSeconds)
            return r.fail(fmt::format("frame {}: the frame times add up to more than {} s", k + 1,
                                      kMaxRunSeconds));
        fr.events.reserve(n);
        for (std::uint16_t i = 0; i < n; ++i)
            if (!readEvent(r, fr, k + 1)) return false;
        // Only the last of the five reads is tested; this relies on the reader staying failed once
        // a read has failed.
        r.u32(fr.digest.clock, "a frame");
        r.u32(fr.digest.runner, "a frame");
        r.u32(fr.digest.cable, "a frame");
        r.u32(fr.digest.figures, "a frame");
        if (!r.u32(fr.digest.random, "a frame")) return false;
    }
    // Frames count from 1, so 0 is refused, and a run without frames can have no landings.
    for (const Landing& l : f.landings)
        if (l.frame < 1 || l.frame > frames)
            return r.fail(fmt::format("a landing is in frame {}, the run has {}", l.frame, frames));
    // Together with the truncation checks this makes the counts account for every byte of the
    // body.
    if (r.left() != 0) return r.fail(fmt::format("{} bytes after the last frame", r.left()));
    // The only write to `out`: after any failure above, the caller's object is as it was.
    out = std::move(f);
    return true;
}
