// The figure model: its bones, its ragdoll and its animation controller.
#include "game/content/figures/FigureModel.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/content/stage/PhysicsLayers.h"
#include "game/flow/Common.h"
#include "game/flow/StateMachineCtrl.h"
#include "game/player/PlayerPrefabCtrl.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// One fixed step for the whole file. The loops below count in it: 20 steps are a third of a
// second, 300 steps are five seconds.
constexpr float kDt = 1.0f / 60;

// Turns seconds into whole steps. Adding 0.5 before the cast rounds to the nearest step, so 0.6 s
// gives 36 steps even if the float quotient falls a little short of 36.
void run(qv::World& w, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i)
        w.tick(kDt);
}

// A root object yields an empty string, so a bone that lost its parent shows up as a failed
// comparison and not as a null dereference.
std::string parentName(qv::GameObject& g) {
    return g.transform().parent() ? g.transform().parent()->gameObject().name() : "";
}

} // namespace

TEST(FigureModel, BonesFormAHumanHierarchy) {
    qv::World w;
    qv::GameObject& model = w.instantiate(playerModelTemplate());
    std::map<std::string, std::string> parentOf{
        {"woman_farm", "PlayerModel"}, {"Root_M", "woman_farm"},    {"Spine1_M", "Root_M"},
        {"Neck_M", "Spine1_M"},        {"Head_M", "Neck_M"},        {"Scapula_L", "Spine1_M"},
        {"Scapula_R", "Spine1_M"},     {"Shoulder_L", "Scapula_L"}, {"Shoulder_R", "Scapula_R"},
        {"Elbow_L", "Shoulder_L"},     {"Elbow_R", "Shoulder_R"},   {"Hip_L", "Root_M"},
        {"Hip_R", "Root_M"},           {"Knee_L", "Hip_L"},         {"Knee_R", "Hip_R"},
    };
    for (const auto& [bone, parent] : parentOf) {
        qv::GameObject* g = Common::FindDeep(model, bone);
        ASSERT_NE(g, nullptr) << bone;
        EXPECT_EQ(parentName(*g), parent) << bone;
        // These two are checked for their place only. The 15 entries less these two leave 13 bones
        // with bodies, the count the ragdoll test expects.
        if (bone == "woman_farm" || bone == "Head_M") continue;
        // Every body bone: one body, one collider, a joint to its parent's body.
        auto* rb = g->getComponent<qv::Rigidbody>();
        ASSERT_NE(rb, nullptr) << bone;
        EXPECT_TRUE(rb->isKinematic()) << bone;
        EXPECT_EQ(g->getComponents<qv::Collider>().size(), 1u) << bone;
        auto* joint = g->getComponent<qv::ConfigurableJoint>();
        // The root starts the chain of joints, so it has a body but nothing to hang from: 13
        // bodies, 12 joints.
        if (bone == "Root_M") {
            EXPECT_EQ(joint, nullptr);
            continue;
        }
        ASSERT_NE(joint, nullptr) << bone;
        EXPECT_EQ(joint->connectedBody(),
                  g->transform().parent()->gameObject().getComponent<qv::Rigidbody>())
            << bone;
        // The pivot is where the bone sits on its parent.
        EXPECT_LT(glm::length(joint->anchorWorld() - joint->connectedAnchorWorld()), 1e-4f) << bone;
    }
    auto* anim = Common::FindDeep(model, "woman_farm")->getComponent<qv::Animator>();
    ASSERT_NE(anim, nullptr);

    // The soles stand where the runner's cable point will be.
    qv::Vec3 lowest(0, 1e9f, 0);
    // The sole is taken as a point 0.205 below the knee's origin in the knee's own frame. The
    // lower of the two feet counts, and the huge starting height lets the first foot replace it.
    for (const char* foot : {"Knee_L", "Knee_R"}) {
        qv::Transform& t = Common::FindDeep(model, foot)->transform();
        lowest.y = std::min(lowest.y, t.transformPoint(qv::Vec3(0, -0.205f, 0)).y);
    }
    EXPECT_NEAR(lowest.y, kFigureSoleHeight, 0.02f);

    // The shock effects are there, switched off.
    auto* prefab = model.getComponent<PlayerPrefabCtrl>();
    ASSERT_NE(prefab, nullptr);
    ASSERT_EQ(prefab->effectPrefab.size(), 2u);
    for (auto& e : prefab->effectPrefab) {
        // Stops here on an empty reference, since the next two checks go through it.
        ASSERT_TRUE(e);
        EXPECT_FALSE(e->activeSelf());
        EXPECT_FALSE(e->getComponentsInChildren<qv::MeshRenderer>(true).empty());
    }
}

