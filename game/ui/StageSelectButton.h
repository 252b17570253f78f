#pragma once
// One button of the stage-select view: the pressable part, the stage label,
// the best time, a dark overlay while the button cannot be pressed, a
// no-data overlay with its caption, the best medal won beside the time, an
// optional stage picture, and while the button cannot be pressed a padlock
// with what opens it ("Clear stage 2"; not on a button without a stage). The
// elements are the button template's children; a missing one is skipped.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Image.h"
#include "game/flow/StageMedal.h"

#include <memory>
#include <optional>
#include <string>

namespace qv {
class UiButton;
class UiImage;
class UiText;
} // namespace qv

class StageSelectButton : public qv::Component {
public:
    qv::Ref<qv::UiButton> button;
    qv::Ref<qv::UiText> labelText;
    qv::Ref<qv::UiText> timeText;
    qv::Ref<qv::UiImage> inactiveImage;
    qv::Ref<qv::UiImage> noDataImage;
    qv::Ref<qv::UiText> inactiveText;
    qv::Ref<qv::UiImage> stageIcon;
    qv::Ref<qv::UiText> medalText;  // beside the best time, in the medal's colour
    qv::Ref<qv::UiImage> lockImage; // the padlock of a button that cannot be pressed
    qv::Ref<qv::UiText> lockText;   // what opens it, under the padlock's stage label

    // Pressable, or greyed out under a black half-transparent overlay.
    void SetButtonActive(bool active);
    // Sets the caption when `text` is given, then shows the no-data overlay
    // and its caption exactly when `active` is false.
    void SetButtonActiveDisplay(bool active, const std::optional<std::string>& text);
    void SetLabelText(const std::string& text);
    void SetTimeText(const std::string& text);
    // The best medal won ("GOLD 41.00"), beside the time; none: the time alone.
    void SetMedal(StageMedal::Medal medal, const std::string& text);
    // Shows the picture exactly when `active`; the sprite is stored either way.
    void SetStageIcon(bool active, std::shared_ptr<const qv::Image> icon);
    // What opens the button while it cannot be pressed ("Clear stage 2").
    void SetLockText(const std::string& text);

private:
    // The padlock shows while the button cannot be pressed; what opens it
    // only while no no-data overlay says there is nothing to open.
    void showLock();
};
