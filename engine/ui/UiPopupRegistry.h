#pragma once
// The popups of the world by name, so code can fetch "the dialog" without a
// reference to it. A scene registers its popups when it builds them (a popup
// usually starts hidden, so it cannot find itself); a destroyed popup reads
// as not there.
#include "engine/core/Ref.h"
#include "engine/core/WorldSystem.h"

#include <map>
#include <string>

namespace qv {

class UiPopup;
class World;

class UiPopupRegistry final : public WorldSystem {
public:
    explicit UiPopupRegistry(World& world) : world_(&world) {}

    // Under the popup's popupName; a second popup of the same name replaces
    // the first, with a warning.
    void add(UiPopup& popup);
    // The popup registered under `name`, or null.
    UiPopup* find(const std::string& name) const;

private:
    World* world_;
    std::map<std::string, Ref<UiPopup>> popups_;
};

} // namespace qv
