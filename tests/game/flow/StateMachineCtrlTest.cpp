/*
 * Checks an animator state behaviour that runs registered callbacks each time its state is
 * entered. The fixture builds a small controller and takes the behaviour from the animator; tests
 * then enter the state by trigger and tick, or by calling onStateEnter directly.
 */
#include "game/flow/StateMachineCtrl.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class StateMachineCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto controller = std::make_shared<qv::AnimatorController>("figure");
        // Run is the state the animator starts in. Jump001 can be entered from any state by the
        // trigger of the same name.
        controller->addState("Run", qv::AnimationClip("Run", true))
            .addState("Jump001", qv::AnimationClip("Jump001"))
            .addAnyStateTransition("Jump001", "Jump001")
            .addBehaviour<StateMachineCtrl>("Jump001");
        animator = &world.createObject("Model").addComponent<qv::Animator>();
        animator->setController(controller);
        auto found = animator->getBehaviours<StateMachineCtrl>();
        // A fatal failure here skips the test body, so ctrl is not used while null.
        ASSERT_EQ(found.size(), 1u);
        ctrl = found[0];
    }
    void tick() { world.tick(1.0f / 60.0f); }

    qv::World world;
    qv::Animator* animator = nullptr;
    StateMachineCtrl* ctrl = nullptr;
    std::vector<std::string> calls;
};

TEST_F(StateMachineCtrlTest, OneEntryRunsTheActionsOfEveryJumpEarliestFirst) {
    ctrl->SetStateEnterEvent([this] { calls.push_back("jump 1"); });
    ctrl->SetStateEnterEventWithState(
        [this](const qv::AnimatorStateInfo& info) { calls.push_back("with " + info.name); });
    // Registered last but run second: plain callbacks all go before those that take the state.
    ctrl->SetStateEnterEvent([this] { calls.push_back("jump 2"); });

    tick(); // the default state: no behaviour on it
    EXPECT_TRUE(calls.empty());

    animator->setTrigger("Jump001");
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"jump 1", "jump 2", "with Jump001"}));
}

TEST_F(StateMachineCtrlTest, AListenerAddedDuringAnEntryFirstRunsOnTheNextOne) {
    ctrl->SetStateEnterEvent([this] {
        calls.push_back("first");
        // This adds to the callbacks while they are being run, so the running entry must not pick
        // up the new one. Each entry adds another, so a third entry would run "added" twice.
        ctrl->SetStateEnterEvent([this] { calls.push_back("added"); });
    });
    qv::AnimatorStateInfo info;
    info.name = "Jump001";
    ctrl->onStateEnter(*animator, info, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    ctrl->onStateEnter(*animator, info, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

} // namespace
