#pragma once
// One button of the stage-select view: label, best time, the dark overlay of
// a button that cannot be pressed and the no-data overlay with its caption.
// Until the UI elements exist the button keeps what it would show in plain
// fields, which is also what the tests read.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

#include <optional>
#include <string>

class StageSelectButton : public qv::Component {
public:
    // What the button shows.
    bool interactable = true;
    bool inactiveImageShown = false;
    qv::Color inactiveImageColor{1, 1, 1, 1};
    bool noDataImageShown = false;
    bool inactiveTextShown = false;
    std::string inactiveTextValue;
    std::string labelTextValue;
    std::string timeTextValue;

    // Pressable or greyed out under a black half-transparent overlay.
    void SetButtonActive(bool active);
    // Sets the caption when `text` is given, then shows the no-data
    // overlay and caption exactly when `active` is false.
    void SetButtonActiveDisplay(bool active, const std::optional<std::string>& text);
    void SetLabelText(const std::string& text);
    void SetTimeText(const std::string& text);
};
