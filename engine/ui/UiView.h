#pragma once
// A named screen of the UI: the root object of one view (under a UiCanvas,
// with a UiRect), shown and hidden with a short animated transition.
//
//   show()  activates the root and plays the show transition; when it has
//           finished the view "has come up" and its came-up listeners run
//   hide()  plays the hide transition, then deactivates the root and runs
//           its hidden listeners
//
// While a view is going away presses pass through it (its UiGroup turns them
// away), so a button cannot be pressed twice on the way out. Transitions run
// on unscaled time: a paused game's screens still move. A view whose root is
// active when it is first asked counts as shown, an inactive one as hidden.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiTransitionPlayer.h"
#include "engine/ui/UiTransitionStyle.h"

#include <functional>
#include <string>
#include <vector>

namespace qv {

class GameObject;

class UiView : public Component {
public:
    enum class State { Hidden, Showing, Shown, Hiding };

    // The view's name; the object's name when empty.
    std::string viewName;
    UiTransitionStyle showTransition{UiTransitionKind::Fade, 0.25f};
    UiTransitionStyle hideTransition{UiTransitionKind::Fade, 0.2f};
    // The part that slides or pops (a dialog's panel over its still backdrop);
    // the view's own object when empty. The fade is always on the view's object.
    Ref<GameObject> moving;

    const std::string& name() const;

    void show();
    void hide();
    // The same without animation; listeners still run, on the next frame.
    void showNow();
    void hideNow();

    State state() const;
    // Fully shown: the show transition has finished.
    bool isUp() const { return state() == State::Shown; }
    // Showing or shown.
    bool isShowing() const;

    void addCameUpListener(std::function<void()> listener);
    void addHiddenListener(std::function<void()> listener);

    void update() override;

private:
    void settle() const;
    void bindPlayer();
    void begin(bool show, const UiTransitionStyle& style);

    mutable bool settled_ = false;
    mutable State state_ = State::Hidden;
    bool bound_ = false;
    UiTransitionPlayer player_;
    std::vector<std::function<void()>> cameUp_;
    std::vector<std::function<void()>> hidden_;
};

} // namespace qv
