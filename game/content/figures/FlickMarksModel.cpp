/*
 * Builds the set of marks shown for a flick: a line band and a down-pointing arrow in the aim
 * colour, and a cross in the blocked colour. One root carries the FlickMarks component, which is
 * handed the runner and the three mark objects. Nothing here places the marks or gives the band
 * its points; they are only made, wired up and switched off.
 */
#include "game/content/figures/FlickMarksModel.h"

#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/ui/FlickMarks.h"

#include <memory>
#include <vector>

namespace {

qv::Material glow(qv::Color c) {
    qv::Material m;
    m.baseColor = c; // unlit: the colour as it is, in any light
    m.unlit = true;
    m.doubleSided = true;
    return m;
}

// A four-sided spike with its point down, 0.4 tall, the point at the origin.
std::shared_ptr<const qv::Mesh> arrowMesh() {
    const float w = 0.16f, h = 0.4f;
    std::vector<qv::Vec3> p = {{0, 0, 0}, {-w, h, -w}, {w, h, -w}, {w, h, w}, {-w, h, w}};
    // The first four triangles are the sides meeting at the point, the last two close the 0.32
    // square top.
    std::vector<uint32_t> t = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 1, 2, 3, 1, 3, 4};
    return std::make_shared<const qv::Mesh>(qv::Mesh::fromData(p, t).flatShaded());
}

// Two crossed bars in the x-y plane, 1 long (scaled to the distance).
std::shared_ptr<const qv::Mesh> crossMesh() {
    qv::Mesh m;
    const qv::Vec3 bar(1.0f, 0.24f, 0.09f);
    // Turned 45 degrees, a bar reaches 0.5 * 0.707 + 0.12 * 0.707, about 0.44, from the centre, so
    // the cross is about 0.88 wide and high at scale 1.
    m.append(qv::Mesh::box(bar), glm::mat4_cast(qv::math::euler(0, 0, 45.0f)));
    m.append(qv::Mesh::box(bar), glm::mat4_cast(qv::math::euler(0, 0, -45.0f)));
    return std::make_shared<const qv::Mesh>(m);
}

} // namespace

void buildFlickMarks(qv::GameObject& parent, qv::GameObject& runner) {
    qv::GameObject& root = parent.createChild("FlickMarks");
    FlickMarks& marks = root.addComponent<FlickMarks>();
    marks.runner = &runner;

    qv::GameObject& band = root.createChild("AimBand");
    auto& line = band.addComponent<qv::LineRenderer>();
    // Points are read as world positions, so moving the parent or root does not shift the band.
    line.useWorldSpace = true;
    line.width = 0.16f;
    line.color = kFlickAimColor;
    band.setActive(false);
    marks.band = &band;

    qv::GameObject& arrow = root.createChild("AimArrow");
    arrow.addComponent<qv::MeshRenderer>(arrowMesh(), glow(kFlickAimColor));
    arrow.setActive(false);
    marks.arrow = &arrow;

    qv::GameObject& cross = root.createChild("BlockedCross");
    qv::Material m = glow(kFlickBlockedColor);
    m.transparent = true; // it fades out
    cross.addComponent<qv::MeshRenderer>(crossMesh(), m);
    cross.setActive(false);
    marks.cross = &cross;
}
