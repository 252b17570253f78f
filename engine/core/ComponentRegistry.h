#pragma once
// The world's index of its components: one list per queried type, and the
// lists of components that take part in update() and lateUpdate(). It lets
// World::findObjectsOfType<T> read the T it already knows instead of casting
// every component, and the frame loop skip the many components that have no
// per-frame work (cable parts, lines, meshes).
//
// Every list is in creation order. A type's list is made on its first query
// (one pass over all components) and from then on follows creations and
// destructions. Whether a listed component is enabled, and whether its
// object is active, is read when the list is used, so enabling, disabling
// and (de)activating need no bookkeeping and are never stale.
//
// A destroyed component is marked by remove() and stays in the lists,
// skipped by its destroyRequested() flag, until prune() drops it; the world
// prunes before the component's memory goes. So a list can be walked by
// index while components are created (they are appended) or destroyed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace qv {

class Component;

class ComponentRegistry {
public:
    void add(Component& c, bool hasUpdate, bool hasLateUpdate);
    void remove(Component& c);
    // Drops removed components from every list.
    void prune();
    void clear();

    // Every live or not-yet-pruned component that is a T, in creation order.
    // `all` is the world's list of every component, read when T is first asked for.
    template <class T> const std::vector<Component*>& ofType(const std::vector<Component*>& all) {
        static_assert(std::is_base_of_v<Component, T>);
        return listFor(std::type_index(typeid(T)), &isA<T>, all);
    }

    const std::vector<Component*>& updaters() const { return updaters_; }
    const std::vector<Component*>& lateUpdaters() const { return lateUpdaters_; }

    // Appends a line for each list that is out of creation order, holds a
    // component that is not in `all` (the world's list) or not of its type,
    // or still holds a removed one after prune().
    void validate(const std::vector<Component*>& all, std::vector<std::string>& problems) const;

    // Grows whenever a component joins or leaves a list.
    uint64_t version() const { return version_; }

private:
    using Matcher = bool (*)(const Component*);
    struct TypeList {
        std::type_index key;
        Matcher matches;
        std::vector<Component*> members;
    };

    template <class T> static bool isA(const Component* c) {
        return dynamic_cast<const T*>(c) != nullptr;
    }
    const std::vector<Component*>& listFor(std::type_index key, Matcher matches,
                                           const std::vector<Component*>& all);

    // Which of types_ a component's own class belongs to, by that class: one
    // dynamic_cast per queried type and class, not per component (a stage
    // makes thousands of the same few classes), kept as the places of the
    // lists it joins, so that adding a component costs only those. A class
    // is found by the address of its type_info first (a template makes the
    // same few classes over and over), by the type's name only when that
    // class is not in its slot.
    struct Joins {
        size_t checked = 0;        // types_ looked at so far
        std::vector<size_t> lists; // the places in types_ of those it is one of
    };
    const Joins& matchesOf(const Component& c);
    struct ClassMatches {
        const std::type_info* type = nullptr;
        Joins* joins = nullptr;
    };
    static constexpr size_t kClassSlots = 256; // a slot per class, by its address
    ClassMatches classes_[kClassSlots];
    std::unordered_map<std::type_index, Joins> matches_;

    std::vector<std::unique_ptr<TypeList>> types_;
    std::vector<Component*> updaters_;
    std::vector<Component*> lateUpdaters_;
    bool removedPending_ = false;
    uint64_t version_ = 0;
};

} // namespace qv
