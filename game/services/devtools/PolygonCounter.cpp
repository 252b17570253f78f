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
    // rigged meshes alike; every one on an object counts.
    for (qv::GameObject* root : world().rootObjects()) {
        root->transform().visit([this](qv::Transform& t) {
            qv::GameObject& g = t.gameObject();
            if (g.destroyRequested() || !g.activeInHierarchy()) return;
            for (qv::MeshRenderer* r : g.getComponents<qv::MeshRenderer>()) {
                if (!r->mesh()) continue;
                vertices += r->mesh()->vertexCount();
                polygons += static_cast<int>(r->mesh()->triangles().size() / 3);
            }
        });
    }
    world().log().infof("Vertices(verts) : {0} , Polygons(Tris) : {1} , FPS : {2} ", vertices,
                        polygons, fps);
}
