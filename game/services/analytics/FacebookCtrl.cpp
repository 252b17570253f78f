/*
 * Reports app activations and single app events through the app-events service. Both awake() and
 * the return from a pause report at once if the service is initialised; otherwise they pass init()
 * a callback that checks again before it reports. The static senders use no component state, only
 * the world they are given.
 */
#include "game/services/analytics/FacebookCtrl.h"

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "game/services/analytics/AppEventsService.h"

namespace {

const char* const kTutorialDescription = "First step in the tutorial, clicking the first button!";

AppEventsService::Parameters parameters(const char* contentId, const char* description) {
    return {{"fb_content_id", contentId}, {"fb_description", description}, {"fb_success", "1"}};
}

} // namespace

void FacebookCtrl::awake() {
    AppEventsService& events = world().system<AppEventsService>();
    if (events.isInitialized()) {
        events.activateApp();
        return;
    }
    // The service keeps the delegates; they must not outlive this component.
    qv::Ref<FacebookCtrl> self(this);
    // Both delegates test the reference first, so a call that arrives after the component is gone
    // does nothing.
    events.init(
        [self] {
            if (self) self->InitCallback();
        },
        [self](bool shown) {
            if (self) self->OnShowHide(shown);
        });
}

void FacebookCtrl::InitCallback() {
    AppEventsService& events = world().system<AppEventsService>();
    if (events.isInitialized())
        events.activateApp();
    else
        world().log().info("Failed to Initialize the Facebook SDK");
}

void FacebookCtrl::OnShowHide(bool isGameShown) {
    // Showing the game sets the scale to 1 whatever it was before it was hidden; an earlier
    // slow-down is not brought back.
    world().setTimeScale(isGameShown ? 1.0f : 0.0f);
}

void FacebookCtrl::onApplicationPause(bool paused) {
    if (paused) return;
    AppEventsService& events = world().system<AppEventsService>();
    if (events.isInitialized()) {
        events.activateApp();
        return;
    }
    if (!resumeInitCallback_) {
        // Captures the world rather than this component, so the stored callback stays usable
        // without it, as long as the world lives.
        qv::World* w = &world();
        resumeInitCallback_ = [w] {
            AppEventsService& e = w->system<AppEventsService>();
            if (e.isInitialized()) e.activateApp();
        };
    }
    events.init(resumeInitCallback_);
}

void FacebookCtrl::SendEventFB(qv::World& world) {
    world.system<AppEventsService>().logAppEvent(
        "fb_mobile_tutorial_completion", std::nullopt,
        parameters("tutorial_step_1", kTutorialDescription));
}

void FacebookCtrl::SendEventFB_Test(qv::World& world, const std::string& name, float num) {
    world.system<AppEventsService>().logAppEvent(name, num,
                                                 parameters("test_event", kTutorialDescription));
}

void FacebookCtrl::SendEvent_StageClear(qv::World& world, const std::string& name, float num) {
    world.system<AppEventsService>().logAppEvent(name, num,
                                                 parameters("stage_clear", "clear stage index."));
}
