#pragma once
// A stage's own look beyond the sky, fog and ground its file gives: the sun,
// the colours of its land, its clouds, one landmark on the horizon and the
// runner's shadow. A stage file names its look ("look": "meadow"); a file
// without one keeps the plain look (the title's backdrop). Only drawn: no
// look changes anything a run does.
#include "engine/math/Math.h"

#include <array>
#include <string>

struct StageLook {
    enum class Landmark { None, Windmill, Silos, PowerStation };

    const char* name = "plain";
    // The direction sunlight travels, its colour and strength.
    qv::Vec3 sunDirection{-0.4f, -1.0f, 0.6f};
    qv::Color sunColor{1.0f, 0.96f, 0.88f, 1};
    float sunIntensity = 1.0f;
    // The land.
    qv::Color farHills{0.36f, 0.5f, 0.42f, 1};
    qv::Color trunk{0.42f, 0.3f, 0.2f, 1};
    qv::Color crown{0.24f, 0.46f, 0.22f, 1};
    qv::Color crownTop{0.28f, 0.52f, 0.25f, 1};
    qv::Color roof{0.62f, 0.26f, 0.2f, 1};
    std::array<qv::Color, 4> crops{{{0.80f, 0.72f, 0.32f, 1},
                                    {0.50f, 0.66f, 0.28f, 1},
                                    {0.55f, 0.42f, 0.28f, 1},
                                    {0.66f, 0.74f, 0.36f, 1}}};
    std::array<qv::Color, 3> walls{
        {{0.93f, 0.9f, 0.82f, 1}, {0.82f, 0.74f, 0.62f, 1}, {0.75f, 0.8f, 0.84f, 1}}};
    // The sky.
    int clouds = 0;
    qv::Color cloudColor{1, 1, 1, 1};   // lit side
    qv::Color cloudShade{1, 1, 1, 1};   // underside
    Landmark landmark = Landmark::None; // beyond the row's far end
    float landmarkSide = 1.0f;          // +1: to the right of the run, -1: the left
    bool runnerShadow = false;

    // The look of that name; null when there is none.
    static const StageLook* named(const std::string& name);
    static const StageLook& plain();
    // The names a stage file may give, for messages: "meadow, harvest, dusk".
    static std::string names();
};
