#include "engine/input/Input.h"

#include <algorithm>

namespace qv {

void Input::beginFrame() {
    arrived_.swap(arriving_);
    arriving_.clear();
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    keyDown_.fill(false);
    keyUp_.fill(false);
    // Touches that ended last frame are gone; the rest stand still unless moved.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended ||
                                             t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0, 0);
    }
    while (!queue_.empty()) {
        if (!apply(queue_.front())) break;
        queue_.pop_front();
    }
}

bool Input::apply(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
    case T::MouseMove:
        // The frame a button goes down shows where it went down: a whole quick
        // drag arriving in one frame must not move the press to its end.
        if (mouseDown_[0] || mouseDown_[1] || mouseDown_[2]) return false;
        mousePosition_ = e.position;
        return true;
    case T::MouseDown:
        if (!valid(e.button)) return true;
        if (mouseUp_[e.button]) return false;
        mousePosition_ = e.position;
        mouseHeld_[e.button] = true;
        mouseDown_[e.button] = true;
        return true;
    case T::MouseUp:
        if (!valid(e.button)) return true;
        if (mouseDown_[e.button]) return false;
        mousePosition_ = e.position;
        if (mouseHeld_[e.button]) mouseUp_[e.button] = true;
        mouseHeld_[e.button] = false;
        return true;
    case T::KeyDown:
        if (e.key == Key::Unknown) return true;
        if (keyUp_[idx(e.key)]) return false;
        if (!keyHeld_[idx(e.key)]) keyDown_[idx(e.key)] = true;
        keyHeld_[idx(e.key)] = true;
        return true;
    case T::KeyUp:
        if (e.key == Key::Unknown) return true;
        if (keyDown_[idx(e.key)]) return false;
        if (keyHeld_[idx(e.key)]) keyUp_[idx(e.key)] = true;
        keyHeld_[idx(e.key)] = false;
        return true;
    case T::TouchDown: {
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const Touch& t) { return t.fingerId == e.fingerId; });
        if (it != touches_.end()) {
            if (it->phase == TouchPhase::Ended) return false; // same finger again next frame
            return true;                                      // duplicate down: ignore
        }
        touches_.push_back({e.fingerId, e.position, Vec2(0, 0), TouchPhase::Began});
        return true;
    }
    case T::TouchMove: {
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const Touch& t) { return t.fingerId == e.fingerId; });
        if (it == touches_.end()) return true;
        // Likewise a finger that touched down this frame moves from the next one on.
        if (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Began) return false;
        it->deltaPosition += e.position - it->position;
        it->position = e.position;
        if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        return true;
    }
    case T::TouchUp: {
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const Touch& t) { return t.fingerId == e.fingerId; });
        if (it == touches_.end()) return true;
        if (it->phase == TouchPhase::Began) return false; // began this frame: end it next frame
        it->deltaPosition += e.position - it->position;
        it->position = e.position;
        it->phase = TouchPhase::Ended;
        return true;
    }
    }
    return true;
}

} // namespace qv
