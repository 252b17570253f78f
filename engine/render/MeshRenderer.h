#pragma once
// Draws a mesh with a material at its object's transform. The mesh is shared
// (many renderers can show one mesh); counting tools read it through mesh().
//
// Detail levels: addLod(distance, mesh) draws that (simpler) mesh instead
// once the camera is at least `distance` world units from the centre of the
// main mesh's bounding sphere; a null mesh draws nothing from there on. The
// renderer culls by the main mesh's bounds, so a stand-in should fit inside
// them. Renderers that each draw a part of one thing can measure from one
// shared point instead (lodOrigin), so that they change detail together.
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <optional>
#include <vector>

namespace qv {

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<const Mesh> mesh, Material material = {})
        : material(material), mesh_(std::move(mesh)) {}

    Material material;

    const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
    void setMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }

    struct Lod {
        float distance = 0.0f;
        std::shared_ptr<const Mesh> mesh;
    };
    // Kept nearest first.
    void addLod(float distance, std::shared_ptr<const Mesh> mesh);
    const std::vector<Lod>& lods() const { return lods_; }
    // Where detail distances are measured from, in the owner's local space;
    // unset, the centre of the mesh's bounds.
    std::optional<Vec3> lodOrigin;
    // The mesh drawn with the camera this far away (null: nothing).
    const std::shared_ptr<const Mesh>& meshAt(float distance) const;

private:
    std::shared_ptr<const Mesh> mesh_;
    std::vector<Lod> lods_;
};

} // namespace qv
