#pragma once
// A template: a named builder that makes a fresh object tree. Instantiating
// (World::instantiate) creates the root, calls the builder on it, then places
// the root; references inside the tree are wired by the builder.
#include <functional>
#include <string>

namespace qv {

class GameObject;

struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;

    explicit operator bool() const { return static_cast<bool>(build); }
};

} // namespace qv
