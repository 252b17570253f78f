// The runner inside the real game: its set-up, a jump seen frame by frame,
// the mirror while running backward, span changes, slopes and the title.
#include "PlayerWorld.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiText.h"
#include "game/flow/Common.h"
#include "game/flow/TimeFormat.h"
#include "game/player/PlayerPrefabCtrl.h"
#include "game/stage/CableCtrl.h"
#include "game/stage/CableMeasure.h"
#include "game/stage/CablePartCtrl.h"
#include "game/stage/PowerTowerCtrl.h"
#include "game/ui/AudioCtrl.h"
#include "game/ui/CameraCtrl.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

CableCtrl* cableAt(const qv::Ref<qv::GameObject>& tower, int slot) {
    auto* t = tower ? tower->getComponent<PowerTowerCtrl>() : nullptr;
    return t ? t->cables[static_cast<size_t>(slot)]->getComponent<CableCtrl>() : nullptr;
}

// A cable is free while its near anchor's body uses gravity.
bool isReleased(CableCtrl& cable) {
    return cable.cablePos[0]->getComponent<qv::Rigidbody>()->useGravity();
}

// How many of the stage's cable part lines are drawn and how many there
// are, and the same for the decorations switched on along them.
struct CableLook {
    int lines = 0, linesDrawn = 0, decorations = 0, decorationsDrawn = 0;
};
CableLook cableLook(StageCtrl& stage) {
    CableLook look;
    for (const auto& tower : stage.powerTowers)
        for (int slot = 0; slot < 6; ++slot)
            for (const auto& part : cableAt(tower, slot)->cableParts) {
                auto* pc = part->getComponent<CablePartCtrl>();
                auto* line = pc->cablePartLine->getComponent<qv::LineRenderer>();
                ++look.lines;
                look.linesDrawn += line->enabled() ? 1 : 0;
                for (const auto& d : pc->cablePartEffect)
                    if (d->activeSelf()) {
                        ++look.decorations;
                        look.decorationsDrawn +=
                            d->getComponent<qv::MeshRenderer>()->enabled() ? 1 : 0;
                    }
            }
    return look;
}

int towerIndexOf(const qv::Ref<qv::GameObject>& tower) {
    return tower ? tower->getComponent<PowerTowerCtrl>()->index : -1;
}

// A flick drag in pixels for a direction in degrees and a length in
// hundredths of the 960-pixel screen height.
qv::Vec2 flick(float degrees, float length) {
    float a = degrees * 3.14159265f / 180.0f;
    return qv::Vec2(std::cos(a), std::sin(a)) * (length / 100.0f * 960.0f);
}

} // namespace

