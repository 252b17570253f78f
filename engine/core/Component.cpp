/*
 * Passes a component's requests on to its world, which does the work.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace qv {

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}
World& Component::world() const {
    return owner_->world();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    // Until the component is awoken, or once its destruction is requested, only the flag changes.
    if (!owner_ || !awoken_ || destroyRequested_) return;
    // Checking enabledCalled_ keeps the callbacks paired: on an inactive object, switching on and
    // off again delivers neither.
    if (e && owner_->activeInHierarchy() && !enabledCalled_)
        world().enableNow(*this);
    else if (!e && enabledCalled_)
        world().disableNow(*this);
}

void Component::destroy() {
    world().destroy(*this);
}

void Component::startRoutine(Routine routine) {
    world().startRoutine(*this, std::move(routine));
}

void Component::stopAllRoutines() {
    world().stopRoutines(*this);
}

} // namespace qv
