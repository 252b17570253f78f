#pragma once
// Plays an input script into a world: called before every frame, it queues
// the mouse, touch and key events that the script's commands make.
#include "app/InputScript.h"
#include "engine/math/Math.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {
class World;
}

class ScriptPlayer {
public:
    // Centre, in pixels with y up, of the active, interactable UI button whose
    // object has that name (the topmost if several); nothing if there is none.
    using ButtonFinder = std::function<std::optional<qv::Vec2>(const std::string& name)>;

    enum class Status { Running, Finished, Quit, Failed };

    // Gives the screen a new size (a window resized, a phone turned).
    using ScreenSizer = std::function<void(int width, int height)>;

    ScriptPlayer(std::vector<ScriptCommand> commands, qv::World& world, ButtonFinder finder,
                 ScreenSizer sizer = {});
    ~ScriptPlayer();
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    // `now`: unscaled seconds since the run began, at the start of this frame.
    Status beforeFrame(double now);
    const std::string& failure() const { return failure_; }
    // How many log lines are held for wait-log commands.
    size_t keptLogLines() const { return lines_.size(); }

private:
    struct LoggedLine {
        std::string text; // "info: ...", "trace: ..."
        double at = -1;   // when it was seen (start of the next frame)
    };

    qv::Vec2 toPixels(float fx, float fy) const;
    void finish(double now);
    bool waitingForLog(size_t index) const;
    void keepIfNeeded(std::string line);

    std::vector<ScriptCommand> commands_;
    qv::World* world_;
    ButtonFinder finder_;
    ScreenSizer sizer_;
    int sinkId_ = 0;
    std::vector<LoggedLine> lines_;
    bool matchKept_ = false; // lines_ starts with a line the current wait-log waits for
    size_t index_ = 0;
    bool active_ = false;
    double finishedAt_ = 0;
    double startedAt_ = 0;
    qv::Vec2 tapAt_{0, 0};
    std::string failure_;
};