TEST(PlayerSetUp, TheModelHangsUnderTheRunnerWithSwingingLegs) {
    PlayerWorld w(1);
    PlayerCtrl& p = w.player();
    ASSERT_TRUE(w.runUntil([&] { return static_cast<bool>(p.currentPowerTower); }, 1.0f));

    // Placed one unit past the start tower, all three position buffers alike.
    auto* start = w.stage().startPowerTower->getComponent<PowerTowerCtrl>();
    EXPECT_FLOAT_EQ(p.posDistance,
                    start->distance[static_cast<size_t>(p.moveActiveCableIndex)] + 1);
    EXPECT_EQ(p.posBuf, p.posBufOld);
    EXPECT_EQ(p.posBuf, p.posBufOld2);

    ASSERT_TRUE(p.playerModel);
    EXPECT_TRUE(p.playerModel == p.playerObject);
    EXPECT_EQ(p.playerModel->transform().parent(), &p.transform());
    qv::Vec3 local = p.playerModel->transform().localPosition();
    EXPECT_NEAR(local.y, -0.322f, 1e-6f);
    EXPECT_NEAR(local.x, 0.0f, 1e-6f);
    ASSERT_TRUE(p.animator);
    EXPECT_FALSE(p.animator->enabled());
    auto* box = p.gameObject().getComponent<qv::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->enabled());
    EXPECT_TRUE(box->isTrigger());

    EXPECT_EQ(p.AllRagdollRigidbodies.size(), 1u);
    EXPECT_EQ(p.AllRagdollBoxColliders.size(), 1u);
    EXPECT_EQ(p.FreeRagdollRigidbodies.size(), 2u);
    EXPECT_EQ(p.FreeRagdollCapsuleColliders.size(), 2u);
    EXPECT_EQ(p.FixRagdollRigidbodies.size(), 4u);
    EXPECT_EQ(p.FixRagdollSphereColliders.size(), 4u);
    const char* fix[] = {"Scapula_L", "Scapula_R", "Neck_M", "Spine1_M"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.FixRagDoll[static_cast<size_t>(i)]->name(), fix[i]);
    // The runner's own box collider is among the whole body's.
    bool ownBox = false;
    for (auto& b : p.AllRagdollBoxColliders[0])
        ownBox = ownBox || b.get() == box;
    EXPECT_TRUE(ownBox);

    // The legs are physical, everything else follows; no bone collides.
    for (auto& rb : p.AllRagdollRigidbodies[0]) {
        const std::string& bone = rb->gameObject().name();
        bool leg = bone.rfind("Hip_", 0) == 0 || bone.rfind("Knee_", 0) == 0;
        EXPECT_EQ(rb->isKinematic(), !leg) << bone;
    }
    for (auto* c : p.playerModel->getComponentsInChildren<qv::Collider>())
        EXPECT_FALSE(c->enabled()) << c->gameObject().name();

    // A second set-up throws the model away and starts over.
    qv::Ref<qv::GameObject> old = p.playerModel;
    p.jumpFlg = p.noDamageFlg = p.voltFlg = p.dropFlg = true;
    p.speed = p.velocity = 7;
    p.initialize();
    EXPECT_FALSE(p.jumpFlg || p.noDamageFlg || p.voltFlg || p.dropFlg);
    EXPECT_EQ(p.speed, 0.0f);
    EXPECT_EQ(p.velocity, 0.0f);
    // The lists hold the new model only, even while the old one is still there.
    for (auto& rb : p.AllRagdollRigidbodies[0])
        EXPECT_TRUE(rb->transform().isChildOf(&p.playerModel->transform()));
    EXPECT_EQ(p.AllRagdollRigidbodies[0].size(), 13u);
    w.tick();
    EXPECT_FALSE(old);
    ASSERT_TRUE(p.playerModel);
    EXPECT_EQ(p.gameObject().getComponentsInChildren<PlayerPrefabCtrl>().size(), 1u);
}