TEST(FigureModel, RunnerAndWalkersWearDifferentColours) {
    qv::World w;
    qv::GameObject& a = w.createObject("a");
    qv::GameObject& b = w.createObject("b");
    buildFigure(a, FigureLook::Runner);
    buildFigure(b, FigureLook::Walker);
    for (const char* bone : {"Spine1_M", "Hip_L", "Head_M"}) {
        // Colours are compared through the first vertex of each bone's mesh, so a look has to
        // differ in the mesh's vertex colours for this to pass.
        auto* ra = Common::FindDeep(a, bone)->getComponent<qv::MeshRenderer>();
        auto* rb = Common::FindDeep(b, bone)->getComponent<qv::MeshRenderer>();
        ASSERT_TRUE(ra && rb && ra->mesh() && rb->mesh());
        ASSERT_FALSE(ra->mesh()->colors().empty());
        EXPECT_NE(ra->mesh()->colors()[0], rb->mesh()->colors()[0]) << bone;
    }
}

// Let go of everything, as a fall does, over the game's ground: the body must
// come down in one piece and lie still on the ground, its joints within
// their limits.
TEST(FigureModel, FallsAsARagdollAndComesToRest) {
    qv::World w;
    configurePhysics(w);
    qv::GameObject& ground = w.createObject("ground");
    // The height limits at the end of the test are measured from y = 0, where this plane is
    // expected to lie.
    ground.addComponent<qv::PlaneCollider>().setLayer(kLayerGround);
    qv::GameObject& model = w.instantiate(playerModelTemplate(), qv::Vec3(0, 2, 0));
    // Collected once and used until the end, which holds because nothing here destroys the model.
    std::vector<qv::Rigidbody*> bodies = model.getComponentsInChildren<qv::Rigidbody>();
    ASSERT_EQ(bodies.size(), 13u);
    // The bodies start out kinematic, as the hierarchy test checks. Until that is switched off,
    // neither gravity nor the joints would move them.
    for (auto* rb : bodies)
        rb->setKinematic(false);
    // An enabled animator turns the bones on each tick and would fight the physics for the same
    // transforms.
    Common::FindDeep(model, "woman_farm")->getComponent<qv::Animator>()->setEnabled(false);
    // A shove and a spin, like a knock from a walking figure.
    auto* root = Common::FindDeep(model, "Root_M")->getComponent<qv::Rigidbody>();
    // Only the root is pushed. The other twelve bodies have to be pulled along through their
    // joints, which is what strains them.
    root->addForce(qv::Vec3(2, 5, 3), qv::ForceMode::VelocityChange);
    root->addRelativeTorque(qv::Vec3(8, -5, 3), qv::ForceMode::VelocityChange);

    // Holds the widest gap between the two halves of a joint, over every joint and every one of
    // the 300 steps, so a limb that comes apart and snaps back is still noticed.
    float worstGap = 0;
    for (int i = 0; i < 300; ++i) {
        w.tick(kDt);
        for (auto* j : model.getComponentsInChildren<qv::ConfigurableJoint>())
            worstGap =
                std::max(worstGap, glm::length(j->anchorWorld() - j->connectedAnchorWorld()));
    }
    // Two more seconds to settle, seven in all, before the resting pose is judged.
    run(w, 2.0f);
    EXPECT_LT(worstGap, 0.03f) << "a limb tore off";
    for (auto* rb : bodies) {
        // A simulation that blew up gives NaN or infinity. The test stops at that, as height and
        // speed say nothing then.
        qv::Vec3 p = rb->transform().position();
        ASSERT_TRUE(qv::math::isFinite(p)) << rb->gameObject().name();
        EXPECT_GT(p.y, -0.02f) << rb->gameObject().name() << " sank into the ground";
        EXPECT_LT(p.y, 0.35f) << rb->gameObject().name() << " is not lying down";
        EXPECT_LT(glm::length(rb->velocity()), 0.2f) << rb->gameObject().name() << " still moves";
    }
    // Knees only bend one way: the shin never points forward of the thigh by much.
    for (const char* side : {"_L", "_R"}) {
        qv::Transform& knee = Common::FindDeep(model, std::string("Knee") + side)->transform();
        qv::Transform& hip = Common::FindDeep(model, std::string("Hip") + side)->transform();
        // The knee's rotation as seen from the hip. If both agree, the shin is (0, -1, 0) and its
        // z is 0; a forward bend of about 8.6 degrees reaches the limit of 0.15, while a backward
        // bend makes z negative and passes.
        qv::Quat rel = glm::inverse(hip.rotation()) * knee.rotation();
        qv::Vec3 shin = rel * qv::Vec3(0, -1, 0); // in the thigh's frame
        EXPECT_LT(shin.z, 0.15f) << side << ": knee bent the wrong way";
    }
}

