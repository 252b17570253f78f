/*
 * Owns the proxies Bullet asks for and stores their boxes, without ever searching for pairs. A
 * proxy's m_uniqueId is its index in proxies_, which lets destroyProxy find it without a search,
 * so the two must change together.
 */
#include "engine/physics/NoPairsBroadphase.h"

namespace qv {

btBroadphaseProxy* NoPairsBroadphase::createProxy(const btVector3& aabbMin,
                                                  const btVector3& aabbMax, int, void* userPtr,
                                                  int collisionFilterGroup, int collisionFilterMask,
                                                  btDispatcher*) {
    auto proxy = std::make_unique<btBroadphaseProxy>(aabbMin, aabbMax, userPtr,
                                                     collisionFilterGroup, collisionFilterMask);
    proxy->m_uniqueId = static_cast<int>(proxies_.size());
    proxies_.push_back(std::move(proxy));
    return proxies_.back().get();
}

void NoPairsBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher*) {
    auto i = static_cast<size_t>(proxy->m_uniqueId);
    // An id out of range or a slot holding another proxy means this one is not ours, so nothing is
    // removed.
    if (i >= proxies_.size() || proxies_[i].get() != proxy) return;
    // The last proxy fills the gap and takes over its index: with three proxies, destroying 0
    // moves proxy 2 to slot 0 and sets its id to 0.
    if (i + 1 != proxies_.size()) {
        proxies_[i] = std::move(proxies_.back());
        proxies_[i]->m_uniqueId = static_cast<int>(i);
    }
    proxies_.pop_back();
}

void NoPairsBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                                const btVector3& aabbMax, btDispatcher*) {
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
}

void NoPairsBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin,
                                btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void NoPairsBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin.setValue(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    aabbMax.setValue(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
}

} // namespace qv
