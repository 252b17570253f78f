#pragma once
// A piece of behaviour on a scene object. Override only the moments you need;
// the world calls them in this order (see World.h for the frame):
//
//   awake()              once, when created (after a template's builder finished)
//   onEnable()           whenever it becomes enabled on an active object
//   start()              once, before its first frame
//   update()             every frame, while enabled on an active object
//   lateUpdate()         every frame, after all updates, routines and tweens
//   onDisable()          whenever it stops being enabled-and-active
//   onDestroy()          once, when its destruction takes effect
//   onApplicationPause() when the application is paused (true) or resumed (false)
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace qv {

class GameObject;
class Transform;
class World;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const;

    // Deferred: the component goes at the end of the frame.
    void destroy();

    // Runs the routine now up to its first wait; it then resumes in the
    // routine step of later frames. It dies with this component.
    void startRoutine(Routine routine);
    void stopAllRoutines();

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool /*paused*/) {}

private:
    friend class World;
    friend class GameObject;
    friend class ComponentRegistry;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // onEnable delivered and not yet matched by onDisable
    bool startQueued_ = false;
    uint64_t order_ = 0;       // creation order, for the frame steps
    size_t registryIndex_ = 0; // place in the world's component list
    bool listed_ = false;      // in the world's ComponentRegistry
};

// Whether T has per-frame work of its own: the frame loop calls update() and
// lateUpdate() only on components whose class overrides them.
template <class T>
inline constexpr bool overridesUpdate =
    !std::is_same_v<decltype(&T::update), void (Component::*)()>;
template <class T>
inline constexpr bool overridesLateUpdate =
    !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;

} // namespace qv
