#pragma once
// Measures of a laid cable's shape, for the tuning test and the benchmark.
class CableCtrl;

struct CableShape {
    float span = 0;       // straight distance between the two anchors
    float sagPercent = 0; // lowest point below the straight line, in % of the span
    float worstJointGap =
        0;              // widest gap between a joint's two anchor points, in segments (span / 30)
    bool finite = true; // no NaN or infinity in any part's pose
};

CableShape measureCable(const CableCtrl& cable);
