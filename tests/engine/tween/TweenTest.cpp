/*
 * Drives tweens by ticking a World by hand and checks the values they produce at known times. A
 * tween is made by TweenSystem, may be adjusted or put in a sequence, and moves its target as the
 * world ticks; value tweens report through callbacks instead. Most checks use linear easing, so
 * the expected number is simply the elapsed share of the distance.
 */
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(Tweens, ValueTweenEasesReportsAndCompletes) {
    World w;
    auto& tw = w.system<TweenSystem>();
    std::vector<float> seen;
    int completed = 0;
    tw.value(
        nullptr, 0, 10, 1.0f, [&](float v) { seen.push_back(v); }, [&] { ++completed; });
    for (int i = 0; i < 4; ++i)
        w.tick(0.25f > Time::kMaxDelta ? Time::kMaxDelta : 0.25f);
    ASSERT_EQ(seen.size(), 4u);
    // Out-quadratic is t * (2 - t): at t = 0.25 that is 0.4375, so 4.375 of 10.
    EXPECT_NEAR(seen[0], 10 * (0.25f * (2 - 0.25f)), 1e-4) << "default ease is out-quadratic";
    EXPECT_FLOAT_EQ(seen.back(), 10);
    EXPECT_EQ(completed, 1);
    // One tick past the end: no further update, and the finished tween has left the active list.
    w.tick(0.25f);
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(tw.activeCount(), 0u);
}

TEST(Tweens, StopWithTimeScaleZeroAndWithTheirTarget) {
    World w;
    auto& tw = w.system<TweenSystem>();
    GameObject& g = w.createObject("g");
    int updates = 0, completes = 0;
    tw.value(
        &g, 0, 1, 0.5f, [&](float) { ++updates; }, [&] { ++completes; }, Ease::Linear);
    w.setTimeScale(0);
    w.tick(0.1f);
    w.tick(0.1f);
    // Updates may still be called while time stands still, so the count so far is the baseline.
    int frozen = updates;
    w.setTimeScale(1);
    g.destroy();
    w.tick(0.1f); // the object goes at the end of this frame
    w.tick(0.1f);
    // The three ticks since time resumed add up to the full 0.5 s, so a tween that outlived its
    // target would have completed by now.
    w.tick(0.3f);
    EXPECT_EQ(completes, 0);
    EXPECT_LE(updates, frozen + 1);
    EXPECT_EQ(tw.activeCount(), 0u);
}

TEST(Tweens, SequencesAppendJoinAndDelay) {
    World w;
    auto& tw = w.system<TweenSystem>();
    Transform& t = w.createObject("t").transform();
    auto seq = tw.sequence();
    auto move = tw.localMove(t, {0, 0, 0}, 1.0f, 0.5f);
    move->ease_ = Ease::Linear;
    auto turn = tw.localRotate(t, {0, 90, 0}, 1.0f, 0.5f);
    turn->ease_ = Ease::Linear;
    seq->append(move).join(turn);
    // Set after the move was built: the 7.5 below comes out only if the start is read when the
    // move begins.
    t.setLocalPosition({10, 0, 0});
    tw.play(seq);
    w.tick(0.25f);
    EXPECT_FLOAT_EQ(t.localPosition().x, 10) << "still in its delay";
    w.tick(0.25f);
    w.tick(0.25f); // 0.25 s into the move
    // A quarter of the way: 10 - 2.5 = 7.5, and 90 * 0.25 = 22.5 for the joined turn.
    EXPECT_NEAR(t.localPosition().x, 7.5f, 1e-4);
    EXPECT_NEAR(t.localEulerAngles().y, 22.5f, 1e-2);
    // Runs 0.25 s past the end, so this also shows that the values stop at their targets.
    for (int i = 0; i < 4; ++i)
        w.tick(0.25f);
    EXPECT_NEAR(t.localPosition().x, 0, 1e-5);
    EXPECT_NEAR(t.localEulerAngles().y, 90, 1e-2);
}

TEST(Tweens, RotationTakesTheShortWayRound) {
    World w;
    auto& tw = w.system<TweenSystem>();
    Transform& t = w.createObject("t").transform();
    t.setLocalEulerAngles({0, 170, 0});
    auto r = tw.localRotate(t, {0, -170, 0}, 1.0f);
    r->ease_ = Ease::Linear;
    tw.play(r);
    w.tick(0.25f);
    w.tick(0.25f);
    // -170 is the same heading as 190, so the short way is 20 degrees and its half is 180.
    EXPECT_NEAR(t.localEulerAngles().y, 180, 1e-2) << "through 180, not back through 0";
}

TEST(Tweens, KillStopsWhereItStands) {
    World w;
    auto& tw = w.system<TweenSystem>();
    Transform& t = w.createObject("t").transform();
    auto seq = tw.sequence();
    auto m = tw.localMove(t, {0, 0, 10}, 1.0f);
    m->ease_ = Ease::Linear;
    seq->append(m);
    bool completed = false;
    seq->onComplete_ = [&] { completed = true; };
    TweenHandle h = tw.play(seq);
    w.tick(0.25f);
    w.tick(0.25f);
    h.kill();
    // Read after the kill, so a jump to the end would give 10 here instead of 5.
    float z = t.localPosition().z;
    w.tick(0.25f);
    EXPECT_FLOAT_EQ(t.localPosition().z, z);
    EXPECT_NEAR(z, 5, 1e-4);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(h.isActive());
}

TEST(Tweens, ShakeMovesThenComesBackToRest) {
    World w;
    auto& tw = w.system<TweenSystem>();
    Transform& t = w.createObject("t").transform();
    t.setLocalEulerAngles({0, 30, 0});
    Quat rest = t.localRotation();
    tw.shakeRotation(t, 1.5f, Vec3(5), 10, 90, true);
    float maxAngle = 0;
    // 100 frames last about 1.67 s, longer than the 1.5 s shake, so the final check sees it at
    // rest.
    for (int i = 0; i < 100; ++i) {
        w.tick(1.0f / 60);
        float a = glm::degrees(glm::angle(glm::inverse(rest) * t.localRotation()));
        maxAngle = std::max(maxAngle, a);
        // Three axes at 5 degrees each combine to about 5 * sqrt(3) = 8.7, hence a limit of 9.
        ASSERT_LE(a, 5 * 1.8f) << "never beyond its strength";
    }
    EXPECT_GT(maxAngle, 0.5f);
    EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(rest) * t.localRotation())), 0, 0.05);
}
