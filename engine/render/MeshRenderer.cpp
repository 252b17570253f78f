/*
 * Keeps the detail levels sorted by distance, so a lookup can stop at the first one not yet
 * reached.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

namespace qv {

void MeshRenderer::addLod(float distance, std::shared_ptr<const Mesh> mesh) {
    // An equal distance goes after the existing ones, so meshAt() picks the level added last.
    auto at = std::upper_bound(lods_.begin(), lods_.end(), distance,
                               [](float d, const Lod& l) { return d < l.distance; });
    lods_.insert(at, Lod{distance, std::move(mesh)});
}

const std::shared_ptr<const Mesh>& MeshRenderer::meshAt(float distance) const {
    const std::shared_ptr<const Mesh>* m = &mesh_;
    for (const Lod& l : lods_) {
        if (distance < l.distance) break;
        m = &l.mesh;
    }
    return *m;
}

} // namespace qv
