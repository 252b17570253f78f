#pragma once
// Draws a mesh with a material at its object's transform. The mesh is shared
// (many renderers can show one mesh); counting tools read it through mesh().
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace qv {

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<const Mesh> mesh, Material material = {})
        : material(material), mesh_(std::move(mesh)) {}

    Material material;

    const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
    void setMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }

private:
    std::shared_ptr<const Mesh> mesh_;
};

} // namespace qv
