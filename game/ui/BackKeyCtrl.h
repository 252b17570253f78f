#pragma once
// The Escape key does what the back button on the screen does: while the
// "Go Title?" dialog is up it answers NO, otherwise it presses the back
// button of the view that is up (in play: the dialog over a paused game; on
// the stage-select and help views: back to the title). Where no such button
// can be pressed, Escape does nothing.
#include "engine/core/Component.h"

#include <string>
#include <vector>

class BackKeyCtrl : public qv::Component {
public:
    // Tried in order; the first button that can be pressed is clicked.
    std::vector<std::string> buttonNames{"No Button", "Back Button"};

    void update() override;
};