TEST(PlayerSetUp, HeldFacingTheNextTowerUntilPlayStartsThenTheCablesAndTheClockShow) {
    PlayerWorld w(1);
    PlayerCtrl& p = w.player();
    ASSERT_TRUE(w.runUntil([&] { return static_cast<bool>(p.currentPowerTower); }, 1.0f));
    w.tick(3);
    ASSERT_FALSE(w.main().inGameFlg) << "the cables cannot have settled yet";
    CableCtrl* cable = cableAt(p.currentPowerTower, p.moveActiveCableIndex);
    qv::Vec3 on = cable->calcCablePos(p.posPercent);
    EXPECT_LT(glm::length(p.transform().position() - on), 1e-4f);
    auto* tower = p.currentPowerTower->getComponent<PowerTowerCtrl>();
    qv::Vec3 toNext = tower->nextPowerTower->transform().position() - tower->transform().position();
    qv::Vec3 facing = p.transform().forward();
    EXPECT_GT(glm::dot(glm::normalize(qv::Vec3(toNext.x, 0, toNext.z)), facing), 0.999f);
    EXPECT_FALSE(w.main().timePanel->activeSelf());
    CableLook settling = cableLook(w.stage());
    EXPECT_GT(settling.lines, 0);
    EXPECT_GT(settling.decorations, 0);
    EXPECT_EQ(settling.linesDrawn, 0) << "the cables are hidden while they settle";
    EXPECT_EQ(settling.decorationsDrawn, 0) << "and so are the birds and balls on them";

    ASSERT_TRUE(w.runUntilPlaying());
    EXPECT_EQ(w.countOf("info: ローディング終了のメッセージバスをUIに送信"), 1);
    w.tick();
    CableLook playing = cableLook(w.stage());
    EXPECT_EQ(playing.linesDrawn, settling.lines);
    EXPECT_EQ(playing.decorationsDrawn, settling.decorations);
    // Running on, the camera publishes the heading of its travel (still, it would read -180).
    w.tick(60);
    auto* travel = w.main().mainCamera->getComponent<CameraCtrl>();
    ASSERT_NE(travel, nullptr);
    EXPECT_GT(travel->angleX, -180.0f);
    EXPECT_LT(travel->angleX, -45.0f) << "about level travel reads near -90";
    EXPECT_TRUE(w.main().timePanel->activeSelf());
    EXPECT_TRUE(w.main().flickGuide->activeSelf());
    w.runUntil([&] { return w.main().currentTime >= 30.5f; }, 40.0f);
    // The clock advances before the runner's step, so the text is this frame's time.
    auto* text = w.main().timeText->getComponent<qv::UiText>();
    EXPECT_EQ(text->text, formatTime(w.main().currentTime));
    EXPECT_EQ(text->text.substr(0, 5), "0:30.");
    EXPECT_EQ(w.stage().scoreTime, w.main().currentTime);
}

// Frames shorter than a physics step must not let play start on cables that
// have not moved yet: the six cables under the runner have been simulated
// into their sag, and they are still, whatever the frame time.
TEST(PlayerSetUp, PlayStartsOnSettledCablesWhateverTheFrameTime) {
    for (int stageNumber : {0, 1, 2, 3}) {
        for (float dt : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f, 0.003f}) {
            std::string what = fmt::format("stage {} frame time {:.4f}", stageNumber, dt);
            PlayerWorld w(stageNumber);
            w.dt = dt;
            ASSERT_TRUE(w.runUntil([&] { return w.main().inGameFlg; }, 4.0f)) << what;
            const auto& tower = w.player().currentPowerTower;
            float speed = 0.0f;
            for (int slot = 0; slot < 6; ++slot) {
                CableCtrl* cable = cableAt(tower, slot);
                CableShape shape = measureCable(*cable);
                EXPECT_GE(shape.sagPercent, 2.0f) << what << " slot " << slot;
                EXPECT_LE(shape.sagPercent, 10.0f) << what << " slot " << slot;
                speed += cable->partsVelocity();
            }
            EXPECT_LE(speed, 2.0f) << what;
        }
    }
}

