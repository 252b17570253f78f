/*
 * Runs animators inside a real world and checks them from outside: the test sets triggers and
 * parameters, ticks the clock, then reads the state, the bones' transforms and the log. A fixture
 * supplies a three-level figure, a four-state controller and recorders that note state entries in
 * one shared list. Setting a controller picks the default state, but its entry hook and the first
 * pose wait for the next tick. Within a tick, tweens run before animators, and a trigger is taken
 * before time is played, so the new state already shows that tick's time.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qv;

namespace {

float degreesBetween(Quat a, Quat b) {
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return 2.0f * std::acos(std::fmin(1.0f, d)) * kRad2Deg;
}

// Holds copies, not references, so entries can still be read after the animator's object is
// destroyed or its controller replaced.
struct Entry {
    std::string animator; // object of the animator that entered the state
    std::string tag;      // which behaviour heard it
    std::string state;
    int hash;
    float normalizedTime;
    int layer;
};
using Entries = std::vector<Entry>;

// Writes down every state entry it hears, then runs an optional action.
struct Recorder : StateMachineBehaviour {
    Recorder(Entries* out, std::string tag, std::function<void(Animator&)> then = {})
        : out(out), tag(std::move(tag)), then(std::move(then)) {}
    void onStateEnter(Animator& a, const AnimatorStateInfo& info, int layer) override {
        // The entry is written before the action runs, because the action may switch off, destroy
        // or re-equip the very animator being recorded.
        out->push_back(
            {a.gameObject().name(), tag, info.name, info.nameHash, info.normalizedTime, layer});
        if (then) then(a);
    }
    Entries* out;
    std::string tag;
    std::function<void(Animator&)> then;
};

// A still pose: Hip turned about X, Root at a height.
AnimationClip pose(const std::string& name, float hipDegrees, float rootY, float length = 0.0f) {
    // With a single key per channel the bones get the same values at any time; the length matters
    // only for normalized time and exit times.
    AnimationClip c(name);
    c.rotationKey("Hip", 0.0f, Vec3(hipDegrees, 0, 0))
        .positionKey("Root", 0.0f, Vec3(0, rootY, 0))
        .setLength(length);
    return c;
}

std::vector<std::string> statesOf(const Entries& e) {
    std::vector<std::string> out;
    for (const Entry& x : e)
        out.push_back(x.tag + ":" + x.state);
    return out;
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.log().addSink([this](LogLevel level, const std::string& text) {
            if (level == LogLevel::Warning || level == LogLevel::Error) problems.push_back(text);
        });
    }

    // Idle (default, loops over 2 s), Walk (loops over 1 s at 0.5 x "Speed"),
    // Jump (0.5 s, then Land at its end), Land (0.5 s pose).
    std::shared_ptr<AnimatorController> figureController() {
        AnimationClip idle("Idle", true);
        // Hip rises 60 degrees over the first second, so a short time t into Idle reads as 60 * t
        // degrees; several tests rely on this.
        idle.rotationKey("Hip", 0.0f, Vec3(0, 0, 0))
            .rotationKey("Hip", 1.0f, Vec3(60, 0, 0))
            .rotationKey("Hip", 2.0f, Vec3(0, 0, 0));
        AnimationClip walk("Walk", true);
        walk.rotationKey("Hip", 0.0f, Vec3(0, 0, 0)).rotationKey("Hip", 1.0f, Vec3(90, 0, 0));
        auto c = std::make_shared<AnimatorController>("figure");
        // Idle is added first and no default is named, which makes it the default. The zero fades
        // switch poses at once, so bone values can be checked without any blending.
        c->addState("Idle", idle)
            .addState("Walk", walk, 0.5f, "Speed")
            .addState("Jump", pose("Jump", 90, 2, 0.5f))
            .addState("Land", pose("Land", 30, 1, 0.5f))
            .addAnyStateTransition("Jump", "jump", 0.0f)
            .addTransition("Idle", "Walk", "walk", 0.0f)
            .addExitTransition("Jump", "Land", 1.0f, 0.0f)
            .addTransition("Land", "Idle", "reset", 0.0f);
        return c;
    }

    // Recorders tagged `tag` on the given state of `c`.
    void record(AnimatorController& c, const std::string& state, const std::string& tag,
                std::function<void(Animator&)> then = {}) {
        // A factory is registered, not an object, so each animator using the controller gets its
        // own Recorder. They all write to the fixture's one list, which keeps the order of calls
        // across animators visible.
        c.addBehaviour(
            state, [this, tag, then] { return std::make_shared<Recorder>(&entries, tag, then); });
    }

    Animator& animate(GameObject& g, std::shared_ptr<const AnimatorController> c) {
        Animator& a = g.addComponent<Animator>();
        a.setController(std::move(c));
        return a;
    }

    // Reading one Euler angle is enough only while Hip turns about X alone, as in the clips here.
    float hipX() const { return math::toEuler(hip.transform().localRotation()).x; }

    Entries entries; // outlives the world
    std::vector<std::string> problems;
    World w;
    // These references point into the world, so they must stay declared after it: members are
    // initialized in declaration order. Hip is a grandchild of the animated object, so finding it
    // by name takes a search below the direct children.
    GameObject& fig = w.createObject("fig");
    GameObject& root = fig.createChild("Root");
    GameObject& hip = root.createChild("Hip");
};

} // namespace

TEST_F(AnimatorTest, EntersTheDefaultStateThenFollowsTriggersFromAStateAndFromAnyState) {
    auto c = figureController();
    record(*c, "Idle", "r");
    record(*c, "Jump", "r");
    Animator& a = animate(fig, c);
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_TRUE(entries.empty()) << "entry waits for the first step";

    w.tick(0.125f);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].state, "Idle");
    EXPECT_EQ(entries[0].hash, Animator::stringToHash("Idle"));
    // The hook runs before the tick's time is added: it sees 0, while after the tick Idle stands
    // at 0.125 of 2 s.
    EXPECT_EQ(entries[0].normalizedTime, 0.0f);
    EXPECT_EQ(entries[0].layer, 0);
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.125f / 2.0f);
    EXPECT_NEAR(hipX(), 60 * 0.125f, 1e-3);

    a.setTrigger("reset"); // no way out of Idle on "reset": it waits
    w.tick(0.125f);
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_TRUE(a.isTriggerSet("reset"));
    a.resetTrigger("reset");
    EXPECT_FALSE(a.isTriggerSet("reset"));

    a.setTrigger("walk");
    w.tick(0.125f);
    EXPECT_EQ(a.currentStateName(), "Walk");
    EXPECT_FALSE(a.isTriggerSet("walk")) << "consumed by the transition it fired";

    a.setTrigger("jump"); // from any state
    w.tick(0.125f);
    EXPECT_EQ(a.currentStateName(), "Jump");
    EXPECT_EQ(a.currentStateHash(), Animator::stringToHash("Jump"));
    a.setTrigger("jump"); // into the state it is in: entered again, from the start
    w.tick(0.125f);
    // Entering Jump again puts it at 0.125 s of 0.5, or 0.25. Had it simply played on, it would be
    // at 0.5.
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.125f / 0.5f);
    // Walk was entered too, but has no recorder and so leaves no entry.
    EXPECT_EQ(statesOf(entries), (std::vector<std::string>{"r:Idle", "r:Jump", "r:Jump"}));
    EXPECT_TRUE(problems.empty());
}

TEST_F(AnimatorTest, ExitTimeLeadsOnAndCarriesTheTimePlayedPastIt) {
    auto c = figureController();
    record(*c, "Land", "r");
    Animator& a = animate(fig, c);
    w.tick(0.125f);
    a.setTrigger("jump");
    w.tick(0.2f); // Jump at 0.2 s of 0.5
    w.tick(0.2f);
    EXPECT_EQ(a.currentStateName(), "Jump");
    EXPECT_NEAR(hipX(), 90, 1e-3);
    w.tick(0.2f); // 0.6 s: the clip ended 0.1 s ago
    EXPECT_EQ(a.currentStateName(), "Land");
    // Jump had 0.4 s behind it and this tick adds 0.2, which is 0.1 s past its end. Land starts
    // with that 0.1 s already played, 0.2 of its length, so no time is lost at the switch.
    EXPECT_NEAR(a.normalizedTime(), 0.1f / 0.5f, 1e-4);
    EXPECT_NEAR(hipX(), 30, 1e-3);
    EXPECT_NEAR(root.transform().localPosition().y, 1.0f, 1e-5);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NEAR(entries[0].normalizedTime, 0.2f, 1e-4) << "the hook sees the carried time";

    // Land goes from 0.1 s to 0.6 s here, past its 0.5 s length. A state without an exit
    // transition holds its last pose and does not fall back to the default.
    w.tick(0.25f); // Land has ended too; nothing leads on from it without "reset"
    w.tick(0.25f);
    EXPECT_EQ(a.currentStateName(), "Land");
    a.setTrigger("reset");
    w.tick(0.125f);
    EXPECT_EQ(a.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, StateSpeedIsMultipliedByItsFloatParameter) {
    struct Case {
        bool set;
        float speed;
        float normalized; // after 0.25 s of Walk (0.5 x Speed, 1 s long)
    };
    // Over 0.25 s an unset parameter counts as 1, giving 0.25 * 0.5 = 0.125, and 3 gives 0.375. A
    // negative speed stops the state at 0 and does not play it backwards.
    const Case cases[] = {{false, 0, 0.125f}, {true, 3, 0.375f}, {true, 0, 0}, {true, -2, 0}};
    for (const Case& k : cases) {
        GameObject& g = w.createObject("walker");
        GameObject& h = g.createChild("Hip");
        Animator& a = animate(g, figureController());
        if (k.set) a.setFloat("Speed", k.speed);
        w.tick(0.125f);
        a.setTrigger("walk");
        // The tick that takes the trigger also plays Walk, so these two ticks add up to the 0.25 s
        // in the table.
        w.tick(0.125f);
        w.tick(0.125f);
        EXPECT_EQ(a.currentStateName(), "Walk");
        EXPECT_NEAR(a.normalizedTime(), k.normalized, 1e-5) << "Speed " << k.speed;
        // The multiplier is reported as it was set, even -2, though time does not run backwards
        // with it.
        EXPECT_NEAR(a.currentStateInfo().speedMultiplier, k.set ? k.speed : 1.0f, 1e-6);
        EXPECT_LT(
            degreesBetween(h.transform().localRotation(), math::euler(90 * k.normalized, 0, 0)),
            0.05f);
        g.destroy();
    }
}

TEST_F(AnimatorTest, EachAnimatorHasItsOwnBehavioursCalledInOrderOnEveryEntry) {
    auto c = figureController();
    record(*c, "Jump", "a");
    record(*c, "Jump", "b");
    record(*c, "Idle", "c");
    GameObject& other = w.createObject("other");
    other.createChild("Hip");
    Animator& first = animate(fig, c);
    Animator& second = animate(other, c);

    // Behaviours exist as soon as the controller is set, before any tick. They are listed by the
    // order their states were added, then by the order they were added to a state, so "c" leads
    // although it was recorded last.
    auto mine = first.getBehaviours<Recorder>();
    auto theirs = second.getBehaviours<Recorder>();
    ASSERT_EQ(mine.size(), 3u);
    ASSERT_EQ(theirs.size(), 3u);
    EXPECT_EQ(mine[0]->tag, "c") << "state by state: Idle comes first";
    EXPECT_EQ(mine[1]->tag, "a");
    EXPECT_EQ(mine[2]->tag, "b");
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(mine[i], theirs[i]);

    w.tick(0.125f);
    first.setTrigger("jump");
    w.tick(0.125f);
    first.setTrigger("jump");
    w.tick(0.125f);
    std::vector<std::string> seen;
    for (const Entry& e : entries)
        seen.push_back(e.animator + "/" + e.tag + ":" + e.state);
    // Both animators enter Idle, but the jumps reach only the one whose trigger was set. The
    // second jump calls both of its behaviours again, in the same order.
    EXPECT_EQ(seen, (std::vector<std::string>{"fig/c:Idle", "other/c:Idle", "fig/a:Jump",
                                              "fig/b:Jump", "fig/a:Jump", "fig/b:Jump"}));
}

TEST_F(AnimatorTest, CrossFadeBlendsFromThePoseTheBonesHadAtTheTransition) {
    auto c = std::make_shared<AnimatorController>("fade");
    c->addState("A", pose("A", 0, 1))
        .addState("B", pose("B", 90, 3))
        .addTransition("A", "B", "go", 0.2f)
        .addTransition("B", "A", "back", 0.2f);
    Animator& a = animate(fig, c);
    w.tick(0.05f);
    EXPECT_NEAR(hipX(), 0, 1e-3);
    a.setTrigger("go");
    w.tick(0.05f);
    EXPECT_TRUE(a.isInTransition());
    // One tick is a quarter of the 0.2 s fade: Hip is at 90 * 0.25 = 22.5 and Root at 1 + (3 - 1)
    // * 0.25 = 1.5.
    EXPECT_NEAR(hipX(), 22.5f, 1e-2);
    EXPECT_NEAR(root.transform().localPosition().y, 1.5f, 1e-5);
    w.tick(0.05f);
    EXPECT_NEAR(hipX(), 45, 1e-2);

    a.setTrigger("back"); // midway: the fade back starts from 45, not from 90
    w.tick(0.05f);
    // The fade starts from 45 degrees and height 2, and a quarter of the way to A gives 33.75 and
    // 1.75. Starting from B's full pose would give 67.5 and show as a jump.
    EXPECT_NEAR(hipX(), 45 * 0.75f, 1e-2);
    EXPECT_NEAR(root.transform().localPosition().y, 2.0f - 0.25f, 1e-5);
    // With the tick above, these three complete the 0.2 s, after which the pose is A's alone.
    for (int i = 0; i < 3; ++i)
        w.tick(0.05f);
    EXPECT_FALSE(a.isInTransition());
    EXPECT_NEAR(hipX(), 0, 1e-2);
    EXPECT_NEAR(root.transform().localPosition().y, 1.0f, 1e-5);
}

TEST_F(AnimatorTest, WhileOffOrInactiveTheBonesKeepWhatOthersGiveThem) {
    auto c = figureController();
    record(*c, "Idle", "r");
    record(*c, "Jump", "r");
    Animator& a = animate(fig, c);
    w.tick(0.125f);
    // No clip here gives these values, so a single write by the animator would show up.
    const Quat limp = math::euler(50, 10, 0);
    const Vec3 fallen(5, 0, 5);
    auto knock = [&] {
        hip.transform().setLocalRotation(limp);
        root.transform().setLocalPosition(fallen);
    };
    auto untouched = [&] {
        return degreesBetween(hip.transform().localRotation(), limp) < 1e-3f &&
               root.transform().localPosition() == fallen;
    };

    a.setEnabled(false);
    knock();
    a.setTrigger("jump"); // kept for when it is switched on
    for (int i = 0; i < 5; ++i)
        w.tick(0.125f);
    EXPECT_TRUE(untouched());

    a.setEnabled(true); // starts over in the default state, then takes the trigger
    w.tick(0.125f);
    EXPECT_EQ(a.currentStateName(), "Jump");
    EXPECT_NEAR(hipX(), 90, 1e-3);
    // Switching on enters Idle again and takes the kept trigger in the same tick, hence two new
    // entries from one tick.
    EXPECT_EQ(statesOf(entries), (std::vector<std::string>{"r:Idle", "r:Idle", "r:Jump"}));

    fig.setActive(false);
    knock();
    for (int i = 0; i < 5; ++i)
        w.tick(0.125f);
    EXPECT_TRUE(untouched());
    EXPECT_EQ(entries.size(), 3u);

    fig.setActive(true);
    w.setTimeScale(0); // a frozen clock writes nothing either
    // The animator is due to start over, yet with no time passing even the entry hook waits; it
    // comes with the first tick after the clock runs again.
    for (int i = 0; i < 3; ++i)
        w.tick(0.125f);
    EXPECT_TRUE(untouched());
    EXPECT_EQ(entries.size(), 3u);
    w.setTimeScale(1);
    w.tick(0.125f);
    // It was in Jump when the object was made inactive. Being active again starts it over in Idle,
    // just as enabling the component does.
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_EQ(entries.size(), 4u);
}

TEST_F(AnimatorTest, AHookThatSwitchesOffDestroysOrReplacesEndsTheStepUnwritten) {
    struct Case {
        const char* what;
        std::function<void(Animator&)> action;
    };
    auto spare = std::make_shared<AnimatorController>("spare");
    spare->addState("Other", pose("Other", 10, 7));
    const Case cases[] = {
        {"off", [](Animator& a) { a.setEnabled(false); }},
        {"object inactive", [](Animator& a) { a.gameObject().setActive(false); }},
        {"destroyed", [](Animator& a) { a.gameObject().destroy(); }},
        {"new controller", [spare](Animator& a) { a.setController(spare); }},
    };
    for (const Case& k : cases) {
        GameObject& g = w.createObject("g");
        GameObject& h = g.createChild("Hip");
        // Each round builds its own controller, otherwise the recorders and actions of earlier
        // rounds would run as well.
        auto c = figureController();
        record(*c, "Jump", k.what, k.action);
        record(*c, "Jump", "never called"); // the step ended with the first hook
        Animator& a = animate(g, c);
        // Idle must write a pose first: 0.125 s gives 7.5 degrees, the value that has to survive
        // the tick in which the hook ends the step. Jump would have written 90.
        w.tick(0.125f);
        a.setTrigger("jump");
        // Tells whether the object survived the tick. Both g and h are plain references and must
        // not be used once it is gone.
        Ref<GameObject> alive(&g);
        w.tick(0.125f);
        if (alive) {
            EXPECT_LT(degreesBetween(h.transform().localRotation(), math::euler(7.5f, 0, 0)), 0.1f)
                << k.what << ": still the Idle pose of the frame before";
        }
        // Further ticks run after the interrupted step, in case something left over from it would
        // still call a hook.
        w.tick(0.125f);
        w.tick(0.125f);
        if (alive) g.destroy();
        w.tick(0.125f);
    }
    // One entry per case, from the first recorder; a call of the second would raise the count.
    EXPECT_EQ(entries.size(), 4u);
}

TEST_F(AnimatorTest, DestroyedOrMissingBonesAreSkippedAndReportedOnce) {
    // The figure has no Tail, so one of the clip's three bones is missing from the start.
    AnimationClip clip("Idle", true);
    clip.rotationKey("Hip", 0.0f, Vec3(0, 0, 0))
        .rotationKey("Hip", 1.0f, Vec3(40, 0, 0))
        .positionKey("Root", 0.0f, Vec3(0, 0, 0))
        .positionKey("Root", 1.0f, Vec3(0, 4, 0))
        .rotationKey("Tail", 0.0f, Vec3(0, 0, 0));
    auto c = std::make_shared<AnimatorController>("bones");
    c->addState("Idle", clip);
    Animator& a = animate(fig, c);
    w.tick(0.25f);
    EXPECT_EQ(a.boundBoneCount(), 2);
    EXPECT_NEAR(root.transform().localPosition().y, 1.0f, 1e-5);

    hip.destroy();
    for (int i = 0; i < 2; ++i)
        w.tick(0.25f);
    // Three quarters of the way to 4 is 3: losing Hip neither stops the clock nor holds back Root.
    EXPECT_NEAR(root.transform().localPosition().y, 3.0f, 1e-5) << "the rest plays on";
    a.rebind();
    w.tick(0.125f);
    EXPECT_EQ(a.boundBoneCount(), 1);

    root.destroy(); // every bone gone
    for (int i = 0; i < 3; ++i)
        w.tick(0.25f);
    a.rebind();
    w.tick(0.25f);
    EXPECT_EQ(a.boundBoneCount(), 0);

    // Tail is missing at the first binding and after both rebinds, Hip after both rebinds, yet
    // each may be logged once only.
    int tail = 0, hipLines = 0;
    for (const std::string& p : problems) {
        tail += p.find("no bone 'Tail'") != std::string::npos;
        hipLines += p.find("no bone 'Hip'") != std::string::npos;
    }
    EXPECT_EQ(tail, 1);
    EXPECT_EQ(hipLines, 1);
}

TEST_F(AnimatorTest, AnimatorsStepInCreationOrderAfterTheTweens) {
    auto c = figureController();
    record(*c, "Idle", "r");
    GameObject& early = w.createObject("early");
    early.setActive(false); // wakes after `late`, but was made first
    animate(early, c);
    GameObject& late = w.createObject("late");
    Animator& a = animate(late, c);
    early.setActive(true);
    // A tween that lands in this frame's tween step and sets a trigger there.
    w.system<TweenSystem>().value(
        nullptr, 0, 1, 0.1f, [](float) {}, [&] { a.setTrigger("jump"); }, Ease::Linear);
    // This tick is as long as the tween, so the tween's completion sets the trigger before the
    // animators step. The late animator then enters Idle and goes on to Jump within the same tick.
    w.tick(0.1f);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].animator, "early");
    EXPECT_EQ(entries[1].animator, "late");
    EXPECT_EQ(a.currentStateName(), "Jump") << "taken in the frame the tween set it";
    EXPECT_EQ(w.system<AnimatorSystem>().animatorCount(), 2u);
}

TEST_F(AnimatorTest, BuildingMistakesAndUnknownParametersAreReported) {
    auto c = std::make_shared<AnimatorController>("broken");
    // Five mistakes: a state name used twice, a transition to an unknown state, a negative fade, a
    // behaviour on an unknown state and an unknown default. Each is noted and skipped, which
    // leaves one state, no transitions and A as the default.
    c->addState("A", pose("A", 0, 0))
        .addState("A", pose("A2", 0, 0))
        .addTransition("A", "Nowhere", "go")
        .addExitTransition("A", "A", 1.0f, -0.5f)
        .addBehaviour("Nowhere", [] { return std::shared_ptr<StateMachineBehaviour>(); })
        .setDefaultState("Nowhere");
    EXPECT_EQ(c->problems().size(), 5u);
    EXPECT_EQ(c->stateCount(), 1);
    EXPECT_TRUE(c->transitions().empty());

    Animator& a = animate(fig, c);
    // The controller only collects its problems; they reach the world's log when an animator is
    // given it.
    EXPECT_EQ(problems.size(), 5u) << "each written to the log";
    a.setTrigger("jmup");
    a.setTrigger("jmup");
    a.setFloat("Sped", 1.0f);
    a.setFloat("Sped", 2.0f);
    EXPECT_EQ(problems.size(), 7u) << "once per name";
    w.tick(0.125f);
    EXPECT_EQ(a.currentStateName(), "A");

    c->addState("Late", pose("Late", 0, 0)); // changed while in use
    w.tick(0.125f);
    // The change brings one more line after the next tick, and the animator stays in A.
    EXPECT_EQ(problems.size(), 8u);
    EXPECT_EQ(a.currentStateName(), "A");
}
