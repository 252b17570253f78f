#pragma once
// Bullet's ball joint without the work its solver no longer reads: before
// every pass the solver has each joint build the Jacobians of Bullet's old
// joint solver, which the rows it solves never use (a tenth of a cable's
// pass). Used inside engine/physics only.
#include <btBulletDynamicsCommon.h>

namespace qv {

class BallJointConstraint : public btPoint2PointConstraint {
public:
    using btPoint2PointConstraint::btPoint2PointConstraint;
    void buildJacobian() override { m_appliedImpulse = 0; }
};

} // namespace qv
