#include "game/services/devtools/PolygonCounter.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

void PolygonCounter::start() {
    nextTime = world().time().time + 1.0;
}

void PolygonCounter::update() {
    ++frameCount;
    if (world().time().time < nextTime) return;
    if (frameCount < minFps) PolygonCount(frameCount);
    frameCount = 0;
    nextTime += 1.0;
}

void PolygonCounter::PolygonCount(int fps) {
    vertices = 0;
    polygons = 0;
    // Every live object active in the hierarchy, roots in creation order and
    // each tree depth first. The engine has one mesh renderer for plain and
    // rigged meshes alike; every one on an object counts. An inactive object's
    // whole tree is inactive, so the walk leaves it out at once (on a slow
    // phone this count comes every second, over thousands of objects).
    auto count = [this](qv::Transform& t, auto& self) -> void {
        qv::GameObject& g = t.gameObject();
        if (!g.activeSelf()) return;
        if (!g.destroyRequested())
            for (const auto& c : g.components()) {
                if (c->destroyRequested()) continue;
                auto* r = dynamic_cast<qv::MeshRenderer*>(c.get());
                if (!r || !r->mesh()) continue;
                vertices += r->mesh()->vertexCount();
                polygons += static_cast<int>(r->mesh()->triangles().size() / 3);
            }
        for (qv::Transform* child : t.children())
            self(*child, self);
    };
    for (qv::GameObject* root : world().rootObjects())
        count(root->transform(), count);
    world().log().infof("Vertices(verts) : {0} , Polygons(Tris) : {1} , FPS : {2} ", vertices,
                        polygons, fps);
}
