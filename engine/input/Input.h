#pragma once
// Input state of the current frame. A platform backend queues raw events
// (queueEvent) as they arrive; at the start of every frame the world turns
// them into this frame's state, with edges ("went down this frame").
//
// Positions are pixels with the origin at the bottom left and y growing
// upward. A press and its release never land in the same frame: a release of
// something that went down this frame is held over to the next frame, and so
// are moves of a pointer that went down this frame, so the press frame shows
// where the press happened.
#include "engine/input/Key.h"
#include "engine/math/Math.h"

#include <array>
#include <deque>
#include <vector>

namespace qv {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    long long fingerId = 0;
    Vec2 position{0, 0};
    Vec2 deltaPosition{0, 0};
    TouchPhase phase = TouchPhase::Began;
};

struct InputEvent {
    enum class Type {
        MouseMove,
        MouseDown,
        MouseUp,
        TouchDown,
        TouchMove,
        TouchUp,
        KeyDown,
        KeyUp
    };
    Type type = Type::MouseMove;
    Vec2 position{0, 0}; // pixels, y up (mouse and touch)
    int button = 0;      // 0 left, 1 right, 2 middle
    long long fingerId = 0;
    Key key = Key::Unknown;
};

class Input {
public:
    static constexpr int kMouseButtons = 3;

    // Backend side.
    void queueEvent(const InputEvent& e) {
        queue_.push_back(e);
        arriving_.push_back(e);
    }
    void setScreenSize(int width, int height) {
        screenWidth_ = width;
        screenHeight_ = height;
    }
    // Frame step 1: applies queued events to this frame's state.
    void beginFrame();

    // The events that arrived for this frame (queued since the previous frame
    // began), in arrival order, whether or not they were held over. Queuing
    // exactly these before the same frame makes the same input state.
    const std::vector<InputEvent>& frameEvents() const { return arrived_; }

    // Game side.
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

    Vec2 mousePosition() const { return mousePosition_; }
    bool mouseButton(int b) const { return valid(b) && mouseHeld_[b]; }
    bool mouseButtonDown(int b) const { return valid(b) && mouseDown_[b]; }
    bool mouseButtonUp(int b) const { return valid(b) && mouseUp_[b]; }

    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int i) const { return touches_.at(static_cast<size_t>(i)); }
    const std::vector<Touch>& touches() const { return touches_; }

    bool key(Key k) const { return keyHeld_[idx(k)]; }
    bool keyDown(Key k) const { return keyDown_[idx(k)]; }
    bool keyUp(Key k) const { return keyUp_[idx(k)]; }

private:
    static bool valid(int b) { return b >= 0 && b < kMouseButtons; }
    static size_t idx(Key k) { return static_cast<size_t>(k); }
    // Applies one event; false when it must wait for the next frame.
    bool apply(const InputEvent& e);

    std::deque<InputEvent> queue_;
    std::vector<InputEvent> arriving_, arrived_;
    int screenWidth_ = 540, screenHeight_ = 960;

    Vec2 mousePosition_{0, 0};
    std::array<bool, kMouseButtons> mouseHeld_{}, mouseDown_{}, mouseUp_{};
    std::vector<Touch> touches_;
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
    std::array<bool, kKeys> keyHeld_{}, keyDown_{}, keyUp_{};
};

} // namespace qv
