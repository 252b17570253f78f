/*
 * Runs buttons that have no objects of their own: each call tests this frame's pointers, records a
 * control for drawing and returns whether it was clicked. beginFrame() must come first, as it
 * gathers the pointers, stores the screen height and clears the old controls. What lasts between
 * frames is the pressed control's id and its pointer. covers() and draw() work from the controls
 * recorded so far.
 */
#include "engine/ui/ImmediateGui.h"

#include "engine/input/Input.h"
#include "engine/ui/Painter.h"

#include <cstring>

namespace qv {

namespace {
constexpr long long kMousePointer = -1;
}

uint64_t ImmediateGui::idOf(const Rect& r, std::string_view label) {
    // FNV-1a over the label and the rectangle: the same call every frame gives
    // the same id.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    };
    mix(label.data(), label.size());
    // The exact float bits count, so a button that moves, resizes or changes its label during a
    // press gets a new id and loses that press.
    const float f[4] = {r.x, r.y, r.width, r.height};
    mix(f, sizeof f);
    // Zero is kept free because active_ uses it for "no control pressed".
    return h ? h : 1;
}

void ImmediateGui::beginFrame(const Input& input, uint64_t frame) {
    frame_ = frame;
    screenHeight_ = static_cast<float>(input.screenHeight());
    controls_.clear();
    pointers_.clear();
    // A release is remembered for one frame before active_ is cleared, so that button(), which
    // runs after this, can still match it to its control.
    if (releaseSeen_) {
        active_ = 0;
        releaseSeen_ = false;
    }
    if (input.mouseButtonDown(0) || input.mouseButtonUp(0) || input.mouseButton(0)) {
        pointers_.push_back({kMousePointer, input.mousePosition(), input.mouseButtonDown(0),
                             input.mouseButtonUp(0)});
    }
    for (const Touch& t : input.touches()) {
        pointers_.push_back({t.fingerId, t.position, t.phase == TouchPhase::Began,
                             t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled});
    }
    // The press ends with its pointer's release, whichever control it is over.
    for (const Pointer& p : pointers_)
        if (active_ && p.id == activePointer_ && p.up) releaseSeen_ = true;
}

bool ImmediateGui::button(float x, float y, float width, float height, std::string_view label) {
    Rect r = Rect::fromTopLeft(x, y, width, height, screenHeight_);
    uint64_t id = idOf(r, label);
    bool clicked = false;
    for (const Pointer& p : pointers_) {
        // Where buttons overlap, the one asked for last takes the press, and it is also drawn on
        // top.
        if (p.down && r.contains(p.position)) {
            active_ = id;
            activePointer_ = p.id;
        }
        if (p.up && active_ == id && p.id == activePointer_ && r.contains(p.position))
            clicked = true;
    }
    // Runs after the loop above so that a new press shows at once. Sliding off the button drops
    // the pressed look, and sliding back restores it.
    bool held = false;
    for (const Pointer& p : pointers_)
        if (active_ == id && p.id == activePointer_ && !p.up && r.contains(p.position)) held = true;
    controls_.push_back({r, std::string(label), held});
    return clicked;
}

bool ImmediateGui::covers(Vec2 p) const {
    for (const Control& c : controls_)
        if (c.rect.contains(p)) return true;
    return false;
}

void ImmediateGui::draw(Painter& painter, Font* font) const {
    for (const Control& c : controls_) {
        Color face =
            c.pressed ? Color{0.16f, 0.17f, 0.2f, 0.92f} : Color{0.28f, 0.3f, 0.35f, 0.88f};
        painter.roundedRect(c.rect, 3.0f, Color{0.9f, 0.9f, 0.95f, 0.9f});
        // One pixel smaller on each side, which leaves the lighter rectangle beneath showing as a
        // border.
        Rect inner{c.rect.x + 1, c.rect.y + 1, c.rect.width - 2, c.rect.height - 2};
        painter.roundedRect(inner, 2.0f, face);
        if (font && !c.label.empty()) {
            TextStyle s;
            // The label scales with the button: a height of 20 gives 12 pixel text.
            s.size = c.rect.height * 0.6f;
            s.color = Color{1, 1, 1, 1};
            s.align = TextAlign::Center;
            s.verticalAlign = TextVerticalAlign::Middle;
            painter.text(*font, c.label, c.rect, s);
        }
    }
}

} // namespace qv
