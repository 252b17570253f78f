// The screen effects on a bare world: the shock flash, the blinking texts,
// the speed lines and the camera shake.
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/content/hazards/SpeedLineTemplate.h"
#include "game/ui/Blink.h"
#include "game/ui/CameraCtrl.h"
#include "game/ui/FlashingImage.h"
#include "game/ui/SyuchusenCtrl.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Sixty ticks of this length make one second, and the frame counts in the tests rest on that: 90
// frames are 1.5 s, 120 are 2 s.
constexpr float kDt = 1.0f / 60.0f;

// One image with a flash on it in an otherwise empty world, so the world's routine count is the
// number of flash runs still going.
struct FlashRig {
    qv::World world;
    qv::UiImage* image = nullptr;
    FlashingImage* flash = nullptr;

    FlashRig(float duration, float span, float alphaMax) {
        qv::GameObject& g = world.createObject("FlushImage");
        image = &g.addComponent<qv::UiImage>();
        // Three different colour channels let a test show that a run writes alpha and leaves red,
        // green and blue as they were.
        image->color = qv::Color{0.9f, 0.8f, 0.7f, 0.0f};
        flash = &g.addComponent<FlashingImage>();
        flash->duration = duration;
        flash->span = span;
        flash->alphaMax = alphaMax;
        flash->image = image;
        world.tick(kDt); // a frame in, so the frame time is what a shock would see
    }

    // Alpha after the call and after each following frame, until the run is over.
    std::vector<float> run(int maxFrames = 600) {
        flash->Flashing();
        // The call itself already takes the first step of the run, so entry 0 is the alpha after
        // step 1 and entry i the alpha after step i + 1.
        std::vector<float> alphas{image->color.a};
        // The cap of 600 frames, ten seconds, keeps a run that never ends from hanging the test;
        // the caller then sees a routine count above zero.
        for (int i = 0; i < maxFrames && world.routineCount() > 0; ++i) {
            world.tick(kDt);
            alphas.push_back(image->color.a);
        }
        return alphas;
    }
};

// Lengths of the runs of equal values, in order.
std::vector<int> runLengths(const std::vector<float>& v) {
    std::vector<int> out;
    for (size_t i = 0; i < v.size(); ++i) {
        // Exact comparison works because the alphas are stored constants, not computed blends. For
        // example 0, 0, 0.8, 0.8, 0.8, 0 gives 2, 3, 1.
        if (i == 0 || v[i] != v[i - 1])
            out.push_back(1);
        else
            ++out.back();
    }
    return out;
}

} // namespace

TEST(FlashingImage, AlternatesEverySpanAndEndsDark) {
    FlashRig rig(1.0f, 0.1f, 0.8f);
    std::vector<float> a = rig.run();
    ASSERT_EQ(rig.world.routineCount(), 0u) << "the run never ended";
    // About one second of frames: 60 steps, the last one ends the run.
    EXPECT_NEAR(static_cast<int>(a.size()), 61, 1);
    for (float v : a)
        EXPECT_TRUE(v == 0.0f || v == 0.8f) << v;
    // A switch falls on the first step after more than 0.1 s has gathered, in
    // the float sums the run keeps: that is every `steps` steps.
    int steps = 0;
    // This repeats the run's own float additions instead of dividing 0.1 by the frame time. Six
    // frames come to 0.1 on paper, so rounding alone decides whether the sixth sum is above 0.1 or
    // a seventh is needed.
    for (float sum = 0.0f; !(sum > 0.1f); ++steps)
        sum += kDt;
    ASSERT_GE(steps, 6);
    ASSERT_LE(steps, 7);
    std::vector<int> runs = runLengths(a);
    ASSERT_GE(runs.size(), 8u);
    EXPECT_EQ(a.front(), 0.0f);
    // One less than a full span, because the step that switches is already lit. With 6 steps,
    // entries 0 to 4 are dark and entry 5 is lit; with 7, entries 0 to 5 are dark and entry 6 is
    // lit.
    EXPECT_EQ(runs[0], steps - 1) << "dark up to the first switch";
    // The last stretch is left out because the end of the run may cut it short.
    for (size_t i = 1; i + 1 < runs.size(); ++i)
        EXPECT_EQ(runs[i], steps) << "run " << i;
    EXPECT_EQ(a[static_cast<size_t>(steps - 1)], 0.8f) << "the first switch lights it";
    EXPECT_EQ(a.back(), 0.0f);
    EXPECT_EQ(rig.image->color.r, 0.9f);
    EXPECT_EQ(rig.image->color.g, 0.8f);
    EXPECT_EQ(rig.image->color.b, 0.7f);
}

