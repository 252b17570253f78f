#pragma once
// Which ghost the next runs race: the own best (the ghost file beside the
// records) or a rival's run fetched from the race server. It lives as long
// as the world, so a chosen rival stays chosen over retries, the title and
// other stages; it is never written to the data folder (a rival's ghost is
// fetched again when wanted).
//
// A world that never fetched a rival has no RaceChoice at all (readers use
// find(), which makes none), and races exactly as before.
#include "engine/core/WorldSystem.h"
#include "game/race/RivalGhost.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv {
class World;
}

class RaceChoice final : public qv::WorldSystem {
public:
    explicit RaceChoice(qv::World&) {}

    // The choice of `world`, if anything was ever chosen there.
    static const RaceChoice* find(const qv::World& world);
    static RaceChoice& of(qv::World& world);

    // Takes the ghost file `bytes`, which must be a ghost of stage template
    // index `stage`, as the rival to race, and races it from now on. false
    // with what is wrong (damaged, another stage's, ...) and nothing changed:
    // the rival chosen before, if any, stays.
    bool chooseRival(std::string_view bytes, int stage, std::string_view name, int runId,
                     std::string challengeCode, std::string& error);
    void forgetRival();

    // The chosen rival (raced or not).
    const RivalGhost* rival() const { return rival_ ? &*rival_ : nullptr; }
    // The rival to race on stage template index `stage`: chosen, of that
    // stage, and the ghost switch on it.
    const RivalGhost* raceOn(int stage) const;

    // The ghost switch: the rival (true) or the own best.
    bool racingRival() const { return racingRival_; }
    void setRacingRival(bool on) { racingRival_ = on; }

    // A name from the server as the game shows it: letters, digits, spaces,
    // '-' and '_' (what the server lets a player choose), at most 16, no
    // spaces at the ends. Anything else is dropped; nothing left: "rival".
    static std::string shownName(std::string_view name);

private:
    std::optional<RivalGhost> rival_;
    bool racingRival_ = true;
};
