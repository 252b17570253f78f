/*
 * Takes a view between hidden and shown. A request goes through begin, which marks the state as
 * under way and starts the player; update then advances the player, and the call that finishes
 * fixes the final state and runs the matching listeners. Requests settle the state from the scene
 * first, since their early returns depend on it.
 */
#include "engine/ui/UiView.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiGroup.h"

namespace qv {

const std::string& UiView::name() const {
    return viewName.empty() ? gameObject().name() : viewName;
}

void UiView::settle() const {
    // Until first asked, the scene says where the view stands.
    if (settled_) return;
    // The scene is read once; later changes to the active flag made elsewhere leave state_ as it
    // is.
    settled_ = true;
    state_ = gameObject().activeSelf() ? State::Shown : State::Hidden;
}

UiView::State UiView::state() const {
    settle();
    return state_;
}

bool UiView::isShowing() const {
    State s = state();
    return s == State::Showing || s == State::Shown;
}

void UiView::bindPlayer() {
    if (bound_) return;
    bound_ = true;
    GameObject* mover = moving ? moving.get() : &gameObject();
    player_.bind(gameObject(), *mover);
    // A view that starts out shown is fully visible.
    player_.jump(state_ == State::Shown);
}

void UiView::begin(bool show, const UiTransitionStyle& style) {
    // Must come before state_ changes: the first binding puts the player at 1 only for Shown, so a
    // hidden view starts its first show from 0. It also adds the UiGroup used below if there was
    // none.
    bindPlayer();
    state_ = show ? State::Showing : State::Hiding;
    if (UiGroup* group = gameObject().getComponent<UiGroup>()) group->interactable = show;
    if (show) gameObject().setActive(true);
    player_.play(show, style, world().time().frameCount);
}

void UiView::show() {
    settle();
    if (state_ == State::Showing || state_ == State::Shown) return;
    begin(true, showTransition);
}

void UiView::hide() {
    settle();
    if (state_ == State::Hiding || state_ == State::Hidden) return;
    begin(false, hideTransition);
}

void UiView::showNow() {
    settle();
    if (state_ == State::Shown) return;
    begin(true, UiTransitionStyle{UiTransitionKind::None, 0.0f});
}

void UiView::hideNow() {
    settle();
    if (state_ == State::Hidden) return;
    begin(false, UiTransitionStyle{UiTransitionKind::None, 0.0f});
}

void UiView::addCameUpListener(std::function<void()> listener) {
    cameUp_.push_back(std::move(listener));
}

void UiView::addHiddenListener(std::function<void()> listener) {
    hidden_.push_back(std::move(listener));
}

void UiView::update() {
    if (state_ != State::Showing && state_ != State::Hiding) return;
    const Time& t = world().time();
    if (!player_.advance(t.unscaledDeltaTime, t.frameCount)) return;
    // A listener may start the next transition; run the ones there were.
    if (state_ == State::Showing) {
        // Set before the listeners run, so that a hide() called by one of them is not overwritten
        // afterwards.
        state_ = State::Shown;
        auto listeners = cameUp_;
        for (auto& f : listeners)
            if (f) f();
    } else {
        state_ = State::Hidden;
        // Deactivating first lets a listener call show() without having its activation undone.
        gameObject().setActive(false);
        auto listeners = hidden_;
        for (auto& f : listeners)
            if (f) f();
    }
}

} // namespace qv
