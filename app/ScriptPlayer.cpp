/*
 * Plays a parsed input script by queueing input events, one command at a time, from beforeFrame. A
 * command waits for its delay, starts on one frame and ends on a later one; wait-log, screen and
 * quit are settled in a single call. A log sink set up in the constructor feeds keepIfNeeded,
 * which collects lines for the wait-log whose turn it is. finish moves on to the next command and
 * clears those lines.
 */
#include "app/ScriptPlayer.h"

#include "engine/core/World.h"

#include <fmt/format.h>

using qv::InputEvent;

ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands, qv::World& world,
                           ButtonFinder finder, ScreenSizer sizer)
    : commands_(std::move(commands)), world_(&world), finder_(std::move(finder)),
      sizer_(std::move(sizer)) {
    // The sink holds this, so the player must stay at its address until the destructor removes the
    // sink, and the world must outlive it. The level name is part of the line, so a wait-log can
    // match on it too.
    sinkId_ = world.log().addSink([this](qv::LogLevel level, const std::string& text) {
        keepIfNeeded(fmt::format("{}: {}", qv::Log::levelName(level), text));
    });
}

ScriptPlayer::~ScriptPlayer() {
    world_->log().removeSink(sinkId_);
}

qv::Vec2 ScriptPlayer::toPixels(float fx, float fy) const {
    // Script positions run from the top left; the engine's y grows upward.
    float w = static_cast<float>(world_->input().screenWidth());
    float h = static_cast<float>(world_->input().screenHeight());
    // On a 540x960 screen, (0.5, 0.25) becomes (270, 720). The size is read on each call, so
    // positions follow a screen command.
    return qv::Vec2(fx * w, (1.0f - fy) * h);
}

bool ScriptPlayer::waitingForLog(size_t index) const {
    return index < commands_.size() && commands_[index].kind == ScriptCommand::Kind::WaitLog;
}

void ScriptPlayer::keepIfNeeded(std::string line) {
    // Only a wait-log under way reads lines: from its first match on (what
    // follows may be what the next wait-log waits for).
    if (!waitingForLog(index_)) return;
    if (!matchKept_) {
        if (line.find(commands_[index_].text) == std::string::npos) return;
        matchKept_ = true;
    }
    // The sink has no frame time at hand; -1 marks the line until beforeFrame stamps it.
    lines_.push_back({std::move(line), -1});
}

void ScriptPlayer::finish(double now) {
    finishedAt_ = now;
    active_ = false;
    ++index_;
    // Lines written before a command finished are not the next one's.
    lines_.clear();
    matchKept_ = false;
}

