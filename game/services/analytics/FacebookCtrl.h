#pragma once
// App-event reporting. When created, and whenever the app comes back from a
// pause, it makes sure the app-events service is initialised and reports an
// app activation. The static senders log one app event each; the game sends
// one per cleared stage.
#include "engine/core/Component.h"

#include <functional>
#include <string>

namespace qv {
class World;
}

class FacebookCtrl : public qv::Component {
public:
    void awake() override;
    void onApplicationPause(bool paused) override;

    // "fb_mobile_tutorial_completion", without a value, with the tutorial parameters.
    static void SendEventFB(qv::World& world);
    // The event `name` with the value `num` and the test parameters.
    static void SendEventFB_Test(qv::World& world, const std::string& name, float num);
    // One cleared stage: the event `name` with the value `num` and the stage-clear parameters.
    static void SendEvent_StageClear(qv::World& world, const std::string& name, float num);

private:
    void InitCallback();
    // The service hides the game (false) or shows it again (true).
    void OnShowHide(bool isGameShown);

    std::function<void()> resumeInitCallback_; // made on the first resume that needs it
};
