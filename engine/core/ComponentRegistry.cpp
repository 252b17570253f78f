/*
 * Keeps per-type component lists that fill on demand and then follow the world's changes. The
 * first query for a type scans the world's list once; later additions go through a per-class cache
 * of positions in types_, so a new component is appended straight to the lists it belongs to.
 * Removal is in two steps: remove() clears listed_, and prune() later erases the entries by
 * reading that flag, so it has to run while those components still exist.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/Component.h"

#include <algorithm>
#include <cstdint>
#include <fmt/format.h>
#include <typeinfo>

namespace qv {

const ComponentRegistry::Joins& ComponentRegistry::matchesOf(const Component& c) {
    const std::type_info* type = &typeid(c);
    // The type_infos lie close together in memory: mix the address well.
    const uint64_t mixed =
        static_cast<uint64_t>(reinterpret_cast<uintptr_t>(type)) * 0x9E3779B97F4A7C15ull;
    // The shift leaves the top 8 bits, 0 to 255. Two classes sharing a slot just replace each
    // other, at the cost of a map lookup.
    ClassMatches& slot = classes_[static_cast<size_t>(mixed >> 56) % kClassSlots];
    if (slot.type != type) {
        // The map's nodes stay where they are, so the address can be kept.
        slot.joins = &matches_[std::type_index(*type)];
        slot.type = type;
    }
    // Catches up with types queried since this class was last seen: with checked at 2 and three
    // types known, only index 2 is tested. Stored indices stay valid because types_ grows at its
    // end until clear() empties both.
    Joins& j = *slot.joins;
    for (; j.checked < types_.size(); ++j.checked)
        if (types_[j.checked]->matches(&c)) j.lists.push_back(j.checked);
    return j;
}

void ComponentRegistry::add(Component& c, bool hasUpdate, bool hasLateUpdate) {
    c.listed_ = true;
    for (size_t i : matchesOf(c).lists)
        types_[i]->members.push_back(&c);
    if (hasUpdate) updaters_.push_back(&c);
    if (hasLateUpdate) lateUpdaters_.push_back(&c);
    ++version_;
}

void ComponentRegistry::remove(Component& c) {
    // A repeated removal changes nothing, not even version_.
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
    // The slots point into nodes of matches_, so they must be reset along with it.
    for (ClassMatches& k : classes_)
        k = ClassMatches{};
    matches_.clear();
    updaters_.clear();
    lateUpdaters_.clear();
    removedPending_ = false;
    ++version_;
}

void ComponentRegistry::validate(const std::vector<Component*>& all,
                                 std::vector<std::string>& problems) const {
    auto check = [&](const std::vector<Component*>& list, const char* what, Matcher matches) {
        // Starting at 0 with a <= test means order_ must be at least 1 and duplicates are reported
        // too: orders 3, 5, 5 flag the second 5.
        uint64_t last = 0;
        for (const Component* c : list) {
            if (!c) {
                problems.push_back(fmt::format("the {} list holds an empty entry", what));
                continue;
            }
            if (!c->listed_) {
                // Until prune() runs, removed entries are expected; they are skipped without
                // affecting the order check.
                if (!removedPending_)
                    problems.push_back(
                        fmt::format("the {} list still holds a removed component", what));
                continue;
            }
            if (c->order_ <= last)
                problems.push_back(fmt::format("the {} list is out of creation order", what));
            last = c->order_;
            if (c->registryIndex_ >= all.size() || all[c->registryIndex_] != c)
                problems.push_back(
                    fmt::format("the {} list holds a component that is not in the world", what));
            if (matches && !matches(c))
                problems.push_back(
                    fmt::format("the {} list holds a component of another type", what));
        }
    };
    for (const auto& t : types_)
        check(t->members, t->key.name(), t->matches);
    check(updaters_, "update()", nullptr);
    check(lateUpdaters_, "lateUpdate()", nullptr);
}

const std::vector<Component*>& ComponentRegistry::listFor(std::type_index key, Matcher matches,
                                                          const std::vector<Component*>& all) {
    for (auto& t : types_)
        if (t->key == key) return t->members;
    // Each TypeList has its own allocation, so a returned reference survives growth of types_,
    // though not clear().
    auto made = std::make_unique<TypeList>(TypeList{key, matches, {}});
    for (Component* c : all)
        if (c && c->listed_ && matches(c)) made->members.push_back(c);
    types_.push_back(std::move(made));
    return types_.back()->members;
}

} // namespace qv
