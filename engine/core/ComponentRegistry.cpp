#include "engine/core/ComponentRegistry.h"

#include "engine/core/Component.h"

#include <algorithm>

namespace qv {

void ComponentRegistry::add(Component& c, bool hasUpdate, bool hasLateUpdate) {
    c.listed_ = true;
    for (auto& t : types_)
        if (t->matches(&c)) t->members.push_back(&c);
    if (hasUpdate) updaters_.push_back(&c);
    if (hasLateUpdate) lateUpdaters_.push_back(&c);
    ++version_;
}

void ComponentRegistry::remove(Component& c) {
    if (!c.listed_) return;
    c.listed_ = false;
    removedPending_ = true;
    ++version_;
}

void ComponentRegistry::prune() {
    if (!removedPending_) return;
    removedPending_ = false;
    auto gone = [](const Component* c) { return !c->listed_; };
    auto drop = [&](std::vector<Component*>& v) {
        v.erase(std::remove_if(v.begin(), v.end(), gone), v.end());
    };
    for (auto& t : types_)
        drop(t->members);
    drop(updaters_);
    drop(lateUpdaters_);
}

void ComponentRegistry::clear() {
    types_.clear();
    updaters_.clear();
    lateUpdaters_.clear();
    removedPending_ = false;
    ++version_;
}

const std::vector<Component*>& ComponentRegistry::listFor(std::type_index key, Matcher matches,
                                                          const std::vector<Component*>& all) {
    for (auto& t : types_)
        if (t->key == key) return t->members;
    auto made = std::make_unique<TypeList>(TypeList{key, matches, {}});
    for (Component* c : all)
        if (c && c->listed_ && matches(c)) made->members.push_back(c);
    types_.push_back(std::move(made));
    return types_.back()->members;
}

} // namespace qv
