#pragma once
// App-event reporting. For now an event goes to the development log only.
#include "engine/core/Component.h"

#include <string>

namespace qv {
class World;
}

class FacebookCtrl : public qv::Component {
public:
    // One cleared stage: the event `name` with the value `num`.
    static void SendEvent_StageClear(qv::World& world, const std::string& name, float num);
};
