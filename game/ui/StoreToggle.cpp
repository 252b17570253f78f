/*
 * Keeps a flag, its stored value and its look in step: onEnable loads and draws it, while a click,
 * wired up in start, goes through toggle, which flips, saves and redraws before it calls
 * onChanged.
 */
#include "game/ui/StoreToggle.h"

#include "engine/core/World.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

#include <cmath>

bool StoreToggle::read(qv::KeyValueStore& store, const std::string& key, bool defaultOn) {
    if (!store.hasKey(key)) return defaultOn;
    float v = store.getFloat(key, defaultOn ? 1.0f : 0.0f);
    // NaN compares unequal to zero, so without this test it would read as on even where defaultOn
    // is false.
    return std::isnan(v) ? defaultOn : v != 0.0f;
}

void StoreToggle::start() {
    qv::Ref<StoreToggle> self(this);
    if (qv::UiButton* b = button.get())
        b->addListener([self] {
            if (self) self->toggle();
        });
}

void StoreToggle::onEnable() {
    on_ = read(world().system<qv::KeyValueStore>(), storeKey, defaultOn);
    show();
}

void StoreToggle::toggle() {
    on_ = !on_;
    qv::KeyValueStore& store = world().system<qv::KeyValueStore>();
    store.setFloat(storeKey, on_ ? 1.0f : 0.0f);
    store.save();
    show();
    if (onChanged) onChanged(on_);
}

void StoreToggle::show() {
    if (qv::UiText* t = label.get()) t->text = caption + (on_ ? " ON" : " OFF");
    if (qv::UiImage* img = image.get()) img->color = on_ ? onColor : offColor;
}
