#pragma once
// A scene: a named group of objects, built by a registered builder and loaded
// additively (World::loadSceneAdditive).
#include <string>
#include <utility>

namespace qv {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }

private:
    friend class World;
    std::string name_;
    bool loaded_ = false;
};

} // namespace qv
