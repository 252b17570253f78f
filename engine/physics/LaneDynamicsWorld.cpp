#include "engine/physics/LaneDynamicsWorld.h"

namespace qv {

void LaneDynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    // Damping only: the solver integrates the speeds, and the pass's end
    // poses are computed afresh after it.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (!body->isStaticOrKinematicObject()) body->applyDamping(timeStep);
    }
}

} // namespace qv
