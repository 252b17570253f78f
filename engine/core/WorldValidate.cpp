// World::validate(): the walk that checks the world's hand-kept bookkeeping.
// It runs between frames (at the end of a tick, or wherever a test asks), when
// every list is settled: destructions asked for inside the frame are done,
// and the component list has no gaps.
#include "engine/core/World.h"

#include <algorithm>
#include <cstdlib>
#include <fmt/format.h>
#include <typeinfo>
#include <unordered_set>

namespace qv {

namespace {

// One copy serves every World in the process, since tickValidation() keeps it in a function-local
// static. An empty onFailure selects the log-and-abort path in checkAfterTick().
struct TickValidation {
    bool on = false;
    World::ValidateFailure onFailure;
};

TickValidation& tickValidation() {
    static TickValidation v;
    return v;
}

} // namespace

// Copes with a null owner, because validateComponents() describes components before it knows that
// owner_ is set. The type name is whatever the compiler's typeid gives, so it may be mangled.
std::string World::describe(const Component& c) {
    const GameObject* g = c.owner_;
    return fmt::format("component #{} ({}) on '{}'", c.order_, typeid(c).name(),
                       g ? g->name() : std::string("<no object>"));
}

// Replaces both settings together: passing an empty handler drops the earlier one and brings back
// the abort.
void World::validateEveryTick(bool on, ValidateFailure onFailure) {
    tickValidation().on = on;
    tickValidation().onFailure = std::move(onFailure);
}

// Joins all problems of one tick into a single report, so the handler runs once per broken tick
// and not once per problem.
void World::checkAfterTick() {
    if (!tickValidation().on) return;
    std::vector<std::string> problems = validate();
    if (problems.empty()) return;
    std::string report = fmt::format("world bookkeeping broken after frame {}:", time_.frameCount);
    for (const std::string& p : problems)
        report += "\n  " + p;
    // With a handler the function returns and the world carries on, so a fault that stays in place
    // is reported again after the next tick.
    if (tickValidation().onFailure) {
        tickValidation().onFailure(*this, report);
        return;
    }
    log_.error(report);
    std::abort();
}

// Collects every problem and does not stop at the first, since one broken link often shows up from
// several sides.
std::vector<std::string> World::validate() const {
    std::vector<std::string> problems;
    // In builds without validation an empty result means that nothing was checked.
    if constexpr (!kValidates) return problems;
    validateObjects(problems);
    validateComponents(problems);
    for (const auto& r : routines_) {
        if (!r) {
            problems.push_back("an empty routine record");
            continue;
        }
        if (r->dead) continue; // dropped at the next routine step
        // A component belongs to the world when the slot named by its own registryIndex_ points
        // back at it. The size test must come first, so that a bad index is never used to read the
        // list.
        const Component* o = r->owner;
        if (!o || o->registryIndex_ >= components_.size() || components_[o->registryIndex_] != o)
            problems.push_back("a live routine whose owner is not a component of the world");
    }
    for (const SystemEntry& s : systems_)
        s.system->validate(problems);
    return problems;
}

// Checks each object's links in both directions: its slot, its parent and children, its pending
// destruction and the components it holds. Empty slots are allowed here, but their number must
// match deadObjects_.
void World::validateObjects(std::vector<std::string>& problems) const {
    size_t gaps = 0;
    size_t withParent = 0, children = 0; // each child is listed by exactly its parent
    for (size_t i = 0; i < objects_.size(); ++i) {
        const GameObject* g = objects_[i].get();
        if (!g) {
            ++gaps;
            continue;
        }
        const std::string& name = g->name_;
        // The checks below go from an object to its slot through this index without a search, so
        // it has to equal the real place.
        if (g->worldIndex_ != i)
            problems.push_back(fmt::format("object '{}' at place {} of the object list says {}",
                                           name, i, g->worldIndex_));
        if (g->world_ != this)
            problems.push_back(fmt::format("object '{}' belongs to another world", name));
        if (!g->scene_) problems.push_back(fmt::format("object '{}' has no scene", name));
        const Transform* parent = g->transform_.parent_;
        if (parent) {
            const GameObject& p = parent->gameObject();
            if (p.worldIndex_ >= objects_.size() || objects_[p.worldIndex_].get() != &p)
                problems.push_back(fmt::format(
                    "object '{}' has a parent '{}' that is not in the world", name, p.name()));
            if (p.scene_ != g->scene_)
                problems.push_back(fmt::format(
                    "object '{}' is in another scene than its parent '{}'", name, p.name()));
        }
        if (parent) ++withParent;
        children += g->transform_.children_.size();
        for (const Transform* child : g->transform_.children_)
            if (!child || child->parent_ != &g->transform_)
                problems.push_back(
                    fmt::format("object '{}' lists a child that has another parent", name));
        // The pending list is searched only for objects marked destroyed, which keeps the linear
        // find out of the usual case.
        if (g->destroyRequested_ &&
            std::find(pendingDestroyObjects_.begin(), pendingDestroyObjects_.end(), g) ==
                pendingDestroyObjects_.end()) {
            // Asked for with an ancestor: the topmost one is in the list.
            const Transform* t = parent;
            // Climbs until an ancestor is both marked and listed. If A is destroyed with child B
            // and grandchild C, only A is listed: C passes B, which is marked but not listed, and
            // stops at A.
            while (t && !(t->gameObject().destroyRequested_ &&
                          std::find(pendingDestroyObjects_.begin(), pendingDestroyObjects_.end(),
                                    &t->gameObject()) != pendingDestroyObjects_.end()))
                t = t->parent_;
            // Null means the climb passed the root, or there was no parent to begin with.
            if (!t)
                problems.push_back(fmt::format(
                    "object '{}' is marked destroyed but no destruction is pending", name));
        }
        // Checks ownership from the object's side; validateComponents() checks it from the
        // component's side.
        for (const auto& held : g->components_) {
            const Component* c = held.get();
            if (!c) {
                problems.push_back(fmt::format("object '{}' holds an empty component", name));
                continue;
            }
            if (c->owner_ != g)
                problems.push_back(fmt::format("{} is held by object '{}'", describe(*c), name));
            if (c->registryIndex_ >= components_.size() || components_[c->registryIndex_] != c)
                problems.push_back(fmt::format("{} is not at its place {} in the component list",
                                               describe(*c), c->registryIndex_));
        }
    }
    // Catches a child missing from its parent's list, which the loop over the children cannot see.
    // If B and C have parent A but A lists only B, the totals are 2 and 1.
    if (withParent != children)
        problems.push_back(fmt::format("{} objects have a parent, the parents list {} children",
                                       withParent, children));
    if (gaps != deadObjects_)
        problems.push_back(fmt::format("the object list has {} gaps, the count of them says {}",
                                       gaps, deadObjects_));
}

// Checks the component list's order and back links, then each component's life-cycle flags, and
// last the queues against those flags.
void World::validateComponents(std::vector<std::string>& problems) const {
    if (componentsDirty_) problems.push_back("the component list still has gaps between frames");
    // A set makes the lookup for each component cheap; the queue itself would be searched once per
    // component.
    std::unordered_set<const Component*> queued(pendingStart_.begin(), pendingStart_.end());
    uint64_t lastOrder = 0;
    for (size_t i = 0; i < components_.size(); ++i) {
        const Component* c = components_[i];
        if (!c) {
            // With the dirty flag set, the gaps were already reported as one problem above.
            if (!componentsDirty_)
                problems.push_back(fmt::format("place {} of the component list is empty", i));
            continue;
        }
        // Builds the description only when a problem needs it.
        auto who = [c] { return describe(*c); };
        if (c->registryIndex_ != i)
            problems.push_back(fmt::format("{} is at place {} of the component list but says {}",
                                           who(), i, c->registryIndex_));
        // Orders must rise strictly, start above 0 and stay below nextOrder_. Orders 1, 4, 5 pass,
        // as gaps are fine; in 1, 5, 4 the last is reported.
        if (c->order_ <= lastOrder || c->order_ >= nextOrder_)
            problems.push_back(fmt::format("{} is out of creation order", who()));
        lastOrder = c->order_;
        if (!c->listed_) problems.push_back(fmt::format("{} is not in the type lists", who()));
        const GameObject* g = c->owner_;
        if (!g) {
            problems.push_back(fmt::format("{} has no object", who()));
            continue;
        }
        bool held = false;
        for (const auto& h : g->components_)
            held = held || h.get() == c;
        if (!held) problems.push_back(fmt::format("{} is not held by its object", who()));
        if (g->worldIndex_ >= objects_.size() || objects_[g->worldIndex_].get() != g)
            problems.push_back(fmt::format("{} is on an object that is not in the world", who()));

        // The life-cycle flags.
        const bool active = g->activeInHierarchy();
        // Destruction of the component or of its object excuses it from several of the checks
        // below.
        const bool going = c->destroyRequested_ || g->destroyRequested_;
        // Only a component destroyed on its own must be listed; when its object goes too,
        // validateObjects() looks for the pending entry.
        if (c->destroyRequested_ && !g->destroyRequested_ &&
            std::find(pendingDestroyComponents_.begin(), pendingDestroyComponents_.end(), c) ==
                pendingDestroyComponents_.end())
            problems.push_back(
                fmt::format("{} is marked destroyed but no destruction is pending", who()));
        // Pending destruction is no excuse here: onEnable may stand only while the component is
        // awake, enabled and on an active object.
        if (c->enabledCalled_ && !(c->awoken_ && c->enabled_ && active))
            problems.push_back(fmt::format(
                "{} had onEnable but is {}", who(),
                !c->awoken_ ? "not awake" : (!c->enabled_ ? "disabled" : "on an inactive object")));
        // The reverse of the check above, except that a component being destroyed may already be
        // without onEnable.
        if (!c->enabledCalled_ && c->awoken_ && c->enabled_ && active && !going)
            problems.push_back(
                fmt::format("{} is awake, enabled and active but had no onEnable", who()));
        // A component may be unawakened on an active object while constructionDepth_ is above
        // zero.
        if (!c->awoken_ && active && !going && constructionDepth_ == 0)
            problems.push_back(fmt::format("{} is on an active object but never woke", who()));
        if (c->started_ && !c->awoken_ && !going)
            problems.push_back(fmt::format("{} started without waking", who()));
        // Flag and queue must agree both ways. A set flag without an entry reads "says it is in
        // the start queue but is not".
        if (c->startQueued_ != (queued.count(c) != 0))
            problems.push_back(fmt::format("{} says it is {}in the start queue but is {}", who(),
                                           c->startQueued_ ? "" : "not ",
                                           c->startQueued_ ? "not" : "there"));
        if (c->startQueued_ && c->started_)
            problems.push_back(fmt::format("{} is in the start queue after it started", who()));
    }
    // Walks the queue itself, because an entry absent from the component list is never reached by
    // the loop above.
    for (const Component* c : pendingStart_)
        if (!c || c->registryIndex_ >= components_.size() || components_[c->registryIndex_] != c)
            problems.push_back("the start queue holds a component that is not in the world");
    // The reverse of the flag checks: whatever is listed for destruction must also carry the mark.
    for (const Component* c : pendingDestroyComponents_)
        if (!c || !c->destroyRequested_)
            problems.push_back("the destruction list holds a component not marked destroyed");
    for (const GameObject* g : pendingDestroyObjects_)
        if (!g || !g->destroyRequested_)
            problems.push_back("the destruction list holds an object not marked destroyed");
    registry_.validate(components_, problems);
}

} // namespace qv
