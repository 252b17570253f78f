#pragma once
// Presses UI buttons of a flow-test world the way a player does: the mouse
// goes down on the button's centre in one frame and comes up there in the
// next.
#include "game/flow/FlowWorld.h"

#include <optional>
#include <string>

namespace ui_test {

// False (and nothing pressed) when no button of that name can be pressed now.
bool press(FlowWorld& f, const std::string& name);
// Holds the mouse down on the button, for looking at its pressed looks;
// gives where it went down, for release().
std::optional<qv::Vec2> hold(FlowWorld& f, const std::string& name);
void release(FlowWorld& f, qv::Vec2 at);
// Ticks until a log line equal to `line` appears after the lines there are
// now; false after `maxFrames` frames without one.
bool runUntil(FlowWorld& f, const std::string& line, int maxFrames = 600);

} // namespace ui_test
