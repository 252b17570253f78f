#pragma once
// A scene object: a name, an active flag, one Transform and its components.
// Created through World::createObject or by instantiating a Template; owned by
// the world; destroyed (with its whole subtree) at the end of the frame in
// which destroy() was asked for.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace qv {

class Scene;
class World;

class GameObject : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    World& world() const { return *world_; }
    Scene* scene() const { return scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    // Deferred: the object and its descendants go at the end of the frame.
    void destroy();

    // A new child object at the parent's origin.
    GameObject& createChild(std::string name);

    template <class T, class... Args> T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c), overridesUpdate<T>, overridesLateUpdate<T>);
        return ref;
    }

    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (!c->destroyRequested())
                if (T* t = as<T>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyRequested())
                if (T* t = as<T>(c.get())) out.push_back(t);
        return out;
    }
    // Depth-first over this object and its descendants (inactive ones only if asked).
    template <class T> T* getComponentInChildren(bool includeInactive = false) {
        T* found = nullptr;
        findInChildren(transform_, includeInactive, [&](GameObject& g) {
            if (!found) found = g.getComponent<T>();
            return found != nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        findInChildren(transform_, includeInactive, [&](GameObject& g) {
            for (T* t : g.getComponents<T>())
                out.push_back(t);
            return false;
        });
        return out;
    }
    template <class T> T* getComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject().getComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Transform;
    friend class Component;

    // A class nothing derives from is matched by its type alone, which is
    // much cheaper than a cast that fails (most components asked on the way
    // are of another class).
    template <class T> static T* as(Component* c) {
        if constexpr (std::is_final_v<T>)
            return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }

    void attach(std::shared_ptr<Component> c, bool hasUpdate, bool hasLateUpdate);
    // Tells components whose effective active state changed (after setActive or reparenting).
    void activeChanged(bool wasActiveInHierarchy);
    void adoptSceneOf(const GameObject& other);

    template <class F> static bool findInChildren(Transform& t, bool includeInactive, F&& f) {
        GameObject& g = t.gameObject();
        if (!includeInactive && !g.activeInHierarchy()) return false;
        if (f(g)) return true;
        for (Transform* c : t.children())
            if (findInChildren(*c, includeInactive, f)) return true;
        return false;
    }

    World* world_;
    Scene* scene_ = nullptr;
    std::string name_;
    bool active_ = true;
    Transform transform_;
    std::vector<std::shared_ptr<Component>> components_;
    size_t worldIndex_ = 0; // place in the world's object list
};

} // namespace qv
