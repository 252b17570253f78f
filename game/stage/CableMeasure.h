#pragma once
// Measures of a laid cable's shape, for the tuning test and the benchmark.
#include <functional>

class CableCtrl;

struct CableShape {
    float span = 0;       // straight distance between the two anchors
    float sagPercent = 0; // lowest point below the straight line, in % of the span
    float worstJointGap =
        0;              // widest gap between a joint's two anchor points, in segments (span / 30)
    bool finite = true; // no NaN or infinity in any part's pose
};

CableShape measureCable(const CableCtrl& cable);

// How a released cable answers one landing kick at `percent`: the point
// there dips, swings back up past where it hung and comes to rest.
struct CableSwing {
    float dip = 0;      // lowest below the point's place before the kick
    float riseBack = 0; // highest above that place after the lowest
    int stillAfter = 0; // frames until the point last moved 1 mm in a frame
    bool finite = true;
};

// Gives the kick (calcCableWeit with `scale`, straight down), then runs
// `frame` up to `frames` times, reading the point after each.
CableSwing measureKick(CableCtrl& cable, float percent, float scale,
                       const std::function<void()>& frame, int frames = 600);
