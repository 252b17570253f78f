#pragma once
// The broadphase of a simulation lane whose bodies collide with nothing
// (cable links held only by their joints): it keeps each body's box for
// Bullet's sake and never reports a pair, so no tree is kept up to date and
// nothing reaches the narrow phase. Used inside engine/physics only.
#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

namespace qv {

class NoPairsBroadphase : public btBroadphaseInterface {
public:
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                   int shapeType, void* userPtr, int collisionFilterGroup,
                                   int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3&, const btVector3&, btBroadphaseRayCallback&, const btVector3&,
                 const btVector3&) override {}
    void aabbTest(const btVector3&, const btVector3&, btBroadphaseAabbCallback&) override {}
    void calculateOverlappingPairs(btDispatcher*) override {}
    btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

private:
    btNullPairCache pairs_;
    std::vector<std::unique_ptr<btBroadphaseProxy>> proxies_; // m_uniqueId: place here
};

} // namespace qv