TEST(FlashingImage, EdgeDurationsAndSpans) {
    {
        SCOPED_TRACE("duration 0: dark at once, no frame waited");
        FlashRig rig(0.0f, 0.1f, 0.8f);
        // A visible alpha is set first; from the rig's starting 0 the test could not tell a write
        // of 0 from no write.
        rig.image->color.a = 0.5f;
        rig.flash->Flashing();
        EXPECT_EQ(rig.image->color.a, 0.0f);
        EXPECT_EQ(rig.world.routineCount(), 0u);
    }
    {
        SCOPED_TRACE("span 0: a switch at every step");
        FlashRig rig(0.2f, 0.0f, 0.5f);
        std::vector<float> a = rig.run();
        ASSERT_GE(a.size(), 12u);
        // Any frame time is more than a span of 0, so the step inside the call already lights the
        // image: even entries are lit, odd ones dark. The last entry is checked apart, since the
        // end forces it dark whatever its turn.
        for (size_t i = 0; i + 1 < a.size(); ++i)
            EXPECT_EQ(a[i], i % 2 == 0 ? 0.5f : 0.0f) << "step " << i;
        EXPECT_EQ(a.back(), 0.0f);
    }
}

TEST(FlashingImage, PauseHoldsTheRunAndRunsOverlap) {
    FlashRig rig(1.0f, 0.1f, 0.8f);
    rig.flash->Flashing();
    rig.world.tick(kDt);
    // With the tick before, seven frames have passed since the call. The first lit stretch covers
    // entries 5 to 10 or 6 to 12, depending on the rounding of the span, so entry 7 is lit either
    // way.
    for (int i = 0; i < 6; ++i)
        rig.world.tick(kDt);
    const float lit = rig.image->color.a;
    EXPECT_EQ(lit, 0.8f);
    rig.world.setTimeScale(0.0f);
    // Two seconds of ticks, twice the run's duration: if it counted unscaled time it would have
    // switched and ended by now.
    for (int i = 0; i < 120; ++i)
        rig.world.tick(kDt);
    EXPECT_EQ(rig.image->color.a, lit) << "the paused run must not switch";
    EXPECT_EQ(rig.world.routineCount(), 1u);
    rig.world.setTimeScale(1.0f);

    // A second shock starts a second run beside the first.
    rig.flash->Flashing();
    EXPECT_EQ(rig.world.routineCount(), 2u);
    // Two seconds outlast both the fresh run and what is left of the held one. The image must be
    // dark once both have ended, whichever wrote last.
    for (int i = 0; i < 120; ++i)
        rig.world.tick(kDt);
    EXPECT_EQ(rig.world.routineCount(), 0u);
    EXPECT_EQ(rig.image->color.a, 0.0f);
}

TEST(Blink, PulsesAroundHalfWithThePeriodOfItsSpeed) {
    for (float speed : {1.0f, 2.0f}) {
        SCOPED_TRACE(speed);
        qv::World world;
        qv::GameObject& g = world.createObject("Hint");
        qv::UiText& text = g.addComponent<qv::UiText>("TAP");
        text.color = qv::Color{0.2f, 0.4f, 0.6f, 1.0f};
        Blink& blink = g.addComponent<Blink>();
        blink.speed = speed;
        // 2 pi / (5 speed): about 1.26 s at speed 1, 0.63 s at speed 2.
        const float period = 6.2831853f / (5.0f * speed);
        std::vector<float> alpha;
        // One frame more than the whole frames in a period, so both the crest and the trough are
        // sampled: 76 frames at speed 1, 38 at speed 2.
        for (int i = 1; i <= static_cast<int>(period / kDt) + 1; ++i) {
            world.tick(kDt);
            alpha.push_back(text.color.a);
            EXPECT_NEAR(text.color.a, 0.5f + 0.5f * std::sin(5.0f * speed * kDt * float(i)), 1e-4f);
        }
        EXPECT_GT(alpha.front(), 0.5f) << "starts at 0.5 and rises";
        // Frames rarely land exactly on the crest. At speed 2 the phase moves about 0.17 a frame,
        // so the nearest sample is at most 0.083 off and misses 1 by under 0.002, well inside the
        // tolerance.
        EXPECT_NEAR(*std::max_element(alpha.begin(), alpha.end()), 1.0f, 0.01f);
        EXPECT_NEAR(*std::min_element(alpha.begin(), alpha.end()), 0.0f, 0.01f);
        EXPECT_EQ(text.color.r, 0.2f);
        EXPECT_EQ(text.color.b, 0.6f);
    }
}

