/*
 * Turns one frame's platform events into input events plus quit, pause and resize marks, gathered
 * in a single Output. A batch starts with begin() on a fresh Output; translate() then takes the
 * events one by one and appends input in their order. Focus, minimise and cover events set flags
 * that outlive the batch, and tellPause() weighs them against the state last told. Positions are
 * scaled by the sizes last given to setWindowSize().
 */
#include "engine/platform/EventTranslator.h"

#include <algorithm>

namespace qv {

void EventTranslator::setWindowSize(int pointsWidth, int pointsHeight, int pixelsWidth,
                                    int pixelsHeight) {
    // At least 1 each: mouseToPixels() divides by the point sizes, and a clamp up to pixW_ - 1
    // needs that bound not to fall below 0.
    ptW_ = std::max(1, pointsWidth);
    ptH_ = std::max(1, pointsHeight);
    pixW_ = std::max(1, pixelsWidth);
    pixH_ = std::max(1, pixelsHeight);
}

Vec2 EventTranslator::mouseToPixels(float x, float y) const {
    // In a 540x960 point window of 1080x1920 pixels, (270, 0) becomes (540, 1919); y = 960 comes
    // out at -1 and is clamped to 0.
    float px = x * static_cast<float>(pixW_) / static_cast<float>(ptW_);
    float py = y * static_cast<float>(pixH_) / static_cast<float>(ptH_);
    // Row 0 at the top becomes the highest row, pixH - 1.
    return Vec2(
        std::clamp(px, 0.0f, static_cast<float>(pixW_ - 1)),
        std::clamp(static_cast<float>(pixH_ - 1) - py, 0.0f, static_cast<float>(pixH_ - 1)));
}

Vec2 EventTranslator::touchToPixels(float x, float y) const {
    // SDL spreads 0..1 over the first to the last pixel.
    float px = std::clamp(x, 0.0f, 1.0f) * static_cast<float>(pixW_ - 1);
    float py = std::clamp(y, 0.0f, 1.0f) * static_cast<float>(pixH_ - 1);
    return Vec2(px, static_cast<float>(pixH_ - 1) - py);
}

void EventTranslator::tellPause(Output& out) {
    // One change a frame: a pause and its undoing in one batch (a browser tab
    // that got no frames while it was hidden) are told over two frames, so
    // that the application sees the pause at all.
    if (out.paused) return;
    // Worked out from the flags, not from the event, so a change held back by the return above is
    // still found by the next begin().
    const bool p = !focused_ || minimized_ || covered_;
    if (p != paused_) {
        paused_ = p;
        out.paused = p;
    }
}

void EventTranslator::begin(Output& out) {
    tellPause(out);
}

void EventTranslator::translate(const PlatformEvent& e, Output& out) {
    using P = PlatformEvent::Type;
    using I = InputEvent::Type;
    auto mouseButton = [](int sdlButton) {
        switch (sdlButton) {
        case 1:
            return 0; // left
        case 3:
            return 1; // right
        case 2:
            return 2; // middle
        default:
            return -1;
        }
    };
    auto pauseState = [&] { tellPause(out); };
    InputEvent ie;
    switch (e.type) {
    case P::MouseMotion:
    case P::MouseButtonDown:
    case P::MouseButtonUp: {
        if (e.fromTouch) return;
        ie.position = mouseToPixels(e.x, e.y);
        if (e.type == P::MouseMotion) {
            ie.type = I::MouseMove;
        } else {
            ie.button = mouseButton(e.button);
            // Buttons past the first three have no engine number and are dropped.
            if (ie.button < 0) return;
            ie.type = e.type == P::MouseButtonDown ? I::MouseDown : I::MouseUp;
        }
        out.input.push_back(ie);
        return;
    }
    case P::FingerDown:
    case P::FingerMotion:
    case P::FingerUp:
        ie.type = e.type == P::FingerDown     ? I::TouchDown
                  : e.type == P::FingerMotion ? I::TouchMove
                                              : I::TouchUp;
        ie.position = touchToPixels(e.x, e.y);
        ie.fingerId = e.fingerId;
        out.input.push_back(ie);
        return;
    case P::KeyDown:
    case P::KeyUp:
        // A held key gives one KeyDown, not a stream of them.
        if (e.repeat || e.key == Key::Unknown) return;
        ie.type = e.type == P::KeyDown ? I::KeyDown : I::KeyUp;
        ie.key = e.key;
        out.input.push_back(ie);
        return;
    case P::Quit:
    case P::WindowClose:
        out.quit = true;
        return;
    case P::FocusLost:
        focused_ = false;
        pauseState();
        return;
    case P::FocusGained:
        focused_ = true;
        pauseState();
        return;
    case P::Minimized:
        minimized_ = true;
        pauseState();
        return;
    case P::Restored:
        minimized_ = false;
        pauseState();
        return;
    case P::Covered:
    case P::Uncovered:
        covered_ = e.type == P::Covered;
        pauseState();
        return;
    case P::SizeChanged:
        // The event carries no sizes: the caller must pass the new ones to setWindowSize(), or
        // later mouse positions are scaled by the old ones.
        out.resized = true;
        return;
    }
}

} // namespace qv
