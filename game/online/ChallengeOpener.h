#pragma once
// Opens a challenge link (--challenge CODE, the page's ?challenge=CODE): once
// the title is up and the player is signed in with the race server, it asks
// for the challenge, fetches the ghost of its run (checked: damaged or of
// another stage is refused) and starts that stage racing it, as the stage's
// button does; the clear view then says who won. A code the server does not
// know, a ghost that is refused, or no server to ask: a short message on the
// title ("Online Notice"), a warning in the log, and the game is as always.
#include "engine/core/Component.h"

#include <string>

namespace qv {
class World;
}

class ChallengeOpener : public qv::Component {
public:
    // How long the title waits for the race server before giving up on the link.
    static constexpr float kWaitSeconds = 15.0f;

    // Adds an opener for `code` (as given: it is checked here) to the world.
    static void open(qv::World& world, const std::string& code);

    std::string code;

    void update() override;

private:
    enum class Step { WaitForTitle, Asking, Fetching, Done };
    void ask();
    void fetch(int run, int stage, const std::string& name);
    void race(const std::string& bytes, int run, int stage, const std::string& name);
    void fail(const std::string& shown, const std::string& logged);

    Step step_ = Step::WaitForTitle;
    float waited_ = 0.0f;
};