TEST(Blink, PicksTheImageOverTheTextAndDoesNothingWithNeither) {
    qv::World world;
    qv::GameObject& both = world.createObject("Both");
    qv::UiText& text = both.addComponent<qv::UiText>("GO");
    qv::UiImage& image = both.addComponent<qv::UiImage>();
    Blink& b = both.addComponent<Blink>();
    qv::GameObject& bare = world.createObject("Bare");
    Blink& none = bare.addComponent<Blink>();
    for (int i = 0; i < 10; ++i)
        world.tick(kDt);
    EXPECT_EQ(b.thisObjType, Blink::ObjType::IMAGE);
    // Ten frames bring the phase to about 0.83, which gives an alpha near 0.87, clearly below an
    // untouched 1.
    EXPECT_LT(image.color.a, 1.0f);
    EXPECT_EQ(text.color.a, 1.0f) << "the text is left alone";
    EXPECT_EQ(none.time, 0.0f) << "nothing to pulse, nothing advances";
}

TEST(Blink, PhaseHoldsWhilePausedOrSwitchedOffAndCarriesOn) {
    qv::World world;
    qv::GameObject& g = world.createObject("Hint");
    qv::UiText& text = g.addComponent<qv::UiText>("TAP");
    Blink& blink = g.addComponent<Blink>();
    for (int i = 0; i < 7; ++i)
        world.tick(kDt);
    const float phase = blink.time;
    const float a = text.color.a;
    world.setTimeScale(0.0f);
    world.tick(kDt);
    EXPECT_EQ(text.color.a, a);
    world.setTimeScale(1.0f);
    g.setActive(false);
    world.tick(kDt);
    g.setActive(true);
    EXPECT_EQ(blink.time, phase);
    world.tick(kDt);
    // Exactly one frame's advance: the time spent paused or inactive is not caught up afterwards.
    EXPECT_NEAR(blink.time, phase + 5.0f * kDt, 1e-5f);
}

namespace {

// A camera with the lines' root as its child, ticked once so that the lines exist before a test
// looks at them. Without the template the prefab reference stays empty.
struct LinesRig {
    qv::World world;
    qv::GameObject* camera = nullptr;
    CameraCtrl* cameraCtrl = nullptr;
    SyuchusenCtrl* lines = nullptr;

    explicit LinesRig(bool withTemplate = true) {
        camera = &world.createObject("Main Camera");
        // Turned and moved, to show that the lines' root takes world angles.
        camera->transform().setPosition(qv::Vec3(3, 4, 5));
        camera->transform().setEulerAngles(qv::Vec3(20, 35, 0));
        cameraCtrl = &camera->addComponent<CameraCtrl>();
        cameraCtrl->mainCamera = camera;
        qv::GameObject& root = camera->createChild("Syuchusen");
        lines = &root.addComponent<SyuchusenCtrl>();
        lines->mainCamera = camera;
        if (withTemplate) lines->syuchusenPartPrefab = speedLineTemplate();
        world.tick(kDt);
    }
};

bool near(qv::Vec3 a, qv::Vec3 b, float eps = 1e-4f) {
    return glm::length(a - b) < eps;
}

} // namespace

TEST(SyuchusenCtrl, MakesFortyHiddenLinesUnderItsRoot) {
    LinesRig rig;
    ASSERT_EQ(rig.lines->syuchusenParts.size(), 40u);
    for (auto& part : rig.lines->syuchusenParts) {
        ASSERT_TRUE(part);
        EXPECT_EQ(part->transform().parent(), &rig.lines->transform());
    }
    // Hidden means scaled to zero at the root. The lines stay in place under it, and showing them
    // only sets the scale back to 1.
    EXPECT_EQ(rig.lines->transform().localScale(), qv::Vec3(0));
    EXPECT_EQ(SyuchusenCtrl::Instance(rig.world), rig.lines);
}

TEST(SyuchusenCtrl, LinesAreScatteredEveryFrameShownOrHidden) {
    LinesRig rig;
    auto snapshot = [&] {
        std::vector<qv::Vec3> out;
        for (auto& part : rig.lines->syuchusenParts)
            out.push_back(part->transform().localPosition());
        return out;
    };
    for (bool shown : {false, true, false}) {
        SCOPED_TRACE(shown);
        // Switched before the snapshot, so a difference between the two snapshots comes from the
        // tick alone. The scale changes within the call, without waiting for a frame.
        rig.lines->setActive(shown);
        EXPECT_EQ(rig.lines->transform().localScale(), qv::Vec3(shown ? 1.0f : 0.0f));
        std::vector<qv::Vec3> before = snapshot();
        rig.world.tick(kDt);
        std::vector<qv::Vec3> after = snapshot();
        int moved = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            moved += before[i] != after[i];
            const qv::Transform& t = rig.lines->syuchusenParts[i]->transform();
            EXPECT_EQ(t.localPosition().x, 0.0f);
            EXPECT_EQ(t.localPosition().y, 0.0f);
            EXPECT_GE(t.localPosition().z, 0.2f);
            EXPECT_LE(t.localPosition().z, 0.7f);
            // Turned about the root's z axis only.
            EXPECT_TRUE(near(t.localRotation() * qv::Vec3(0, 0, 1), qv::Vec3(0, 0, 1)));
        }
        EXPECT_EQ(moved, 40);
    }
}

