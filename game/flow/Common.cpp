/*
 * Runs delayed actions as coroutines and searches an object tree depth first.
 */
#include "game/flow/Common.h"

#include "engine/core/GameObject.h"

qv::Routine Common::DelayMethod(float waitTime, std::function<void()> action) {
    // The action is taken by value because the coroutine outlives the call; a reference could
    // dangle after the wait.
    co_await qv::WaitSeconds{waitTime};
    action();
}

qv::Routine Common::DelayMethod(std::function<void()> action) {
    co_await qv::NextFrame{};
    action();
}

namespace {

qv::GameObject* findIn(qv::Transform& t, const std::string& name, bool includeInactive) {
    qv::GameObject& g = t.gameObject();
    if (g.name() == name) return &g;
    for (qv::Transform* c : t.children()) {
        // An inactive starting object is still matched by name, but its children are then all
        // skipped.
        if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
        if (qv::GameObject* found = findIn(*c, name, includeInactive)) return found;
    }
    return nullptr;
}

} // namespace

qv::GameObject* Common::FindDeep(qv::GameObject& self, const std::string& name,
                                 bool includeInactive) {
    return findIn(self.transform(), name, includeInactive);
}
