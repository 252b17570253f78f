#include "engine/core/PreparedTree.h"

#include "engine/core/GameObject.h"

namespace qv {

PreparedTree& PreparedTree::operator=(PreparedTree&& o) noexcept {
    if (this != &o) {
        release();
        name_ = std::move(o.name_);
        objects_ = std::move(o.objects_);
        components_ = std::move(o.components_);
        o.objects_.clear();
        o.components_.clear();
    }
    return *this;
}

PreparedTree::~PreparedTree() {
    release();
}

void PreparedTree::release() {
    components_.clear();
    // The objects hold each other by plain links: undo them before they go.
    for (auto& g : objects_) {
        Transform& t = g->transform();
        t.children_.clear();
        t.parent_ = nullptr;
        t.kept_ = 0;
    }
    objects_.clear();
}

} // namespace qv
