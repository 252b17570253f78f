#pragma once
// Window-system events to engine input events and application moments.
//
// - Positions become drawable pixels with the origin at the bottom left, y up
//   (on a high-DPI screen one window point is several pixels).
// - Mouse events that SDL synthesised from touches are dropped: a touch
//   arrives once, as a touch.
// - Focus lost, minimised or covered pauses the application; all undone resumes it.
//   The paused state changes at most once a frame: when it flips and flips
//   back within one batch, the first change is told now and the second by
//   begin() of the next batch.
#include "engine/input/Input.h"
#include "engine/platform/PlatformEvent.h"

#include <optional>
#include <vector>

namespace qv {

class EventTranslator {
public:
    struct Output {
        std::vector<InputEvent> input;
        bool quit = false;
        std::optional<bool> paused; // set when the paused state changed
        bool resized = false;
    };

    // Window size in points (what SDL's mouse reports) and in drawable pixels.
    void setWindowSize(int pointsWidth, int pointsHeight, int pixelsWidth, int pixelsHeight);
    int pixelsWidth() const { return pixW_; }
    int pixelsHeight() const { return pixH_; }

    // Starts a frame's batch: tells a paused-state change left over from the last one.
    void begin(Output& out);
    void translate(const PlatformEvent& e, Output& out);

    // Mouse position (window points) to engine pixels.
    Vec2 mouseToPixels(float x, float y) const;
    // Touch position (0..1 of the window) to engine pixels.
    Vec2 touchToPixels(float x, float y) const;

private:
    void tellPause(Output& out);

    int ptW_ = 540, ptH_ = 960, pixW_ = 540, pixH_ = 960;
    bool focused_ = true, minimized_ = false, covered_ = false, paused_ = false;
};

} // namespace qv
