#pragma once
// The clear view's CHALLENGE: makes a challenge of the player's run on the
// race server (the run just sent when it was a new best, else the player's
// best there) and hands its link on: the phone's share sheet, the clipboard
// on a desktop browser; the Linux build prints it. The line under the button
// says what happened ("Link copied: K7Q2MX"). A clear still on its way to
// the server is waited for a while.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace qv {
class UiButton;
class UiText;
} // namespace qv

class ChallengeButton : public qv::Component {
public:
    // How long a press waits for the clear to reach the world list.
    static constexpr float kWaitSeconds = 20.0f;

    // ---- Set in the scene
    qv::Ref<qv::UiButton> button;
    qv::Ref<qv::UiText> line;

    void start() override;
    void onEnable() override;
    void update() override;

    void press();

private:
    void fromBest();
    void make(int run);
    void say(const std::string& text);
    int stageNumber();

    enum class Step { Idle, WaitingForRun, Asking, Done };
    Step step_ = Step::Idle;
    float waited_ = 0.0f;
    int stage_ = 0;
};
