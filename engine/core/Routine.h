#pragma once
// Waiting routines: C++20 coroutines owned by a component.
//
//   Routine blink() {
//       co_await WaitSeconds{0.5f};   // scaled game time; stands still at time scale 0
//       co_await NextFrame{};         // the next frame's routine step
//   }
//   startRoutine(blink());            // on a Component: runs now up to the first wait
//
// A routine dies with its component (and when the component's object is
// deactivated); its frame is destroyed without resuming it.
#include "engine/core/Coro.h"

#include <exception>
#include <utility>

namespace qv {

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, Seconds, Frame };
    Kind kind = Kind::None;
    float seconds = 0.0f;
};

struct WaitSeconds {
    float seconds;
};
struct NextFrame {};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        auto await_transform(WaitSeconds w) {
            wait = {RoutineWait::Kind::Seconds, w.seconds};
            return coro::suspend_always{};
        }
        auto await_transform(NextFrame) {
            wait = {RoutineWait::Kind::Frame, 0.0f};
            return coro::suspend_always{};
        }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    // Runs up to the next wait (or the end) and tells what it now waits for.
    RoutineWait resume() {
        if (done()) return {};
        handle_.promise().wait = {};
        handle_.resume();
        return handle_.done() ? RoutineWait{} : handle_.promise().wait;
    }

private:
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

} // namespace qv