ScriptPlayer::Status ScriptPlayer::beforeFrame(double now) {
    // Lines logged since the last call get this frame's time. Lines already stamped keep theirs.
    for (auto& l : lines_)
        if (l.at < 0) l.at = now;
    qv::Input& in = world_->input();
    auto queue = [&](InputEvent::Type type, qv::Vec2 p) {
        InputEvent e;
        e.type = type;
        e.position = p;
        e.fingerId = 1;
        in.queueEvent(e);
    };

    while (index_ < commands_.size()) {
        const ScriptCommand& c = commands_[index_];
        using K = ScriptCommand::Kind;
        if (!active_) {
            if (c.kind == K::WaitLog) {
                // The first kept line is the first one with the text.
                if (lines_.empty()) return Status::Running;
                // The small margin absorbs rounding in the time: with a line due at 2.0, a now of
                // 1.999995 is enough.
                if (now + 1e-5 < lines_.front().at + c.delay) return Status::Running;
                // Must be taken out before finish, which clears lines_.
                std::vector<LoggedLine> after(std::make_move_iterator(lines_.begin() + 1),
                                              std::make_move_iterator(lines_.end()));
                finish(now);
                // What came after the match counts for a wait-log right behind
                // this one, from that one's first match on.
                for (LoggedLine& l : after) {
                    // The size shows whether keepIfNeeded took the line. If so its first time is
                    // put back, so the next wait-log's delay counts from when the line appeared.
                    size_t kept = lines_.size();
                    keepIfNeeded(std::move(l.text));
                    if (lines_.size() > kept) lines_.back().at = l.at;
                }
                continue;
            }
            if (now + 1e-5 < finishedAt_ + c.delay) return Status::Running;
            startedAt_ = now;
            switch (c.kind) {
            case K::Quit:
                // index_ stays put, so another call would answer Quit again.
                return Status::Quit;
            case K::Screen:
                if (sizer_)
                    sizer_(c.width, c.height);
                else
                    in.setScreenSize(c.width, c.height);
                // Nothing is left for a later frame, so a following command without delay can
                // start in this same call.
                finish(now);
                continue;
            case K::Button: {
                auto centre = finder_ ? finder_(c.text) : std::nullopt;
                if (!centre) {
                    failure_ = fmt::format("line {}: no active, interactable button named {}",
                                           c.line, quotedToken(c.text));
                    return Status::Failed;
                }
                // Kept for the release, which then lands where the press did even if the button
                // has moved.
                tapAt_ = *centre;
                queue(InputEvent::Type::MouseMove, tapAt_);
                queue(InputEvent::Type::MouseDown, tapAt_);
                break;
            }
            case K::Tap:
                tapAt_ = toPixels(c.x0, c.y0);
                queue(InputEvent::Type::MouseMove, tapAt_);
                queue(InputEvent::Type::MouseDown, tapAt_);
                break;
            case K::Key:
                for (const auto& k : c.keys) {
                    InputEvent e;
                    e.type = InputEvent::Type::KeyDown;
                    e.key = qv::keyFromName(k);
                    in.queueEvent(e);
                }
                break;
            case K::Drag:
                queue(InputEvent::Type::MouseMove, toPixels(c.x0, c.y0));
                queue(InputEvent::Type::MouseDown, toPixels(c.x0, c.y0));
                break;
            case K::TouchDrag:
                queue(InputEvent::Type::TouchDown, toPixels(c.x0, c.y0));
                break;
            case K::WaitLog:
                break;
            }
            // The release waits for a later call, so the press and the release fall on different
            // frames.
            active_ = true;
            return Status::Running; // the rest happens on later frames
        }

        // A command under way, on a later frame than its start.
        switch (c.kind) {
        case K::Tap:
        case K::Button:
            queue(InputEvent::Type::MouseUp, tapAt_);
            finish(now);
            return Status::Running;
        case K::Key:
            for (const auto& k : c.keys) {
                InputEvent e;
                e.type = InputEvent::Type::KeyUp;
                e.key = qv::keyFromName(k);
                in.queueEvent(e);
            }
            finish(now);
            return Status::Running;
        case K::Drag:
        case K::TouchDrag: {
            bool touch = c.kind == K::TouchDrag;
            // A drag of zero seconds counts as complete, which avoids dividing by zero. Going from
            // 0.2 to 0.6 in 2 s, the position after 0.5 s is 0.2 + 0.4 * 0.25 = 0.3.
            double t = c.seconds > 0 ? (now - startedAt_) / c.seconds : 1.0;
            if (t + 1e-5 >= 1.0) {
                // The end point is queued exactly, however far the last frame overshot the
                // duration.
                qv::Vec2 end = toPixels(c.x1, c.y1);
                queue(touch ? InputEvent::Type::TouchMove : InputEvent::Type::MouseMove, end);
                queue(touch ? InputEvent::Type::TouchUp : InputEvent::Type::MouseUp, end);
                finish(now);
                return Status::Running;
            }
            float f = static_cast<float>(t);
            queue(touch ? InputEvent::Type::TouchMove : InputEvent::Type::MouseMove,
                  toPixels(c.x0 + (c.x1 - c.x0) * f, c.y0 + (c.y1 - c.y0) * f));
            return Status::Running;
        }
        default:
            finish(now);
            break;
        }
    }
    return Status::Finished;
}