TEST(FigureModel, ControllerHasTheJumpsTheWalkAndTheWayBack) {
    auto c = figureAnimatorController();
    // The streamed front() is evaluated only when the assertion fails, so it is not called on an
    // empty list.
    ASSERT_TRUE(c->problems().empty()) << c->problems().front();
    // The find methods return an index, and a negative one means the name is unknown.
    for (const char* trigger : {"Jump001", "Jump002", "Jump003", "Jump101", "reset", "Enemy001"})
        EXPECT_GE(c->findTrigger(trigger), 0) << trigger;
    EXPECT_GE(c->findFloat("Speed"), 0);
    for (int s = 0; s < c->stateCount(); ++s)
        EXPECT_FALSE(c->state(s).behaviours.empty()) << c->state(s).name;

    qv::World w;
    qv::GameObject& holder = w.createObject("figure");
    qv::GameObject& figure = buildFigure(holder, FigureLook::Runner);
    auto* anim = figure.getComponent<qv::Animator>();
    std::vector<std::string> entered;
    // Subscribed before the first tick, so the entry into the starting state is recorded too. The
    // callback holds a reference to the list, which must outlive the ticks.
    for (auto* b : anim->getBehaviours<StateMachineCtrl>())
        b->SetStateEnterEventWithState(
            [&](const qv::AnimatorStateInfo& info) { entered.push_back(info.name); });
    qv::Transform& knee = Common::FindDeep(figure, "Knee_L")->transform();
    // Taken before anything has ticked. The running pose must later come back to within one degree
    // of it.
    qv::Quat rest = knee.localRotation();

    // Each big jump bends the knees somewhere in its first half.
    for (const char* jump : {"Jump001", "Jump002", "Jump003", "Jump101"}) {
        anim->setTrigger(jump);
        float most = 0;
        // Keeps the largest turn away from the rest pose, since the knee may have straightened
        // again by the last of the 20 steps.
        for (int i = 0; i < 20; ++i) {
            w.tick(kDt);
            most =
                std::max(most, glm::degrees(glm::angle(knee.localRotation() * glm::inverse(rest))));
        }
        EXPECT_EQ(anim->currentStateName(), jump);
        EXPECT_GT(most, 20.0f) << jump;
        // "reset" fades back to the running pose and then rests in it.
        anim->setTrigger("reset");
        run(w, 0.6f);
        // Each round must end here, so that the next jump starts from the same state.
        EXPECT_EQ(anim->currentStateName(), "Run");
        EXPECT_LT(glm::degrees(glm::angle(knee.localRotation() * glm::inverse(rest))), 1.0f);
    }
    EXPECT_EQ(entered.front(), "Run");
    // The state is called "Reset", with a capital, while the trigger that leads to it is "reset".
    EXPECT_NE(std::find(entered.begin(), entered.end(), "Reset"), entered.end());

    // Walking loops at the float "Speed".
    anim->setFloat("Speed", 2.0f);
    anim->setTrigger("Enemy001");
    run(w, 0.1f);
    EXPECT_EQ(anim->currentStateName(), "Walk");
    // 180 further steps without a new trigger: the walk must not run out and leave its state.
    run(w, 3.0f);
    EXPECT_EQ(anim->currentStateName(), "Walk");
}

TEST(FigureModel, FallEffectSpreadsAndGoes) {
    qv::World w;
    qv::GameObject& effect = w.instantiate(dropEffectTemplate());
    // Tells whether the object still exists after it is destroyed. The plain reference and the
    // puff pointer cannot, so they are not used after the second run.
    qv::Ref<qv::GameObject> ref(&effect);
    ASSERT_FALSE(effect.transform().children().empty());
    qv::Transform* puff = effect.transform().child(0);
    float startDist = glm::length(puff->localPosition());
    run(w, 0.4f);
    ASSERT_TRUE(ref);
    EXPECT_GT(glm::length(puff->localPosition()), startDist);
    // 1.4 s in total: the effect must live past 0.4 s and be gone by now.
    run(w, 1.0f);
    EXPECT_FALSE(ref) << "the effect stays around";
}
