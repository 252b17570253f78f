#pragma once
// An endless, fixed ground plane through the object's position, facing the
// object's up axis. It belongs on an object without a Rigidbody; its layer
// decides which bodies it meets (leave light, many-bodied things such as
// cables out of its mask: an endless plane overlaps every body's bounds).
#include "engine/physics/Collider.h"

namespace qv {

class PlaneCollider : public Collider {};

} // namespace qv
