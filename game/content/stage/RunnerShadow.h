#pragma once
// The runner's shadow: a soft dark blob on the land below it, cast by a low
// light always from behind the camera, so that it falls ahead into the
// picture; stretched the way a low sun stretches it, it follows the figure
// as it is drawn (in a jump, the flying model). It reads the runner and
// moves only itself.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

#include <vector>

class RunnerShadow : public qv::Component {
public:
    // A tower's mound: the land rises in a bell to `height` at its middle.
    struct Mound {
        qv::Vec2 at{0};
        float radius = 1.0f;
        float height = 0.0f;
    };
    qv::Ref<qv::GameObject> runner; // the stage's player object
    std::vector<Mound> mounds;

    // The land's height at (x, z).
    static float landHeight(const std::vector<Mound>& mounds, float x, float z);
    // Where the line from `from` along `sunDirection` meets the land.
    static qv::Vec3 castOnLand(const std::vector<Mound>& mounds, qv::Vec3 from,
                               qv::Vec3 sunDirection);

    void lateUpdate() override;
};
