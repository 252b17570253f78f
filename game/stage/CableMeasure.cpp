/*
 * Turns a cable's current pose, and its motion after one kick, into a few numbers. The shape
 * measure only reads anchors, parts and joints, and returns early with its defaults when an anchor
 * is missing. The kick measure changes the cable and relies on the caller's frame callback to
 * advance the simulation between readings.
 */
#include "game/stage/CableMeasure.h"

#include "engine/core/GameObject.h"
#include "engine/physics/ConfigurableJoint.h"
#include "game/flow/Common.h"
#include "game/stage/CableCtrl.h"

#include <algorithm>
#include <cmath>

CableShape measureCable(const CableCtrl& cable) {
    CableShape r;
    if (cable.cablePos.size() < 2 || !cable.cablePos[0] || !cable.cablePos[1]) return r;
    qv::Vec3 s = cable.cablePos[0]->transform().position();
    qv::Vec3 e = cable.cablePos[1]->transform().position();
    qv::Vec3 d = e - s;
    r.span = glm::length(d);
    if (r.span <= 0) return r;
    float dd = glm::dot(d, d);
    float below = 0.0f;
    auto sample = [&](qv::Vec3 p) {
        if (!qv::math::isFinite(p)) {
            r.finite = false;
            return;
        }
        // The drop is taken straight down from the chord at the point's projection, clamped to the
        // anchors; points above the line add nothing.
        float t = std::clamp(glm::dot(p - s, d) / dd, 0.0f, 1.0f);
        below = std::max(below, (s + d * t).y - p.y);
    };
    float segment = r.span / static_cast<float>(Common::CABLE_PARTS_NUM);
    auto joint = [&](const qv::ConfigurableJoint* j) {
        if (!j || !j->connectedBody()) return;
        qv::Vec3 a = j->anchorWorld(), b = j->connectedAnchorWorld();
        sample(a);
        float gap = glm::length(a - b);
        // Tested first because std::max would pass over a NaN gap and hide it.
        if (!std::isfinite(gap))
            r.finite = false;
        else
            r.worstJointGap = std::max(r.worstJointGap, gap / segment);
    };
    for (const auto& part : cable.cableParts) {
        if (!part) continue;
        sample(part->transform().position());
        if (!qv::math::isFinite(part->transform().rotation())) r.finite = false;
        joint(part->getComponent<qv::ConfigurableJoint>());
    }
    joint(cable.cablePos[1]->getComponent<qv::ConfigurableJoint>());
    // A deepest drop of 3 over a span of 60 gives 5.
    r.sagPercent = below / r.span * 100.0f;
    return r;
}

CableSwing measureKick(CableCtrl& cable, float percent, float scale,
                       const std::function<void()>& frame, int frames) {
    CableSwing r;
    const float rest = cable.calcCablePos(percent).y;
    cable.calcCableWeit(percent, scale, 0.0f);
    float previous = rest, lowest = rest;
    bool risen = false;
    for (int f = 1; f <= frames; ++f) {
        frame();
        float y = cable.calcCablePos(percent).y;
        if (!std::isfinite(y)) {
            r.finite = false;
            return r;
        }
        if (y < lowest) {
            lowest = y;
            // A new low restarts the rebound: rest 10 and readings 9.8, 10.1, 9.7, 10.05 give a
            // dip of 0.3 and a riseBack of 0.05, not 0.1.
            r.riseBack = 0;
            risen = false;
        } else if (y > previous) {
            risen = true;
        }
        if (risen) r.riseBack = std::max(r.riseBack, y - rest);
        // Overwritten at each larger move, so a point still moving at the end reports the full
        // frame count.
        if (std::fabs(y - previous) > 0.001f) r.stillAfter = f;
        previous = y;
    }
    r.dip = rest - lowest;
    return r;
}
