#pragma once
// The simulation of a lane: bodies linked by joints that collide with
// nothing, so a pass skips what only collision needs (the bodies' boxes, the
// pair search, the poses predicted for fast movers and the contacts made
// from them). The numbers are those of a plain Bullet world. Used inside
// engine/physics only.
#include <btBulletDynamicsCommon.h>

namespace qv {

class LaneDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void updateAabbs() override {}
    void computeOverlappingPairs() override {}

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void createPredictiveContacts(btScalar) override {}
};

} // namespace qv
