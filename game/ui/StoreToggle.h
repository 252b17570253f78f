#pragma once
// An on/off setting on a button, kept in the store under a key of its own
// (1 on, 0 off) beside the records. Each click flips it, saves the store and
// tells onChanged; the label reads "<caption> ON" or "<caption> OFF" and the
// button's image takes the on or off colour. Whenever the toggle comes into
// view it shows what the store holds; a key not in the store yet, or a value
// that is not a number, reads as defaultOn.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

#include <functional>
#include <string>

namespace qv {
class KeyValueStore;
class UiButton;
class UiImage;
class UiText;
} // namespace qv

class StoreToggle : public qv::Component {
public:
    // ---- Set in the scene
    std::string storeKey;
    std::string caption;
    bool defaultOn = true;
    qv::Color onColor{1, 1, 1, 1};
    qv::Color offColor{0.5f, 0.5f, 0.5f, 1};
    qv::Ref<qv::UiButton> button;
    qv::Ref<qv::UiText> label;
    qv::Ref<qv::UiImage> image;
    std::function<void(bool)> onChanged;

    static bool read(qv::KeyValueStore& store, const std::string& key, bool defaultOn);

    void toggle();

    void start() override;
    void onEnable() override;

private:
    void show();

    bool on_ = true;
};
