#pragma once
// A template's object tree built ahead of need (World::prepare), outside the
// world: none of it is listed, findable, woken or simulated until
// World::instantiate takes it in, which then costs only the listing and the
// waking. Destroying a tree that was never taken in frees it; nothing else
// knew of it.
#include <memory>
#include <string>
#include <vector>

namespace qv {

class Component;
class GameObject;

class PreparedTree {
public:
    PreparedTree() = default;
    PreparedTree(PreparedTree&&) noexcept = default;
    PreparedTree& operator=(PreparedTree&& o) noexcept;
    PreparedTree(const PreparedTree&) = delete;
    PreparedTree& operator=(const PreparedTree&) = delete;
    ~PreparedTree();

    // False once taken in (or for a tree never built).
    bool ready() const { return !objects_.empty(); }

private:
    friend class World;
    struct Made {
        Component* component;
        bool hasUpdate;
        bool hasLateUpdate;
    };
    void release();

    std::string name_;
    std::vector<std::shared_ptr<GameObject>> objects_; // in creation order, the root first
    std::vector<Made> components_;                     // in creation order
};

} // namespace qv