TEST(PlayerJump, ADistanceTweenAnArcAndALandingOnTheTargetCable) {
    PlayerWorld w(1);
    PlayerCtrl& p = w.player();
    ASSERT_TRUE(w.runUntilPlaying());
    w.tick(30);
    ASSERT_EQ(p.moveActiveCableIndex, 1);
    qv::Ref<qv::GameObject> takeOffTower = p.currentPowerTower;

    // Up from slot 1 is slot 0; 24 is a big flick.
    w.drag(flick(90, 24));
    ASSERT_TRUE(p.jumpFlg);
    float speedAtTakeOff = p.speed;
    qv::Vec3 startPos = p.transform().position();
    EXPECT_TRUE(p.animator->enabled());
    auto jumps = w.linesStarting("trace: jump from slot 1 to slot 0: distance ");
    ASSERT_EQ(jumps.size(), 1u);
    float startbuf = 0, endbuf = 0, jumpTime = 0;
    ASSERT_EQ(std::sscanf(jumps[0].c_str(),
                          "trace: jump from slot 1 to slot 0: distance %f to %f in %f", &startbuf,
                          &endbuf, &jumpTime),
              3);
    EXPECT_FLOAT_EQ(jumpTime, 0.6f);
    PlayerCtrl::JumpPlan plan = PlayerCtrl::planJump(speedAtTakeOff, 24.0f, true);
    EXPECT_GT(endbuf - startbuf, plan.forward * 0.5f);

    // A second flick in the air: logged, ignored.
    w.drag(flick(-90, 24), 2);
    EXPECT_EQ(w.linesStarting("trace: jump from slot").size(), 1u);
    EXPECT_EQ(w.countOf("info: jumpToExec called"), 2);

    float highest = 0, turned = 0;
    while (p.jumpFlg) {
        // The slot flips once more than half of the distance is covered.
        bool pastHalf = (endbuf - startbuf) * 0.5f > endbuf - p.posDistance;
        EXPECT_EQ(p.moveActiveCableIndex, pastHalf ? 0 : 1) << p.posDistance;
        EXPECT_LT(glm::length(p.transform().position() - startPos), 1e-4f)
            << "the runner's own point stays at the take-off in the air";
        qv::Vec3 m = p.playerModel->transform().position();
        highest = std::max(highest, m.y - startPos.y);
        qv::Quat r = p.playerModel->transform().localRotation();
        turned = std::max(turned, glm::degrees(glm::angle(r)));
        w.tick();
    }
    // The arc is as high as the jump is long (the target cable lies 2 above).
    EXPECT_GT(highest, 0.6f);
    EXPECT_GT(turned, 170.0f) << "no somersault";
    EXPECT_LT(glm::angle(p.playerModel->transform().localRotation()), 0.2f);

    // Landed: on the target cable, the model back under the runner, that cable free.
    EXPECT_EQ(p.moveActiveCableIndex, 0);
    CableCtrl* landing = cableAt(p.currentPowerTower, 0);
    EXPECT_TRUE(isReleased(*landing));
    EXPECT_NEAR(p.playerModel->transform().localPosition().y, -0.322f, 1e-5f);
    EXPECT_EQ(p.posBuf, p.posBufOld2);
    EXPECT_FALSE(isReleased(*cableAt(takeOffTower, 1))) << "the take-off cable stays frozen";

    // The first step after the landing hardly moves: the runner keeps facing
    // along its span rather than snapping round for a frame.
    auto yawOf = [](qv::Vec3 f) { return std::atan2(f.x, f.z) * qv::kRad2Deg; };
    auto* span = p.currentPowerTower->getComponent<PowerTowerCtrl>();
    float along =
        yawOf(span->nextPowerTower->transform().position() - span->transform().position());
    w.tick();
    EXPECT_NEAR(qv::math::wrapDegrees(yawOf(p.transform().forward()) - along + 180) - 180, 0, 3);

    // The landing rocks the cable it lands on.
    w.tick(5);
    EXPECT_GT(landing->partsVelocity(), 0.5f);
    // The animation hands back 0.3 s after it returns to the running pose.
    EXPECT_TRUE(p.animator->enabled());
    w.tick(30);
    EXPECT_FALSE(p.animator->enabled());
}

