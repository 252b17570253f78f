#include "engine/core/ComponentRegistry.h"

#include "engine/core/Component.h"

#include <algorithm>
#include <typeinfo>

namespace qv {

const std::vector<char>& ComponentRegistry::matchesOf(const Component& c) {
    std::vector<char>& m = matches_[std::type_index(typeid(c))];
    for (size_t i = m.size(); i < types_.size(); ++i)
        m.push_back(types_[i]->matches(&c) ? 1 : 0);
    return m;
}

void ComponentRegistry::add(Component& c, bool hasUpdate, bool hasLateUpdate) {
    c.listed_ = true;
    const std::vector<char>& m = matchesOf(c);
    for (size_t i = 0; i < types_.size(); ++i)
        if (m[i]) types_[i]->members.push_back(&c);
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
    matches_.clear();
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
