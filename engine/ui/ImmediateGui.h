#pragma once
// The engine's immediate-mode on-screen GUI: a component asks for a control
// every frame, from its update(), and gets back what happened to it. Controls
// are placed in screen pixels from the top left (the way tools think of the
// screen) and drawn above the rest of the UI in the same pass.
//
//     if (gui.button(10, 10, 40, 20, "Shot")) takeShot();
#include "engine/math/Math.h"
#include "engine/ui/Rect.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class Font;
class Input;
class Painter;

class ImmediateGui {
public:
    // True in the frame a press that began on the button is released on it
    // (mouse or touch). Draws the button this frame.
    bool button(float x, float y, float width, float height, std::string_view label);

    // Called by the UI system.
    void beginFrame(const Input& input, uint64_t frame);
    uint64_t frame() const { return frame_; }
    // Whether a control drawn this frame covers the point (pixels, y up):
    // presses there belong to the immediate-mode GUI, not to the UI below.
    bool covers(Vec2 p) const;
    void draw(Painter& painter, Font* font) const;

private:
    struct Pointer {
        long long id;
        Vec2 position;
        bool down, up;
    };
    struct Control {
        Rect rect;
        std::string label;
        bool pressed;
    };
    static uint64_t idOf(const Rect& r, std::string_view label);

    uint64_t frame_ = 0;
    float screenHeight_ = 0;
    std::vector<Pointer> pointers_;
    std::vector<Control> controls_;
    uint64_t active_ = 0; // the control a pointer went down on
    long long activePointer_ = 0;
    bool releaseSeen_ = false;
};

} // namespace qv
