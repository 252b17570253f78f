#pragma once
// The stage-select view's ghost switch. Until a rival's run has been chosen
// (RaceChoice: the world list's RACE or a challenge link) it is the on/off
// setting it always was: "GHOST ON" / "GHOST OFF", kept in the store under
// GhostCtrl::kSettingKey. With a rival chosen each press goes round three:
// the rival's run ("GHOST Night Owl"), the own best ("GHOST MINE") and off.
// Which of the two ghosts is raced lasts as long as the rival does (this
// sitting); on or off is kept in the store as before.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace qv {
class UiButton;
class UiImage;
class UiText;
} // namespace qv

class GhostSwitch : public qv::Component {
public:
    // ---- Set in the scene
    qv::Color onColor{1, 1, 1, 1};
    qv::Color offColor{0.5f, 0.5f, 0.5f, 1};
    qv::Color rivalColor{1, 1, 1, 1};
    qv::Ref<qv::UiButton> button;
    qv::Ref<qv::UiText> label;
    qv::Ref<qv::UiImage> image;

    // One press: the next of the states above.
    void press();

    void start() override;
    void onEnable() override;

private:
    void show();
};
