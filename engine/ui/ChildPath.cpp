/*
 * Walks down the object tree one path segment at a time, comparing names among the direct children
 * at each level.
 */
#include "engine/ui/ChildPath.h"

#include "engine/core/GameObject.h"

namespace qv {

GameObject* findChildByPath(GameObject& root, std::string_view path) {
    if (path.empty()) return nullptr;
    GameObject* at = &root;
    while (true) {
        size_t slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        if (segment.empty()) return nullptr;
        GameObject* next = nullptr;
        for (Transform* c : at->transform().children()) {
            GameObject& g = c->gameObject();
            // Children already marked for destruction are skipped. There is no backtracking: if
            // the first match lacks the next segment, its namesakes are not tried.
            if (!g.destroyRequested() && g.name() == segment) {
                next = &g;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) return at;
        path.remove_prefix(slash + 1);
    }
}

} // namespace qv
