/*
 * Turns a button name into queued mouse events and ticks the world so that they are handled.
 * hold() finds the button's centre and spends one frame on the mouse going down. press() hands
 * that point to release(), so a full press takes two ticks.
 */
#include "UiPress.h"

#include "engine/ui/UiButton.h"
#include "engine/ui/UiSystem.h"

namespace ui_test {

namespace {

void mouse(FlowWorld& f, qv::InputEvent::Type type, qv::Vec2 at) {
    qv::InputEvent e;
    e.type = type;
    e.position = at;
    f.world.input().queueEvent(e);
}

} // namespace

std::optional<qv::Vec2> hold(FlowWorld& f, const std::string& name) {
    qv::UiSystem& ui = f.world.system<qv::UiSystem>();
    qv::UiButton* button = ui.findButton(name);
    if (!button) return std::nullopt;
    qv::Vec2 at = ui.screenRect(button->gameObject()).center();
    mouse(f, qv::InputEvent::Type::MouseMove, at);
    mouse(f, qv::InputEvent::Type::MouseDown, at);
    f.tick();
    return at;
}

void release(FlowWorld& f, qv::Vec2 at) {
    mouse(f, qv::InputEvent::Type::MouseUp, at);
    f.tick();
}

bool press(FlowWorld& f, const std::string& name) {
    auto at = hold(f, name);
    if (!at) return false;
    release(f, *at);
    return true;
}

bool runUntil(FlowWorld& f, const std::string& line, int maxFrames) {
    const int from = static_cast<int>(f.lines.size());
    for (int i = 0; i < maxFrames; ++i) {
        if (f.indexOf(line, from) >= 0) return true;
        f.tick();
    }
    // Looks once more because the last tick may have logged the line; with maxFrames 0 this is the
    // only look.
    return f.indexOf(line, from) >= 0;
}

} // namespace ui_test
