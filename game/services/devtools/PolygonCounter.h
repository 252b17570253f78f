#pragma once
// A development probe: counts the frames of every one-second window of the
// game clock, and when a window has fewer than minFps frames it writes the
// scene's vertex and triangle totals with that frame count to the
// development log. The windows stay one second apart from the first one;
// after a long frame the frames that follow each close one overdue window.
#include "engine/core/Component.h"

class PolygonCounter : public qv::Component {
public:
    int vertices = 0; // vertex total of the last count
    int polygons = 0; // triangle total of the last count
    int minFps = 60;  // a window with fewer frames triggers a count
    int frameCount = 0;
    double nextTime = 0.0; // end of the current window, game clock seconds

    void start() override;
    void update() override;

    // Sums the meshes of every active object and logs them with `fps`.
    void PolygonCount(int fps);
};