TEST(PlayerFlick, RunningBackwardSwapsLeftAndRight) {
    PlayerWorld w(1);
    PlayerCtrl& p = w.player();
    ASSERT_TRUE(w.runUntilPlaying());
    w.tick(30);
    ASSERT_EQ(p.moveActiveCableIndex, 1);
    // Right from the right column goes nowhere...
    w.drag(flick(0, 15));
    EXPECT_EQ(w.countOf("info: 右へ"), 1);
    EXPECT_FALSE(p.jumpFlg);
    // ...but running backward the same drag is a flick to the left.
    w.tick(10);
    // Backward running lasts only until the next run step, so the speed is
    // set between the press and the release.
    using T = qv::InputEvent::Type;
    qv::Vec2 at(270, 480);
    w.world.input().queueEvent({T::MouseMove, at, 0, 0, qv::Key::Unknown});
    w.world.input().queueEvent({T::MouseDown, at, 0, 0, qv::Key::Unknown});
    w.tick();
    p.speed = -5.0f;
    w.world.input().queueEvent({T::MouseMove, at + flick(0, 15), 0, 0, qv::Key::Unknown});
    w.world.input().queueEvent({T::MouseUp, at + flick(0, 15), 0, 0, qv::Key::Unknown});
    w.tick();
    EXPECT_EQ(w.countOf("info: 左へ"), 1);
    EXPECT_TRUE(p.jumpFlg);
    EXPECT_EQ(w.linesStarting("trace: jump from slot 1 to slot 4").size(), 1u);
    EXPECT_EQ(w.countOf("info: speedBuf 3.5"), 1) << "backward speed counts as 3.5";
}

TEST(PlayerFlick, TapsAndSlowDragsDoNotJump) {
    PlayerWorld w(1);
    PlayerCtrl& p = w.player();
    ASSERT_TRUE(w.runUntilPlaying());
    w.tick(10);
    w.drag(qv::Vec2(0, 0), 2); // a click
    EXPECT_EQ(w.countOf("info: 距離：0"), 1);
    // The mouse's release sounds the jump cue, jump or not.
    AudioCtrl* audio = AudioCtrl::instance.get();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->audioSource->clip(), audio->audioClips[AudioCtrl::Jump]);
    EXPECT_FALSE(w.main().flickGuide->activeSelf());
    EXPECT_FALSE(p.jumpFlg);
    w.drag(flick(90, 20), 25); // 0.42 s: too slow for a flick
    EXPECT_EQ(w.linesStarting("info: 距離：").size(), 1u);
    EXPECT_FALSE(p.jumpFlg);
}

TEST(PlayerRun, CrossingToTheNextSpanFreezesTheCableLeftBehind) {
    PlayerWorld w(1);
    PlayerCtrl& p = w.player();
    ASSERT_TRUE(w.runUntilPlaying());
    w.tick(20);
    // Hop to slot 0 (up), which releases that cable under the runner.
    w.drag(flick(90, 10));
    ASSERT_TRUE(w.runUntil([&] { return !p.jumpFlg; }, 2.0f));
    qv::Ref<qv::GameObject> first = p.currentPowerTower;
    CableCtrl* cable = cableAt(first, 0);
    ASSERT_TRUE(isReleased(*cable));
    int before = towerIndexOf(first);
    ASSERT_TRUE(w.runUntil([&] { return towerIndexOf(p.currentPowerTower) != before; }, 30.0f));
    EXPECT_EQ(towerIndexOf(p.currentPowerTower), before + 1);
    EXPECT_FALSE(isReleased(*cable));
    EXPECT_FALSE(isReleased(*cableAt(p.currentPowerTower, 0))) << "the new span is left as it was";
}

namespace {

// A copy of the shipped stage files whose first play stage is a row of ten
// towers 18 units apart, each `drop` lower than the one before.
std::string rowOfTowers(float drop) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() /
                   ("qv-row-" + std::to_string(::getpid()) + "-" + std::to_string(int(drop * 10)));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path src = fs::path(QV_TEST_SOURCE_DIR) / "data" / "stages";
    for (const char* f : {"title.json", "stage2.json", "stage3.json"})
        fs::copy_file(src / f, dir / f);
    std::ifstream in(src / "stage1.json");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    size_t from = text.find("\"towers\"");
    size_t to = text.find("\"anchors\"");
    std::string row = "\"towers\": [";
    for (int k = 0; k < 10; ++k)
        row += (k ? ", [0, " : "[0, ") + std::to_string(40.0f - drop * static_cast<float>(k)) +
               ", " + std::to_string(18 * k) + "]";
    text.replace(from, to - from, row + "],\n  ");
    std::ofstream(dir / "stage1.json") << text;
    return dir.string();
}

