#pragma once
// Small helpers the whole game shares, and the shared constants.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <functional>
#include <string>

namespace qv {
class GameObject;
}

class Common : public qv::Component {
public:
    enum DEFINE : int {
        CABLE_PARTS_NUM = 30,     // simulated parts in one cable
        CABLE_TARUMI = 950,       // cable sag, in thousandths, in the parts' joint anchors
        CABLE_PARTS_ASOBI = 1210, // cable slack, in thousandths, in a part's drawn line
        SYUCHUSEN_PARTS_NUM = 40, // speed-line pieces in the speed-lines overlay
    };

    // Waits `waitTime` seconds of game time (standing still while time is
    // paused), then runs `action` once. Start it on one of your components:
    //   startRoutine(Common::DelayMethod(0.3f, [this] { ... }));
    static qv::Routine DelayMethod(float waitTime, std::function<void()> action);
    // Runs `action` once on the next frame.
    static qv::Routine DelayMethod(std::function<void()> action);

    // The first object named exactly `name` in `self`'s hierarchy, `self`
    // first, depth first in child order. Objects under an inactive object are
    // skipped unless `includeInactive`. Null when there is none.
    static qv::GameObject* FindDeep(qv::GameObject& self, const std::string& name,
                                    bool includeInactive = false);
};