TEST(SyuchusenCtrl, RootPointsAlongTheCameraTravel) {
    // The travel angles the runner's camera writes for a standing camera and
    // for a move along +Z and along +X.
    struct Case {
        float angleX, angleY;
        qv::Vec3 forward;
    } cases[] = {
        {-180.0f, -180.0f, {0, -1, 0}}, // standing: root rotation (90, 0, 0)
        {-90.0f, 0.0f, {0, 0, 1}},
        {-90.0f, -270.0f, {1, 0, 0}},
    };
    LinesRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angleX << ", " << c.angleY);
        rig.cameraCtrl->angleX = c.angleX;
        rig.cameraCtrl->angleY = c.angleY;
        rig.world.tick(kDt);
        EXPECT_FLOAT_EQ(rig.lines->xBuf, c.angleX + 270.0f);
        EXPECT_FLOAT_EQ(rig.lines->yBuf, c.angleY + 180.0f);
        EXPECT_TRUE(near(rig.lines->transform().forward(), c.forward))
            << rig.lines->transform().forward().x << " " << rig.lines->transform().forward().y
            << " " << rig.lines->transform().forward().z;
    }
    rig.cameraCtrl->angleX = -180.0f;
    rig.cameraCtrl->angleY = -180.0f;
    rig.world.tick(kDt);
    qv::Quat expected = qv::math::euler(90, 0, 0);
    // A forward vector says nothing about roll, so the standing case is compared as a whole
    // rotation. The absolute value is needed because a quaternion and its negative are the same
    // rotation.
    EXPECT_NEAR(std::abs(glm::dot(rig.lines->transform().rotation(), expected)), 1.0f, 1e-5f);
}

TEST(SyuchusenCtrl, WithoutTemplateOrCameraItWarnsAndKeepsGoing) {
    LinesRig rig(false);
    // Taken away after the rig's first tick, so it is the running frames that have to cope with
    // the missing camera.
    rig.lines->mainCamera.reset();
    for (int i = 0; i < 3; ++i)
        rig.world.tick(kDt);
    // The list keeps its forty entries even with nothing to make them from, so code that walks it
    // must expect empty references.
    EXPECT_EQ(rig.lines->syuchusenParts.size(), 40u);
    for (auto& part : rig.lines->syuchusenParts)
        EXPECT_FALSE(part);
    rig.lines->setActive(true);
    EXPECT_EQ(rig.lines->transform().localScale(), qv::Vec3(1));
}

TEST(CameraCtrl, ShakeTurnsTheCameraUpToFiveDegreesAndComesBackToRest) {
    qv::World world;
    qv::GameObject& camera = world.createObject("Main Camera");
    camera.transform().setEulerAngles(qv::Vec3(10, 40, 0));
    const qv::Quat rest = camera.transform().localRotation();
    CameraCtrl& ctrl = camera.addComponent<CameraCtrl>();
    ctrl.mainCamera = &camera;
    world.tick(kDt);
    auto offDegrees = [&] {
        // The angle of the turn that leads from rest to the current rotation: one number for the
        // shake, whatever axis it is about.
        return glm::degrees(glm::angle(glm::inverse(rest) * camera.transform().localRotation()));
    };

    ctrl.ShakeRotation();
    qv::TweenSystem& tweens = world.system<qv::TweenSystem>();
    float widest = 0.0f, early = 0.0f, late = 0.0f;
    int frames = 0;
    for (; frames < 300 && tweens.activeCount() > 0; ++frames) {
        world.tick(kDt);
        float off = offDegrees();
        widest = std::max(widest, off);
        // The first half second is set against everything after one second. The frames between
        // count for neither, which keeps the two peaks well apart.
        if (frames < 30)
            early = std::max(early, off);
        else if (frames >= 60)
            late = std::max(late, off);
    }
    EXPECT_NEAR(frames, 90, 2) << "1.5 s";
    EXPECT_GT(widest, 1.0f) << "it hardly shook";
    // Five degrees on three axes at once combine to about 5 x 1.732 = 8.66 degrees, so a single
    // angle above 5 is still within the rule.
    EXPECT_LE(widest, 5.0f * std::sqrt(3.0f) + 0.01f) << "5 degrees on every axis at most";
    EXPECT_LT(late, early) << "the shake dies down";
    EXPECT_LT(offDegrees(), 1e-3f) << "back at rest";

    // A second shock while it still shakes starts a second shake.
    ctrl.ShakeRotation();
    world.tick(kDt);
    ctrl.ShakeRotation();
    // The first shake had ended before these two calls, so both tweens are new: the later call
    // neither replaces nor restarts the one still running.
    EXPECT_EQ(tweens.activeCount(), 2u);
}
