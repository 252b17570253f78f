#include "game/services/devtools/PolygonCounter.h"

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
    // The mesh renderers of every live object active in the hierarchy (the
    // engine has one mesh renderer for plain and rigged meshes alike; every
    // one on an object counts), from the world's list of them: on a slow
    // phone this count comes every second, and a walk of every object of a
    // stage took a frame's time.
    for (qv::MeshRenderer* r : world().findObjectsOfType<qv::MeshRenderer>()) {
        if (!r->mesh()) continue;
        vertices += r->mesh()->vertexCount();
        polygons += static_cast<int>(r->mesh()->triangles().size() / 3);
    }
    world().log().infof("Vertices(verts) : {0} , Polygons(Tris) : {1} , FPS : {2} ", vertices,
                        polygons, fps);
}