// Seconds of play until the runner passes the fifth tower, and its top speed.
std::pair<float, float> runToFifthTower(const std::string& stages) {
    PlayerWorld w(1, stages);
    PlayerCtrl& p = w.player();
    if (!w.runUntilPlaying()) return {-1, 0};
    float top = 0;
    w.runUntil(
        [&] {
            top = std::max(top, p.speed);
            return towerIndexOf(p.currentPowerTower) >= 4;
        },
        120.0f);
    return {w.main().currentTime, top};
}

} // namespace

TEST(PlayerRun, ADownhillRowSpeedsTheRunnerUp) {
    auto level = runToFifthTower(rowOfTowers(0));
    auto downhill = runToFifthTower(rowOfTowers(4));
    ASSERT_GT(level.first, 0);
    ASSERT_GT(downhill.first, 0);
    EXPECT_LT(downhill.first, level.first * 0.75f)
        << "level " << level.first << " s, downhill " << downhill.first << " s";
    EXPECT_GT(downhill.second, level.second * 1.3f)
        << "top speed level " << level.second << ", downhill " << downhill.second;
    // Without a slope the runner still gets along, above a walk at the middle of a span.
    EXPECT_GT(level.second, 5.0f);
}

TEST(PlayerTitle, TheRunnerStandsOnItsCableWhileTheCameraTurnsSlowly) {
    PlayerWorld w(0);
    ASSERT_TRUE(w.runUntil([&] { return w.main().isTitle && w.main().inGameFlg; }, 5.0f));
    PlayerCtrl& p = w.player();
    w.tick(60);
    qv::Transform& camera = w.main().mainCamera->transform();
    qv::Vec3 where = p.transform().position();
    float distance = p.posDistance;
    qv::Vec3 look = p.posHumanDelay;
    qv::Vec3 f0 = camera.forward();
    float yaw0 = std::atan2(f0.x, f0.z) * qv::kRad2Deg;

    w.runUntil([] { return false; }, 5.0f);
    EXPECT_LT(glm::length(p.transform().position() - where), 1e-4f) << "the runner moved";
    EXPECT_EQ(p.posDistance, distance);
    EXPECT_LT(glm::length(
                  p.transform().position() -
                  cableAt(p.currentPowerTower, p.moveActiveCableIndex)->calcCablePos(p.posPercent)),
              1e-3f)
        << "not on its cable";
    EXPECT_TRUE(p.playerModel);
    qv::Vec3 f1 = camera.forward();
    float turned = qv::math::wrapDegrees(std::atan2(f1.x, f1.z) * qv::kRad2Deg - yaw0);
    EXPECT_NEAR(turned, 10.0f, 0.3f) << "two degrees a second";
    EXPECT_EQ(p.posHumanDelay, look) << "on the title the camera no longer looks at the runner";
    // It stays close behind the standing figure.
    EXPECT_LT(glm::length(camera.position() - p.human_root_m->transform().position()), 1.0f);
    // Turning, the camera brings the runner into the middle of a portrait
    // screen: the horizontal half-angle of the 60-degree lens at 9:16 is 18.
    float nearest = 180;
    w.runUntil(
        [&] {
            qv::Vec3 to = p.human_root_m->transform().position() - camera.position();
            qv::Vec3 f = camera.forward();
            float off = std::atan2(to.x, to.z) - std::atan2(f.x, f.z);
            nearest =
                std::min(nearest, std::fabs(qv::math::wrapDegrees(off * qv::kRad2Deg + 180) - 180));
            return false;
        },
        20.0f);
    EXPECT_LT(nearest, 5.0f) << "the runner never comes into view";
    // Flicks are not read on the title.
    w.drag(flick(90, 20));
    EXPECT_TRUE(w.linesStarting("info: 距離：").empty());
}
