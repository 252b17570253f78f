/*
 * Holds at most one decoded rival ghost with a switch for racing it: chooseRival fills both, and
 * raceOn hands out a pointer into that ghost, which forgetRival ends.
 */
#include "game/race/RaceChoice.h"

#include "engine/core/World.h"
#include "game/race/GhostFile.h"

const RaceChoice* RaceChoice::find(const qv::World& world) {
    return world.findSystem<RaceChoice>();
}

RaceChoice& RaceChoice::of(qv::World& world) {
    return world.system<RaceChoice>();
}

bool RaceChoice::chooseRival(std::string_view bytes, int stage, std::string_view name, int runId,
                             std::string challengeCode, std::string& error) {
    // Decoded into a local first, so a failed decode returns before rival_ or the switch is
    // touched.
    RivalGhost rival;
    if (!GhostFile::decode(bytes, stage, rival.run, error)) return false;
    rival.name = shownName(name);
    rival.runId = runId;
    rival.challengeCode = std::move(challengeCode);
    rival_ = std::move(rival);
    racingRival_ = true;
    return true;
}

void RaceChoice::forgetRival() {
    rival_.reset();
    racingRival_ = true;
}

const RivalGhost* RaceChoice::raceOn(int stage) const {
    return rival_ && racingRival_ && rival_->run.stage == stage ? &*rival_ : nullptr;
}

std::string RaceChoice::shownName(std::string_view name) {
    constexpr size_t kLongest = 16;
    std::string out;
    for (char c : name) {
        bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == ' ' || c == '-' || c == '_';
        if (!kept) continue;
        if (c == ' ' && out.empty()) continue;
        out += c;
        if (out.size() == kLongest) break;
    }
    // The cut at 16 can fall right after a space, so trimming comes last: "abcdefghijklmno pq" is
    // cut after the space and ends as its 15 letters.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out.empty() ? std::string("rival") : out;
}
