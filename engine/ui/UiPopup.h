#pragma once
// A popup: a dialog over the views, registered by name (UiPopupRegistry),
// with an ordered row of labelled buttons, an ordered list of label texts
// and one callback per button. It comes and goes with the animated
// transitions of the UiView on its object (one is added if missing); use
// `view().moving` to pop a panel over a backdrop that only fades.
//
//   UiPopup* dialog = UiPopup::find(world, "CheckDialog");
//   dialog->setButtonLabels({"YES", "NO"});
//   dialog->setLabelTexts({"Go Title?"});
//   dialog->setButtonCallbacks({[&] { yes(); }, [&] { no(); }});
//   dialog->show();
//
// Pressing button i runs callback i (the latest list given); the popup does
// not hide itself. With tracing on, show() logs "popup shown <name>" and
// hide() "popup hidden <name>" when they change anything.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace qv {

class GameObject;
class UiButton;
class UiText;
class UiView;
class World;

class UiPopup : public Component {
public:
    struct Button {
        Ref<UiButton> button;
        Ref<UiText> label; // the text that shows the button's label
    };

    std::string popupName;
    std::vector<Button> buttons;     // in order: the first is the confirming one
    std::vector<Ref<UiText>> labels; // the message lines, in order

    // The registered popup of that name, or null.
    static UiPopup* find(World& world, const std::string& name);

    // Entry i goes to button (or label) i; extra entries are ignored, and
    // buttons or labels past the end of the list keep what they had.
    void setButtonLabels(const std::vector<std::string>& texts);
    void setLabelTexts(const std::vector<std::string>& texts);
    void setButtonCallbacks(std::vector<std::function<void()>> callbacks);

    void show();
    void hide();
    // Showing or shown.
    bool isShowing() const;

    // A descendant by a slash-separated path of names (see ChildPath.h).
    GameObject* findChild(const std::string& path) const;

    UiView& view();

private:
    void hookButtons();

    std::vector<std::function<void()>> callbacks_;
    size_t hooked_ = 0; // buttons whose click already reaches callbacks_
};

} // namespace qv
