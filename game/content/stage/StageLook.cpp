#include "game/content/stage/StageLook.h"

namespace {

// The direction of sunlight from `elevation` degrees above the horizon, coming
// from `from` degrees round from behind the runner of a row along +z
// (0: straight from behind, so that shadows fall ahead; above 0 the sun
// stands to the left, below 0 to the right).
qv::Vec3 sunFrom(float elevation, float from) {
    qv::Quat q = qv::math::euler(elevation, from, 0);
    return q * qv::Vec3(0, 0, 1);
}

StageLook meadow() {
    // A fresh spring day: white clouds, a windmill.
    StageLook l;
    l.name = "meadow";
    l.sunColor = qv::Color{1.0f, 0.97f, 0.9f, 1}; // the default sun's height and side
    l.farHills = qv::Color{0.36f, 0.54f, 0.5f, 1};
    l.crown = qv::Color{0.27f, 0.52f, 0.22f, 1};
    l.crownTop = qv::Color{0.36f, 0.6f, 0.27f, 1};
    l.roof = qv::Color{0.72f, 0.24f, 0.18f, 1};
    l.crops = {{{0.93f, 0.84f, 0.3f, 1},
                {0.52f, 0.72f, 0.3f, 1},
                {0.6f, 0.46f, 0.3f, 1},
                {0.72f, 0.82f, 0.42f, 1}}};
    l.clouds = 12;
    l.cloudColor = qv::Color{1.0f, 1.0f, 1.0f, 1};
    l.cloudShade = qv::Color{0.88f, 0.84f, 0.82f, 1};
    l.walls = {{{0.93f, 0.9f, 0.82f, 1}, {0.82f, 0.74f, 0.62f, 1}, {0.86f, 0.78f, 0.7f, 1}}};
    l.landmark = StageLook::Landmark::Windmill;
    l.landmarkSide = 1.0f;
    l.runnerShadow = true;
    return l;
}

StageLook harvest() {
    // A harvest evening: a warm sun from behind on the left, gold fields, autumn
    // trees, rosy clouds, grain silos.
    StageLook l;
    l.name = "harvest";
    l.sunDirection = sunFrom(32, 35);
    l.sunColor = qv::Color{1.0f, 0.78f, 0.55f, 1};
    l.farHills = qv::Color{0.52f, 0.4f, 0.4f, 1};
    l.trunk = qv::Color{0.36f, 0.24f, 0.16f, 1};
    l.crown = qv::Color{0.66f, 0.38f, 0.14f, 1};
    l.crownTop = qv::Color{0.76f, 0.52f, 0.16f, 1};
    l.roof = qv::Color{0.46f, 0.2f, 0.16f, 1};
    l.crops = {{{0.92f, 0.72f, 0.3f, 1},
                {0.86f, 0.8f, 0.48f, 1},
                {0.5f, 0.34f, 0.22f, 1},
                {0.82f, 0.56f, 0.24f, 1}}};
    l.walls = {{{0.96f, 0.86f, 0.72f, 1}, {0.86f, 0.7f, 0.56f, 1}, {0.82f, 0.76f, 0.7f, 1}}};
    l.clouds = 9;
    l.cloudColor = qv::Color{1.0f, 0.82f, 0.7f, 1};
    l.cloudShade = qv::Color{0.74f, 0.54f, 0.6f, 1};
    l.landmark = StageLook::Landmark::Silos;
    l.landmarkSide = -1.0f;
    l.runnerShadow = true;
    return l;
}

StageLook dusk() {
    // Dusk over the valley of the power station: a cool dim light, violet
    // hills and clouds, two cooling towers and a chimney with its red lamp.
    StageLook l;
    l.name = "dusk";
    l.sunDirection = sunFrom(40, -35);
    l.sunColor = qv::Color{0.86f, 0.78f, 0.98f, 1};
    l.sunIntensity = 0.85f;
    l.farHills = qv::Color{0.3f, 0.28f, 0.42f, 1};
    l.trunk = qv::Color{0.3f, 0.22f, 0.2f, 1};
    l.crown = qv::Color{0.15f, 0.33f, 0.28f, 1};
    l.crownTop = qv::Color{0.2f, 0.4f, 0.32f, 1};
    l.roof = qv::Color{0.34f, 0.22f, 0.32f, 1};
    l.crops = {{{0.48f, 0.46f, 0.3f, 1},
                {0.3f, 0.44f, 0.32f, 1},
                {0.38f, 0.3f, 0.28f, 1},
                {0.44f, 0.48f, 0.36f, 1}}};
    l.walls = {{{0.78f, 0.74f, 0.82f, 1}, {0.68f, 0.6f, 0.66f, 1}, {0.62f, 0.66f, 0.74f, 1}}};
    l.clouds = 10;
    l.cloudColor = qv::Color{0.7f, 0.62f, 0.8f, 1};
    l.cloudShade = qv::Color{0.5f, 0.4f, 0.58f, 1};
    l.landmark = StageLook::Landmark::PowerStation;
    l.landmarkSide = 1.0f;
    l.runnerShadow = true;
    return l;
}

const std::array<StageLook, 3>& looks() {
    static const std::array<StageLook, 3> all{meadow(), harvest(), dusk()};
    return all;
}

} // namespace

const StageLook* StageLook::named(const std::string& name) {
    for (const StageLook& l : looks())
        if (name == l.name) return &l;
    return nullptr;
}

const StageLook& StageLook::plain() {
    static const StageLook l;
    return l;
}

std::string StageLook::names() {
    std::string out;
    for (const StageLook& l : looks())
        out += (out.empty() ? "" : ", ") + std::string(l.name);
    return out;
}
