/*
 * Runs the player along hanging cables in six slots and turns flicks into jumps between them.
 * posDistance, the distance along the current slot, is the leading value: runStep() or a jump's
 * tween moves it, and trackSpan() then turns it into the tower and the percent from which
 * positions are read. update() does this once a frame in a fixed order: input, clock or settling
 * wait, camera, run step, span, goal and line end, swing, hits. jumpFlg, dropFlg, voltFlg and
 * noDamageFlg decide which of these steps run, and delayed routines put the fall and shock flags
 * back. initialize() has to come first; until its delayed place() has set currentPowerTower,
 * update() stops after reading input.
 */
#include "game/player/PlayerCtrl.h"

#include "engine/core/World.h"
#include "engine/math/Functions.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "game/characters/EnemyCtrl.h"
#include "game/characters/EnemyVoltCtrl.h"
#include "game/content/stage/PhysicsLayers.h"
#include "game/flow/Common.h"
#include "game/flow/MainCtrl.h"
#include "game/flow/StateMachineCtrl.h"
#include "game/flow/TimeFormat.h"
#include "game/flow/TraceLines.h"
#include "game/player/PlayerPrefabCtrl.h"
#include "game/stage/CableCtrl.h"
#include "game/stage/PowerTowerCtrl.h"
#include "game/stage/StageCtrl.h"
#include "game/ui/AudioCtrl.h"
#include "game/ui/CameraCtrl.h"
#include "game/ui/FlashingImage.h"
#include "game/ui/Nudge.h"
#include "game/ui/SoundCues.h"
#include "game/ui/SyuchusenCtrl.h"

#include <cmath>
#include <fmt/format.h>
#include <memory>
#include <vector>

namespace {

// Where the model hangs under the runner: its soles on the cable.
const qv::Vec3 kModelOffset(0, -0.322f, 0);

// Releases longer than this after the press are not flicks.
constexpr float kFlickMaxTime = 0.4f;
// Shorter flicks are taps.
constexpr float kFlickMinLength = 3.0f;
// Summed part speed of the six cables under which they count as settled.
constexpr float kSettledSpeed = 2.0f;
// The slowest run step (1 unit/s at 60 frames/s) covers 0.017 units.
constexpr float kMinHeadingStep = 0.005f;

// Normalising an (almost) zero vector gives zero, not a NaN.
qv::Vec3 normalizedOrZero(qv::Vec3 v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : qv::Vec3(0);
}

// Null in gives null out, and so does an object without the component, so callers can chain
// lookups and test once at the end.
PowerTowerCtrl* towerCtrl(const qv::GameObject* tower) {
    return tower ? tower->getComponent<PowerTowerCtrl>() : nullptr;
}
PowerTowerCtrl* towerCtrl(const qv::Ref<qv::GameObject>& tower) {
    return towerCtrl(tower.get());
}

// Yaw, degrees, of a runner facing from `tower` to the next one.
float spanHeading(const qv::Ref<qv::GameObject>& tower) {
    // With the next tower straight along +z, 10 units on, this is atan2(0, -10) = 180, less 180
    // gives yaw 0; along +x it gives -270, the same as 90. The last tower has no next one, so both
    // points coincide and the result tells nothing about a span.
    PowerTowerCtrl* t = towerCtrl(tower);
    if (!t) return 0.0f;
    qv::Vec3 c = t->transform().position();
    qv::Vec3 n = t->nextPowerTower ? t->nextPowerTower->transform().position() : c;
    return qv::math::atan2(c.x - n.x, c.z - n.z) * qv::kRad2Deg - 180.0f;
}

// Used for the trace line only, where -1 stands for no tower.
int towerIndex(const qv::Ref<qv::GameObject>& tower) {
    PowerTowerCtrl* t = towerCtrl(tower);
    return t ? t->index : -1;
}

qv::Vec3 anchorOf(PowerTowerCtrl& tower, int slot) {
    // A negative slot turns into a huge index here and fails the size test below, so it falls back
    // to the tower's own position like a slot that is missing.
    size_t i = static_cast<size_t>(slot);
    if (i < tower.cablePos.size() && tower.cablePos[i])
        return tower.cablePos[i]->transform().position();
    return tower.transform().position();
}

// The whole length of a slot; a slot the stage does not have has none.
float lineLength(const StageCtrl& stage, int slot) {
    // The cast may wrap for a negative slot, but the sign is tested before the index is used. With
    // a length of 0, goalTest() and endOfLineTest() take any positive distance as past the end.
    size_t i = static_cast<size_t>(slot);
    return slot >= 0 && i < stage.allDistance.size() ? stage.allDistance[i] : 0.0f;
}

// The state of one jump, shared by its two tweens and its animation listener.
struct JumpRecord {
    // The slot becomes the active one in the middle of the distance tween, not at take-off.
    int moveJumpToCableIndex = 0;
    float jumpSpeed = 0;
    // Asks for the kick to the cable on landing; the one at take-off is given by
    // jumpToDirectionSet() itself.
    bool cableMoveFlg = false;
    bool upFlg = false;
    // startbuf is a distance on the slot being left and endbuf one on the target slot. The slots
    // have their own lengths, so the difference is not simply the way jumped forward.
    float startbuf = 0;
    float endbuf = 0;
    // World positions for the model's flight, both fixed at take-off: a cable that sways during
    // the jump does not bend the path.
    qv::Vec3 startPos{0};
    qv::Vec3 targetPos{0};
    float jumpTime = 0;
};

} // namespace

// ---------------------------------------------------------------- the rules

float PlayerCtrl::Cross2D(float a_x, float a_y, float b_x, float b_y) {
    // Positive when b lies counterclockwise of a: (1, 0) and (0, 1) give 1. Parallel vectors, or a
    // zero one, give 0.
    return a_x * b_y - a_y * b_x;
}

// Degrees, 0 to the right and counting counterclockwise. Each direction has 45 degrees centred on
// its axis: 100 is U, and 112.5 lies on a border and becomes UL because that row is asked first. A
// NaN fails every comparison and gives nothing.
std::optional<PlayerCtrl::JUMP_DIREC> PlayerCtrl::directionOfAngle(float a) {
    // In table order: a value on a border belongs to the earlier row.
    if (a >= 112.5f && a <= 157.5f) return UL;
    if (a >= 67.5f && a <= 112.5f) return U;
    if (a >= 22.5f && a <= 67.5f) return UR;
    if (a >= -22.5f && a <= 22.5f) return R;
    if (a >= -67.5f && a <= -22.5f) return DR;
    if (a >= -112.5f && a <= -67.5f) return D;
    if (a >= -157.5f && a <= -112.5f) return DL;
    // Left is the one sector cut in two by the jump from 180 to -180.
    if ((a >= 157.5f && a <= 180.0f) || (a >= -180.0f && a <= -157.5f)) return L;
    return std::nullopt;
}

// Sideways is mirrored while running backward, when the camera looks the other way along the
// cable. A flick of (10, 10) is 45 degrees and UR at speed 2, but at speed -2 it is read as (-10,
// 10), 135 degrees and UL.
std::optional<PlayerCtrl::JUMP_DIREC> PlayerCtrl::classifyFlick(qv::Vec2 v, float speed) {
    float f = speed >= 0.0f ? v.x : -v.x;
    return directionOfAngle(qv::math::atan2(v.y, f) * qv::kRad2Deg);
}

// The rows are picked by the JUMP_DIREC value, so the enum and the table must keep the same order.
// -1 means no cable that way: a flick to the right from slot 1 finds none, from slot 4 it leads to
// slot 1. A target may also be the slot itself, as up from slot 0, which is a jump on the spot's
// own cable. scale and x are the kick for the cable being left. The table is static, so the
// returned pointer stays good.
const PlayerCtrl::JumpRule* PlayerCtrl::jumpRule(int jumpDirec) {
    // Slots 0, 1, 2 are the right column and 3, 4, 5 the left, each from the top.
    // clang-format off
    static const JumpRule table[8] = {
        //            from 0  1  2  3  4  5      up     scale  x
        {"上へ",     {{ 0,  0,  1,  3,  3,  4}}, true,  100.0f,  0.0f},
        {"右上へ",   {{ 0,  0,  1,  0,  0,  1}}, true,   75.0f, -1.0f},
        {"右へ",     {{-1, -1, -1,  0,  1,  2}}, true,   75.0f, -1.0f},
        {"右下へ",   {{-1, -1, -1,  1,  2,  2}}, false,  75.0f, -1.0f},
        {"下へ",     {{ 1,  2, -1,  4,  5, -1}}, false, 100.0f,  0.0f},
        {"左下へ",   {{ 4,  5,  5, -1, -1, -1}}, false,  75.0f,  1.0f},
        {"左へ",     {{ 3,  4,  5, -1, -1, -1}}, true,   75.0f,  1.0f},
        {"左上へ",   {{ 3,  3,  4,  3,  3,  4}}, true,   75.0f,  1.0f},
    };
    // clang-format on
    if (jumpDirec < 0 || jumpDirec > 7) return nullptr;
    return &table[jumpDirec];
}

// jumpSpeed is the flick's length in hundredths of the screen height. At speed 2 a flick of 30
// gives speedBuf 3.5, forward 3.5 * 30 / 50 = 2.1 units and 30 / 40 = 0.75 s in the air; flicks
// under 20 still take 0.5 s. Because of the floor of 3.5, a slow runner, or one with a negative
// speed, also jumps forward.
PlayerCtrl::JumpPlan PlayerCtrl::planJump(float speed, float jumpSpeed, bool upFlg) {
    JumpPlan plan;
    plan.speedBuf = std::max(speed, 3.5f);
    plan.forward = plan.speedBuf * jumpSpeed / 50.0f;
    plan.jumpTime = std::max(jumpSpeed / 40.0f, 0.5f);
    plan.lift = upFlg ? plan.jumpTime : 0.1f;
    // This and hop must stay exact opposites, split at 20: jumpToExec() picks the animation by hop
    // and the model's spin by somersault.
    plan.somersault = jumpSpeed >= 20.0f;
    plan.hop = jumpSpeed < 20.0f;
    return plan;
}

// A parabola over the jump's progress v: 0 at both ends, h at v = 0.5, and at v = 0.25 s is -0.5,
// which leaves 0.75 h. Starting and ending at 0 is what lets the model leave and meet the cable
// without a step.
float PlayerCtrl::arcLift(float v, float h) {
    float s = 2.0f * v - 1.0f;
    return h * (1.0f - s * s);
}

// Slopes weaker than 1 are raised to 1 with their sign kept, so a nearly level cable still changes
// the speed: 0.3 becomes 1, -0.3 becomes -1 and 0 counts as 1. Steeper values pass unchanged.
float PlayerCtrl::slopeFactor(float velocity) {
    if (velocity >= 0.0f && velocity < 1.0f) return 1.0f;
    if (velocity > -1.0f && velocity < 0.0f) return -1.0f;
    return velocity;
}

// step is the ground movement as (x, z) and spanYaw the direction from this tower to the next; the
// result is a yaw in degrees. When the step can't be trusted the span's own direction is used.
float PlayerCtrl::runHeading(qv::Vec2 step, float spanYaw, float speed) {
    // The way the run goes: along the span, or back along it while running backward.
    float travelYaw = speed < 0.0f ? spanYaw + 180.0f : spanYaw;
    float len = glm::length(step);
    // Too short a step has no usable direction, and after a landing, where old and new position
    // are the same, its length is 0.
    if (len <= kMinHeadingStep) return travelYaw;
    float r = travelYaw * qv::kDeg2Rad;
    qv::Vec2 travel(qv::math::sin(r), qv::math::cos(r));
    // The part of the step along the run. For yaw 0 and a step of (0.03, 0.04) it is 0.04; its
    // square 0.0016 is over half of 0.0025, so the step counts and gives a yaw of about 37
    // degrees. More than 45 degrees off the run, it would not.
    float along = glm::dot(step, travel);
    // Only a step that goes mostly the way of the run says where the runner
    // faces. The rest is the cable rocking under it (after a landing's kick it
    // moves 0.006 to 0.022 a frame, sideways and down): facing that way would
    // turn the runner round for a frame.
    if (along * along < len * len * 0.5f || along <= 0.0f) return travelYaw;
    return qv::math::atan2(step.x, step.y) * qv::kRad2Deg;
}

// The lower bound of 1 keeps the run going against a slope: speed 1.01 with velocity -1, a frame
// of 0.02 s and a base of 2 would be 0.97 and stays at 1. There is no upper bound.
float PlayerCtrl::runSpeed(float speed, float velocity, float deltaTime, float base) {
    return std::max(speed + velocity * deltaTime * base, 1.0f);
}

// Half a unit back from the root on the line toward the point ahead: root (0, 0, 0) and ahead (0,
// 0, 3) give (0, 0, -0.5). If the two coincide the target is the root itself.
qv::Vec3 PlayerCtrl::cameraTargetBehind(qv::Vec3 root, qv::Vec3 ahead) {
    return root - 0.5f * normalizedOrZero(ahead - root);
}

// One unit from the root, on the side where the last target was, so the camera trails the falling
// body instead of swinging round it. A root at the origin and a last target of (0, 0, -4) give (0,
// 0, -1).
qv::Vec3 PlayerCtrl::cameraTargetFalling(qv::Vec3 root, qv::Vec3 previousTarget) {
    return root - normalizedOrZero(root - previousTarget);
}

// Covers the share deltaTime / lag of the way that is left: with a lag of 0.3 s, a frame of 0.03 s
// closes a tenth of it. A frame as long as the lag arrives exactly, and a longer one goes beyond
// the target.
qv::Vec3 PlayerCtrl::follow(qv::Vec3 from, qv::Vec3 target, float deltaTime, float lag) {
    return from + (target - from) * deltaTime / lag;
}

// Pitch and yaw in degrees of a move from o to n. A level move has pitch 90 - 180 = -90, straight
// up gives 0 and straight down -180. The yaw follows the same convention as spanHeading().
qv::Vec2 PlayerCtrl::travelAngles(qv::Vec3 o, qv::Vec3 n) {
    qv::Vec2 d(o.x - n.x, o.z - n.z);
    float angleX = qv::math::atan2(glm::length(d), o.y - n.y) * qv::kRad2Deg - 180.0f;
    float angleY = qv::math::atan2(d.x, d.y) * qv::kRad2Deg - 180.0f;
    return qv::Vec2(angleX, angleY);
}

// One frame of the sideways swing. The three positions go from oldest to newest; a bend in the
// path starts the swing, and on a straight path the pull and the damping below are all that act on
// it.
void PlayerCtrl::swingStep(Swing& s, qv::Vec3 old2, qv::Vec3 old, qv::Vec3 now, float dt,
                           bool shocked) {
    // The turn of the last two steps, seen from above.
    s.cross = Cross2D(old2.x - old.x, old2.z - old.z, old.x - now.x, old.z - now.z);
    // Inside this band the old swing speed is kept, not cleared, so tremors of the cable don't
    // disturb a swing under way. A cross of 0.01 sets the speed to 0.5; 0.05 would be 2.5 and is
    // held at 1.5.
    if (s.cross < -0.002f || s.cross > 0.002f)
        s.angleSpeed = std::clamp(s.cross * 50.0f, -1.5f, 1.5f);
    // Per frame on purpose: the swing is tuned to the frame, not to seconds.
    s.angle += s.angleSpeed * 10.0f / (shocked ? 0.3f : 1.0f);
    // A single correction is enough: at the clamped speed of 1.5 a frame adds 15 degrees, or 50
    // while shocked, far less than a full turn.
    if (s.angle > 180.0f)
        s.angle -= 360.0f;
    else if (s.angle < -180.0f)
        s.angle += 360.0f;
    // Pulled back toward upright, and damped.
    if (s.angle > 0.0f)
        s.angleSpeed -= dt;
    else if (s.angle < 0.0f)
        s.angleSpeed += dt;
    // Takes away about half of the swing speed per second; a frame of 0.02 s multiplies it by
    // 0.99.
    s.angleSpeed *= 1.0f - 0.5f * dt;
}

// ---------------------------------------------------------------- set-up

void PlayerCtrl::initialize() {
    // The runner object lives on from one start to the next and only its model is replaced, so the
    // old one has to go before another is hung on.
    if (playerObject) playerObject->destroy();
    makePrefab();
    // Placing is put off, so the resets below are done by the time it runs.
    startRoutine(Common::DelayMethod([this] { place(); }));
    if (MainCtrl* main = MainCtrl::Instance(world())) {
        // With both flags down, update() goes through settleWait(), which alone starts play and
        // sets the clock to 0.
        main->inGameFlg = false;
        main->stageClearFlg = false;
    }
    velocity = 0.0f;
    speed = 0.0f;
    jumpFlg = false;
    dropFlg = false;
    noDamageFlg = false;
    voltFlg = false;
    forgetPresses();
    // No second has this value, so the first clock shown is traced as well.
    shownSecond_ = -1;
}

void PlayerCtrl::place() {
    StageCtrl* stage = currentStage();
    PowerTowerCtrl* start = stage ? towerCtrl(stage->startPowerTower) : nullptr;
    if (!start) {
        world().log().error("player: the stage has no start tower to place the runner on");
        return;
    }
    // Checked before the slot is used as an index: it is a field of the runner and may not fit
    // this stage's towers.
    int slot = moveActiveCableIndex;
    if (slot < 0 || slot >= static_cast<int>(start->distance.size())) {
        world().log().errorf("player: start slot {} is not a cable slot of the start tower", slot);
        return;
    }
    // One unit past the start tower. The previous distance is set to the same value, so no stretch
    // counts as run yet and crosses() can't report a hit.
    posDistance = start->distance[static_cast<size_t>(slot)] + 1.0f;
    posDistanceBack = posDistance;
    world().log().infof("posDistance {}", posDistance);
    world().log().infof("index {}", start->index);

    // The distance is turned into the tower whose span holds it and the share of that span, the
    // pair the position is read from.
    auto at = stage->calcCableDistance2Percent(slot, posDistance, stage->startPowerTower.get());
    currentPowerTower = qv::Ref<qv::GameObject>(at.tower);
    posPercent = at.percent;
    if (CableCtrl* cable = cableOf(currentPowerTower, slot))
        posBuf = cable->calcCablePos(posPercent);
    // Three equal positions mean no movement: the first frame gets no swing and no false heading
    // from wherever the runner stood before.
    posBufOld = posBuf;
    posBufOld2 = posBuf;

    world().log().infof("moveActiveCableIndex {}", slot);
    world().log().infof("posPercent {}", posPercent);
    world().log().infof("currentPowerTower.gameObject.name {}",
                        currentPowerTower ? currentPowerTower->name() : std::string("(none)"));
}

// Called for the first model and again after a fall, so it sets up everything that belongs to the
// model and leaves the run's own values alone.
void PlayerCtrl::makePrefab() {
    if (!playerPrefab) {
        world().log().error("player: no model template to wear");
        return;
    }
    qv::GameObject& model = world().instantiate(playerPrefab, qv::Vec3(0), qv::math::identity());
    playerObject = qv::Ref<qv::GameObject>(&model);
    model.transform().setParent(&transform(), true);
    // Set after the parent, since the offset is measured from the runner.
    model.transform().setLocalPosition(kModelOffset);
    // Two references to one object: initialize() removes the model through playerObject, drop()
    // through playerModel.
    playerModel = playerObject;

    setupRagdoll(model);
    // While the animator is off the bones are left to physics and code; jumpToExec() switches it
    // on for a jump and its state listener switches it off again.
    if (animator) animator->setEnabled(false);

    // Running pose: the legs swing, everything else follows the body; no bone collides.
    SetRagdoll(false, AllRagdollRigidbodies, AllRagdollCapsuleColliders, AllRagdollBoxColliders,
               AllRagdollSphereColliders);
    // The order matters: everything was switched off above, the free bones are switched on here,
    // and the fixed ones are switched off last, so a bone in both lists ends up fixed.
    SetRagdoll(true, FreeRagdollRigidbodies, FreeRagdollCapsuleColliders, FreeRagdollBoxColliders,
               FreeRagdollSphereColliders);
    SetRagdoll(false, FixRagdollRigidbodies, FixRagdollCapsuleColliders, FixRagdollBoxColliders,
               FixRagdollSphereColliders);
    // The swing is only for the eye: a few coarse passes look the same as the
    // world's fine ones, which are there for the cables.
    for (const auto& inner : FreeRagdollRigidbodies)
        for (const auto& rb : inner)
            if (rb) rb->setLanePasses(kLegLanePasses);

    if (auto* box = gameObject().getComponent<qv::BoxCollider>()) {
        box->setEnabled(true);
        box->setTrigger(true);
    }
}

// ---------------------------------------------------------------- the frame

void PlayerCtrl::update() {
    // Every step below depends on the flags the game controller holds, so without one the runner
    // stands still.
    MainCtrl* main = MainCtrl::Instance(world());
    if (!main) return;

    // Never while paused (the "Go Title?" dialog): the clock the flick is timed
    // on stands still. While shocked flicks are still watched, to be refused.
    if (!dropFlg && main->inGameFlg && !main->isTitle && !main->stageClearFlg &&
        world().timeScale() > 0.0f)
        readFlicks(*main);
    else
        forgetPresses();

    // Empty until place() has succeeded; a stage without a usable start tower stops here each
    // frame.
    if (!currentPowerTower) return;
    StageCtrl* stage = currentStage();
    if (!stage) return;

    // Three cases: play is on, the stage is cleared, or neither, when the cables are still
    // settling. settleWait() answers true in the very frame play begins, and the rest of the frame
    // then runs.
    if (main->inGameFlg || main->stageClearFlg) {
        if (!main->isTitle && !main->stageClearFlg) showClock(*main, *stage);
    } else if (!settleWait(*main, *stage)) {
        return;
    }

    // Before the run step, so it works with the position and span of the last frame. It also
    // stands before the test below, so the camera goes on after the goal, when the run itself has
    // stopped.
    CameraCalc();

    if (!main->inGameFlg) return;
    // Not during a jump, when the tween owns posDistance, and not during a fall, when the run
    // waits for the new model.
    if (!jumpFlg && !dropFlg && !main->isTitle) runStep(*stage);
    // Runs during jumps too: the tween only changes the distance and the slot, and the landing
    // reads the percent found here.
    trackSpan(*stage);
    // Has to come before endOfLineTest(), which folds posDistance back inside the line; after
    // that, a run past the end might no longer be seen as finished.
    if (!main->isTitle && !main->stageClearFlg) goalTest(*main, *stage);
    endOfLineTest(*main, *stage);
    speedLines(*main);
    if (!jumpFlg && !main->isTitle) swing();
    // After the run step, which has renewed posDistanceBack. The first test after a landing
    // therefore covers that one step and not the stretch flown over.
    if (!noDamageFlg) hitTests(*stage);
}

// Gathers this frame's flicks from the mouse, the first finger and the keys in one unit,
// hundredths of the screen height, then refuses them together or tries them in that order. Presses
// are remembered from frame to frame in the armed flags.
void PlayerCtrl::readFlicks(MainCtrl& main) {
    qv::Input& input = world().input();
    float h = static_cast<float>(input.screenHeight());
    // The height is the divisor for every flick below.
    if (h <= 0.0f) return;
    // A press on a button (or anything else of the UI that catches presses)
    // belongs to the UI: its release is no flick.
    const qv::UiSystem* ui = world().findSystem<qv::UiSystem>();
    auto forTheGame = [ui](qv::Vec2 p) { return !ui || !ui->catchesPress(p); };
    struct Flick {
        qv::Vec2 vector;
        float interval;
    };
    std::vector<Flick> flicks;
    bool pressedShocked = false;

    if (input.mouseButtonDown(0)) {
        qv::Vec2 p = input.mousePosition();
        mouseArmed_ = forTheGame(p);
        // The shock is noted at the press: a flick begun while shocked is refused even if the
        // shock ends before the release.
        mouseShockedPress_ = voltFlg;
        if (mouseArmed_) {
            mouseStartPos = qv::Vec3(p.x, p.y, 0);
            // One start time serves both the mouse and the finger, measured on the game's clock
            // and not on real time.
            currentTimeBack = main.currentTime;
        }
    } else if (input.mouseButtonUp(0)) {
        bool armed = mouseArmed_;
        mouseArmed_ = false;
        pressedShocked = pressedShocked || (armed && mouseShockedPress_);
        if (armed && main.currentTime - currentTimeBack < kFlickMaxTime) {
            qv::Vec2 p = input.mousePosition();
            // Dividing by the height alone keeps directions true and makes lengths independent of
            // the resolution: 216 pixels on a screen 1080 high are 20.
            flicks.push_back({qv::Vec2((p.x - mouseStartPos.x) / h * 100.0f,
                                       (p.y - mouseStartPos.y) / h * 100.0f),
                              main.currentTime - currentTimeBack});
        }
    }

    if (input.touchCount() > 0) {
        const qv::Touch& t = input.touch(0);
        if (t.phase == qv::TouchPhase::Began) {
            touchArmed_ = forTheGame(t.position);
            touchShockedPress_ = voltFlg;
            if (touchArmed_) {
                touchStartPos = t.position;
                currentTimeBack = main.currentTime;
            }
        } else if (t.phase == qv::TouchPhase::Ended || t.phase == qv::TouchPhase::Canceled) {
            // A touch the system cancelled is disarmed but makes no flick.
            bool armed = touchArmed_ && t.phase == qv::TouchPhase::Ended;
            touchArmed_ = false;
            pressedShocked = pressedShocked || (armed && touchShockedPress_);
            if (armed && main.currentTime - currentTimeBack < kFlickMaxTime)
                flicks.push_back({qv::Vec2((t.position.x - touchStartPos.x) / h * 100.0f,
                                           (t.position.y - touchStartPos.y) / h * 100.0f),
                                  main.currentTime - currentTimeBack});
        }
    }

    // Asked before read(), which may use up the waiting arrow: a flick finished now belongs to a
    // press from an earlier frame, and that frame's shock flag counts.
    bool keyWasWaiting = keyFlick_.waiting();
    if (auto flick = keyFlick_.read(input, main.currentTime)) {
        flicks.push_back({*flick, KeyFlick::kInterval});
        pressedShocked = pressedShocked || (keyWasWaiting && keyShockedPress_);
    }
    // Stays set for as long as an arrow waits and falls once none does, so a shock doesn't cling
    // to the next key press.
    keyShockedPress_ = keyFlick_.waiting() && (keyShockedPress_ || voltFlg);

    if (flicks.empty()) return;
    if (voltFlg || pressedShocked) {
        flickRefused(main,
                     voltFlg ? "the runner is shocked" : "pressed while the runner was shocked");
        flickBlocked(FlickBlock::Shocked);
        return;
    }
    // One cue per flick whichever device made it: the mouse, a finger or a
    // key (a touch that also arrives as a mouse press is one flick).
    playJumpSound();
    const bool wasJumping = jumpFlg;
    // jumpToDirectionSet() leaves its reason here. It is emptied before and after the loop so that
    // no reason from another frame is reported; a mere tap sets none and is not counted as
    // blocked.
    frameBlock_ = FlickBlock::None;
    for (const Flick& f : flicks)
        jumpToFlick(f.vector, f.interval);
    // A touch that also came as a mouse press finds the jump its twin started:
    // that is no flick gone nowhere.
    const bool jumped = !wasJumping && jumpFlg;
    if (!jumped && frameBlock_ != FlickBlock::None) flickBlocked(frameBlock_);
    frameBlock_ = FlickBlock::None;
}

// The count goes up even when the reason is the same as last time, so two refusals in a row can be
// told apart.
void PlayerCtrl::flickBlocked(FlickBlock why) {
    lastBlock_ = why;
    ++blockedFlicks_;
}

// After this a release finds nothing armed and gives no flick: a press made before a pause can't
// turn into a jump when the finger lifts afterwards.
void PlayerCtrl::forgetPresses() {
    keyFlick_.clear();
    mouseArmed_ = false;
    touchArmed_ = false;
    mouseShockedPress_ = touchShockedPress_ = keyShockedPress_ = false;
}

// The player sees the refusal as a nudge of the clock; a scene without the clock text just logs
// it.
void PlayerCtrl::flickRefused(MainCtrl& main, const char* why) {
    world().log().tracef("flick refused: {}", why);
    if (main.timeText)
        if (auto* nudge = main.timeText->getComponent<Nudge>()) nudge->nudge();
}

// Holds the start back until the cables hang still. Returns true once, in the frame play starts,
// and false for as long as update() should go no further.
bool PlayerCtrl::settleWait(MainCtrl& main, StageCtrl& stage) {
    PowerTowerCtrl* tower = towerCtrl(currentPowerTower);
    if (!tower) return false;
    // Speeds count only once the cables have been simulated: in frames shorter
    // than a physics step the freshly laid parts still read 0.
    float sum = 0.0f;
    // Starts as true, and missing cables are skipped: a tower with none of the six has a sum of 0
    // and play begins at once.
    bool simulated = true;
    for (int s = 0; s < 6; ++s)
        if (CableCtrl* cable = cableOf(currentPowerTower, s)) {
            sum += cable->partsVelocity();
            simulated = simulated && cable->simulatedSinceLaid();
        }

    // The limit is for the sum, not for one cable: six cables at 0.3 give 1.8 and pass, at 0.4
    // they give 2.4 and wait.
    if (sum > kSettledSpeed || !simulated) {
        if (main.mainCamera) {
            // Read again in each waiting frame, so the runner goes along with the cable while it
            // sags into place.
            if (CableCtrl* cable = cableOf(currentPowerTower, moveActiveCableIndex))
                posBuf = cable->calcCablePos(posPercent);
            transform().setPosition(posBuf);
            transform().setEulerAngles(qv::Vec3(0));
            float h = spanHeading(currentPowerTower);
            qv::Vec3 m = playerModel ? playerModel->transform().localEulerAngles() : qv::Vec3(0);
            transform().setLocalEulerAngles(qv::Vec3(m.x, h, m.z));
            CameraCalcInit();
        }
        return false;
    }

    main.inGameFlg = true;
    // The time spent waiting for the cables is not part of the run.
    main.currentTime = 0.0f;
    world().log().tracef("{}: cables settled, summed part speed {:.3f}", kLinePlayStarts, sum);
    main.loadEnd();
    if (main.isTitle) {
        main.titleMove(1);
    } else {
        if (main.timeText)
            if (auto* text = main.timeText->getComponent<qv::UiText>()) text->text.clear();
        if (main.timePanel) main.timePanel->setActive(true);
        if (main.flickGuide) main.flickGuide->setActive(true);
    }
    // The whole stage, not only the span under the runner. In this code cablesFix(false) is called
    // on landing alone; jumpToFlick() and trackSpan() set it back to true.
    for (const auto& t : stage.powerTowers)
        if (PowerTowerCtrl* p = towerCtrl(t)) {
            p->cablesFix(true);
            p->cablesAppear();
        }
    shownSecond_ = -1;
    return true;
}

// Also writes the stage's scoreTime, which therefore stops at the last value shown once the stage
// is cleared. A time that isn't finite is traced as second -1, because converting it to int would
// be undefined.
void PlayerCtrl::showClock(MainCtrl& main, StageCtrl& stage) {
    stage.scoreTime = main.currentTime;
    std::string text = formatTime(stage.scoreTime);
    if (main.timeText)
        if (auto* ui = main.timeText->getComponent<qv::UiText>()) ui->text = text;
    // A trace line per shown second lets a replay follow the clock.
    int second = std::isfinite(stage.scoreTime) ? static_cast<int>(stage.scoreTime) : -1;
    if (second != shownSecond_) {
        shownSecond_ = second;
        world().log().tracef("clock {}", text);
        world().log().tracef("run speed {:.2f} distance {:.2f} slot {} span {}", speed, posDistance,
                             moveActiveCableIndex, towerIndex(currentPowerTower));
    }
}

// Draws the runner at the percent trackSpan() found last frame, then moves the distance on. The
// position on screen is thus one step behind posDistance until the next frame.
void PlayerCtrl::runStep(StageCtrl& stage) {
    float dt = world().time().deltaTime;
    // The older values move down before posBuf is overwritten; swing() needs three positions in
    // order, and the heading needs the last two.
    posBufOld2 = posBufOld;
    posBufOld = posBuf;
    if (CableCtrl* cable = cableOf(currentPowerTower, moveActiveCableIndex)) {
        posBuf = cable->calcCablePos(posPercent);
        // The runner's own weight on the cable, renewed each frame: 1, against 75 to 100 for a
        // take-off kick and 400 for a landing.
        cable->calcCableWeit(posPercent, 1.0f, 0.0f);
    }

    // Face the direction of travel.
    transform().setPosition(posBuf);
    // Cleared before the model's world angles are read: the model hangs under the runner, and last
    // frame's turn would otherwise be counted in.
    transform().setEulerAngles(qv::Vec3(0));
    qv::Vec3 m = playerModel ? playerModel->transform().eulerAngles() : qv::Vec3(0);
    float h = runHeading(qv::Vec2(posBuf.x - posBufOld.x, posBuf.z - posBufOld.z),
                         spanHeading(currentPowerTower), speed);
    transform().setEulerAngles(qv::Vec3(m.x, h, m.z));

    // The slope is taken at the old distance, before this frame's step.
    velocity = slopeFactor(stage.calcCableDistance2Velocity(moveActiveCableIndex, posDistance,
                                                            currentPowerTower.get()));
    speed = runSpeed(speed, velocity, dt, baseSpeed);
    posDistanceBack = posDistance;
    // A shock halves the way covered, not the speed: at speed 6 a frame of 0.02 s moves 0.06
    // instead of 0.12, and the speed goes on changing with the slope.
    posDistance += speed * dt * (voltFlg ? 0.5f : 1.0f);
    // The start of the line reflects the run: -0.3 becomes 0.3 and the speed changes sign, so the
    // distance is never left below 0 here.
    if (posDistance < 0.0f) {
        posDistance = -posDistance;
        speed = -speed;
    }
}

void PlayerCtrl::trackSpan(StageCtrl& stage) {
    auto at =
        stage.calcCableDistance2Percent(moveActiveCableIndex, posDistance, currentPowerTower.get());
    // Done while currentPowerTower still names the old span: the cable left behind gets back the
    // fixed state that a landing may have taken away.
    if (at.tower != currentPowerTower.get())
        if (CableCtrl* left = cableOf(currentPowerTower.get(), moveActiveCableIndex))
            left->cablesFix(true);
    currentPowerTower = qv::Ref<qv::GameObject>(at.tower);
    posPercent = at.percent;
}

// The goal is measured on the runner's own slot, since the slots differ in length. Passing the end
// of the slot's line counts as well, so a missing goal tower doesn't keep the run from finishing.
void PlayerCtrl::goalTest(MainCtrl& main, StageCtrl& stage) {
    size_t i = static_cast<size_t>(moveActiveCableIndex);
    PowerTowerCtrl* goal = nullptr;
    if (stage.goalIndex >= 0 && stage.goalIndex < static_cast<int>(stage.powerTowers.size()))
        goal = towerCtrl(stage.powerTowers[static_cast<size_t>(stage.goalIndex)]);
    bool reached = (goal && i < goal->distance.size() && goal->distance[i] < posDistance) ||
                   lineLength(stage, moveActiveCableIndex) < posDistance;
    if (!reached) return;
    // Also keeps this test from running again: update() skips it once the flag is up.
    main.stageClearFlg = true;
    // Lasting, because the delayed resets in drop() and volt() leave it alone once the stage is
    // cleared.
    noDamageFlg = true;
    main.goalStage();
    world().log().warningf("最後に到達 {}", main.currentTime);
    // The run is over: a shock's sparks and glow round the runner, right in
    // front of the camera, and the speed lines mean nothing on the clear view.
    // The shock itself (half pace) still runs out its own time.
    if (voltFlg) endShockDisplay();
    if (SyuchusenCtrl* lines = SyuchusenCtrl::Instance(world())) lines->setActive(false);
}

void PlayerCtrl::endOfLineTest(MainCtrl& main, StageCtrl& stage) {
    float all = lineLength(stage, moveActiveCableIndex);
    // Written as a negation so that a distance that is not a number leaves here too.
    if (!(all < posDistance)) return;
    velocity = 0.0f;
    speed = 0.0f;
    // Brought back inside by as much as it went over: with a line of 100, a distance of 100.2
    // becomes 99.8. The position lookups then still find a place on the cable.
    posDistance = all - (posDistance - all);
    main.inGameFlg = false;
    world().log().tracef("end of the line: stopped at {:.3f} on slot {}", posDistance,
                         moveActiveCableIndex);
}

void PlayerCtrl::speedLines(MainCtrl& main) {
    // Fast in either direction, with the limits themselves excluded: exactly 5 shows none. It is
    // worked out anew each frame, so nothing else has to switch the lines back on after a fall or
    // a shock.
    bool on = !dropFlg && !voltFlg && !main.isTitle && !main.stageClearFlg &&
              (speed < -5.0f || speed > 5.0f);
    if (SyuchusenCtrl* lines = SyuchusenCtrl::Instance(world())) lines->setActive(on);
}

void PlayerCtrl::swing() {
    // The state is copied out and back because swingStep() is a plain rule that knows nothing of
    // the runner.
    Swing s{cross, playerAngleSpeed, playerAngle};
    swingStep(s, posBufOld2, posBufOld, posBuf, world().time().deltaTime, voltFlg);
    cross = s.cross;
    playerAngleSpeed = s.angleSpeed;
    playerAngle = s.angle;

    qv::Vec3 e = transform().localEulerAngles();
    if (voltFlg) {
        // The tremble of -15 to 14 degrees goes into the drawn angle only. playerAngle stays free
        // of it, so the swing carries on undisturbed after the shock.
        int r = world().random().rangeInt(-15, 14);
        transform().setLocalEulerAngles(qv::Vec3(e.x, e.y, playerAngle + static_cast<float>(r)));
    } else if (!dropFlg) {
        transform().setLocalEulerAngles(qv::Vec3(e.x, e.y, playerAngle));
    }
}

// ---------------------------------------------------------------- hits

bool PlayerCtrl::crosses(float before, float after, float at) {
    // The differences have opposite signs only if the point lies between the two distances: 9.9
    // and 10.1 around 10 give 0.1 * -0.1, below 0. A step that starts or ends exactly on the point
    // gives 0 and doesn't count.
    return (after - at) * (before - at) < 0.0f;
}

// Compares distances on the same slot instead of using colliders, so a fast step can't pass
// through a figure standing in its way.
void PlayerCtrl::hitTests(StageCtrl& stage) {
    for (const auto& e : stage.enemys) {
        // Asked anew for every figure: after a fall the rest are skipped.
        if (jumpFlg || dropFlg) continue;
        EnemyCtrl* enemy = e ? e->getComponent<EnemyCtrl>() : nullptr;
        if (!enemy || enemy->moveActiveCableIndex != moveActiveCableIndex) continue;
        // The figure moves as well, so being passed at either its present or its previous place is
        // a hit.
        if (!crosses(posDistanceBack, posDistance, enemy->posDistance) &&
            !crosses(posDistanceBack, posDistance, enemy->posDistanceBack))
            continue;
        world().log().infof("敵と接触 {}",
                            glm::distance(transform().position(), e->transform().position()));
        world().log().tracef("hit by walking figure {} on slot {} at distance {:.3f}", e->name(),
                             moveActiveCableIndex, posDistance);
        drop();
    }
    for (const auto& v : stage.enemyVolts) {
        // A fall in the loop above sets dropFlg, so the same frame can't add a shock to it.
        if (jumpFlg || dropFlg) continue;
        EnemyVoltCtrl* pulse = v ? v->getComponent<EnemyVoltCtrl>() : nullptr;
        if (!pulse || pulse->moveActiveCableIndex != moveActiveCableIndex) continue;
        // Only the pulse's present place: it does not move between leaps.
        if (!crosses(posDistanceBack, posDistance, pulse->posDistance)) continue;
        world().log().infof("電気と接触 {}",
                            glm::distance(transform().position(), v->transform().position()));
        world().log().tracef("shocked by pulse {} on slot {} at distance {:.3f}", v->name(),
                             moveActiveCableIndex, posDistance);
        volt();
    }
}

// ---------------------------------------------------------------- fall and shock

void PlayerCtrl::drop() {
    // Both flags go up at once: dropFlg stops the run step and the flicks, noDamageFlg keeps
    // update() from testing for further hits.
    dropFlg = true;
    noDamageFlg = true;
    voltEnd();
    // The movement over the last two run steps is handed on, so the body falls with the direction
    // and pace of the run. The class name is needed: without it this method would call itself.
    humanCtrl::drop(posBuf - posBufOld2);

    // Three seconds of falling, then a new model at the unchanged slot and distance, running at
    // speed 4.
    startRoutine(Common::DelayMethod(3.0f, [this] {
        if (playerModel) playerModel->destroy();
        playerModel.reset();
        // The old model goes at the end of this frame; the new one comes on the next.
        startRoutine(Common::DelayMethod([this] {
            makePrefab();
            velocity = 0.0f;
            speed = 4.0f;
            jumpFlg = false;
            dropFlg = false;
            if (MainCtrl* main = MainCtrl::Instance(world())) main->inGameFlg = true;
            world().log().tracef("back on the cable: slot {} at distance {:.3f}",
                                 moveActiveCableIndex, posDistance);
        }));
    }));
    // Counted from the hit, not from the return: of the 6 seconds about 3 are left once the runner
    // is back on the cable.
    startRoutine(Common::DelayMethod(6.0f, [this] {
        MainCtrl* main = MainCtrl::Instance(world());
        if (main && !main->stageClearFlg) noDamageFlg = false;
    }));
    startRoutine(Common::DelayMethod([] {
        if (AudioCtrl* audio = AudioCtrl::instance.get()) audio->PlaySE(AudioCtrl::HitHuman);
    }));
}

void PlayerCtrl::volt() {
    noDamageFlg = true;
    voltFlg = true;
    // A shock lasts 3.1 s and then costs a fifth of the speed: 6 becomes 4.8. Protection runs to
    // 6.1 s, about 3 s longer than the shock.
    startRoutine(Common::DelayMethod(3.1f, [this] {
        voltEnd();
        speed *= 0.8f;
        world().log().tracef("shock over: run speed {:.2f}", speed);
    }));

    MainCtrl* main = MainCtrl::Instance(world());
    if (main) {
        world().log().infof("MainCtrl.Instance {} (MainCtrl)", main->gameObject().name());
        FlashingImage* own = main->gameObject().getComponent<FlashingImage>();
        world().log().infof("FlashingImage {}",
                            own ? fmt::format("{} (FlashingImage)", own->gameObject().name())
                                : std::string());
        // This is the one that flashes; the component on the controller itself is merely named in
        // the log.
        if (FlashingImage* flash =
                main->flushImage ? main->flushImage->getComponent<FlashingImage>() : nullptr)
            flash->Flashing();
    }
    setShockEffects(true);
    if (main && main->mainCamera)
        if (auto* camera = main->mainCamera->getComponent<CameraCtrl>()) camera->ShakeRotation();

    startRoutine(Common::DelayMethod(6.1f, [this] {
        MainCtrl* m = MainCtrl::Instance(world());
        if (m && !m->stageClearFlg) noDamageFlg = false;
    }));
    startRoutine(Common::DelayMethod([] {
        if (AudioCtrl* audio = AudioCtrl::instance.get()) audio->PlaySE(AudioCtrl::HitLightning);
    }));
}

// Ends the effect on the run as well as the display. goalTest() calls only the second part, so
// that the shock's time can run out behind the clear view.
void PlayerCtrl::voltEnd() {
    voltFlg = false;
    endShockDisplay();
}

void PlayerCtrl::endShockDisplay() {
    setShockEffects(false);
    if (playerModel) playerModel->transform().setLocalRotation(qv::math::identity());
}

void PlayerCtrl::setShockEffects(bool on) {
    PlayerPrefabCtrl* prefab =
        playerModel ? playerModel->getComponent<PlayerPrefabCtrl>() : nullptr;
    // Between a fall and the new model there is none to show effects on.
    if (!prefab) return;
    // At most the first two entries are switched; further ones, and empty ones, are left alone.
    for (size_t i = 0; i < 2 && i < prefab->effectPrefab.size(); ++i)
        if (prefab->effectPrefab[i]) prefab->effectPrefab[i]->setActive(on);
}

// ---------------------------------------------------------------- flicks

void PlayerCtrl::jumpToFlick(qv::Vec2 flickVector, float intervalTime) {
    // Done for a mere tap too, before the length is looked at, and so ahead of the kick the jump
    // gives this cable.
    if (CableCtrl* cable = cableOf(currentPowerTower, moveActiveCableIndex)) cable->cablesFix(true);
    float length = glm::length(flickVector);
    world().log().infof("{}{}", kLineDistance, length);
    // The speed and the interval are for the log only; the jump's strength comes from the length
    // alone.
    world().log().infof("{}{}", kLineSpeed, length / intervalTime);
    world().log().infof("時間：{}", intervalTime);
    if (MainCtrl* main = MainCtrl::Instance(world()))
        if (main->flickGuide) main->flickGuide->setActive(false);
    // 3 hundredths of the height, about 32 pixels on a screen 1080 high. The flick guide is
    // already hidden by then, so a tap dismisses it.
    if (length < kFlickMinLength) return;
    std::optional<JUMP_DIREC> direction = classifyFlick(flickVector, speed);
    if (!direction) return;
    jumpToDirectionSet(*direction, length, true, false);
}

void PlayerCtrl::jumpToDirectionSet(JUMP_DIREC jumpDirec, float jumpSpeed, bool cableMoveFlg,
                                    bool /*upFlg: the table decides*/) {
    const JumpRule* rule = jumpRule(jumpDirec);
    if (!rule) return;
    world().log().info(rule->logText);
    // A direction without a cable is noted ahead of being in mid-jump, so with both true the
    // reason given is the missing cable.
    int target = targetSlot(*rule);
    if (target < 0)
        frameBlock_ = FlickBlock::NoCable;
    else if (jumpFlg)
        frameBlock_ = FlickBlock::MidJump;
    // jumpToExec() turns away a second jump by itself. The kick below is given either way, so the
    // cable also shakes under a flick that leads nowhere.
    if (target >= 0) jumpToExec(target, jumpSpeed, cableMoveFlg, rule->upFlg);
    // The kick goes to the cable being left: the slot changes only halfway through the jump.
    if (cableMoveFlg)
        if (CableCtrl* cable = cableOf(currentPowerTower, moveActiveCableIndex))
            cable->calcCableWeit(posPercent, rule->scale, rule->x);
}

// ---------------------------------------------------------------- jumps

StageCtrl::CablePlace PlayerCtrl::landingPlace(const StageCtrl& stage, int slot, float speedBuf,
                                               float jumpSpeed) const {
    // The same share of the span is looked up on the target slot, because equal distances on two
    // slots needn't lie side by side. The way forward is added there: 3.5 * 20 / 50 = 1.4 units
    // for a flick of 20 at the lowest pace.
    auto here =
        stage.calcCableDistance2Percent(moveActiveCableIndex, posDistance, currentPowerTower.get());
    float d = stage.calcCablePercent2Distance(here.tower, slot, here.percent);
    // Must stay equal to forward in planJump(): jumpToExec() uses that for the distance and this
    // for the model's flight, and if they differed the model would snap to another place on
    // landing.
    return stage.calcCableDistance2Percent(slot, d + speedBuf * jumpSpeed / 50.0f,
                                           currentPowerTower.get());
}

// If the stage or the cable can't be found, the runner's present position is the target and the
// arc comes down where it began.
qv::Vec3 PlayerCtrl::jumpPosGet(int moveJumpToCableIndex, float speedBuf, float jumpSpeed) {
    StageCtrl* stage = currentStage();
    if (!stage) return transform().position();
    auto there = landingPlace(*stage, moveJumpToCableIndex, speedBuf, jumpSpeed);
    CableCtrl* cable = cableOf(there.tower, moveJumpToCableIndex);
    return cable ? cable->calcCablePos(there.percent) : transform().position();
}

// A runner outside the six slots gets -1, the same answer as a direction without a cable.
int PlayerCtrl::targetSlot(const JumpRule& rule) const {
    int from = moveActiveCableIndex;
    return from >= 0 && from < 6 ? rule.target[static_cast<size_t>(from)] : -1;
}

std::optional<PlayerCtrl::FlickAim> PlayerCtrl::flickAim(qv::Vec2 flickVector) const {
    // The steps of jumpToFlick, jumpToDirectionSet and jumpPosGet, reading only.
    float length = glm::length(flickVector);
    if (length < kFlickMinLength) return std::nullopt;
    std::optional<JUMP_DIREC> direction = classifyFlick(flickVector, speed);
    const JumpRule* rule = direction ? jumpRule(*direction) : nullptr;
    StageCtrl* stage = currentStage();
    if (!rule || !stage || !currentPowerTower) return std::nullopt;
    int target = targetSlot(*rule);
    if (target < 0) return std::nullopt;
    // planJump() is asked only for the pace with its floor of 3.5, so that the aim agrees with the
    // jump; upFlg changes nothing but the height of the arc.
    auto there =
        landingPlace(*stage, target, planJump(speed, length, rule->upFlg).speedBuf, length);
    CableCtrl* cable = cableOf(there.tower, target);
    if (!cable) return std::nullopt;
    return FlickAim{target, there.tower, there.percent, cable->calcCablePos(there.percent)};
}

// The flick as it would count if released now, or nothing when a release would be ignored or
// refused. Keys have no such stage and are not looked at.
std::optional<qv::Vec2> PlayerCtrl::flickInProgress() const {
    MainCtrl* main = MainCtrl::Instance(world());
    if (!main || !main->inGameFlg || main->isTitle || main->stageClearFlg || jumpFlg || dropFlg ||
        voltFlg || world().timeScale() <= 0.0f)
        return std::nullopt;
    // The same limit as for the release: a press held for 0.4 s is no flick any more, so its aim
    // goes away.
    if (main->currentTime - currentTimeBack >= kFlickMaxTime) return std::nullopt;
    const qv::Input& input = world().input();
    float h = static_cast<float>(input.screenHeight());
    if (h <= 0.0f) return std::nullopt;
    // As readFlicks measures the release: the mouse first, then the first finger.
    if (mouseArmed_ && !mouseShockedPress_ && input.mouseButton(0)) {
        qv::Vec2 p = input.mousePosition();
        return qv::Vec2(p.x - mouseStartPos.x, p.y - mouseStartPos.y) / h * 100.0f;
    }
    if (touchArmed_ && !touchShockedPress_ && input.touchCount() > 0) {
        const qv::Touch& t = input.touch(0);
        return qv::Vec2(t.position.x - touchStartPos.x, t.position.y - touchStartPos.y) / h *
               100.0f;
    }
    return std::nullopt;
}

void PlayerCtrl::jumpToExec(int moveJumpToCableIndex, float jumpSpeed, bool cableMoveFlg,
                            bool upFlg) {
    world().log().info("jumpToExec called");
    // One jump at a time: two distance tweens would both write posDistance.
    if (jumpFlg) return;
    StageCtrl* stage = currentStage();
    if (!stage || !currentPowerTower) return;

    JumpPlan plan = planJump(speed, jumpSpeed, upFlg);
    world().log().infof("speedBuf {}", plan.speedBuf);
    world().log().infof("jumpSpeed {}", jumpSpeed);
    jumpFlg = true;

    // Shared, because the tweens go on calling back long after this method has returned; the
    // record lives until the last callback holding it is gone.
    auto jump = std::make_shared<JumpRecord>();
    jump->moveJumpToCableIndex = moveJumpToCableIndex;
    jump->jumpSpeed = jumpSpeed;
    jump->cableMoveFlg = cableMoveFlg;
    jump->upFlg = upFlg;
    jump->startPos = transform().position();
    // Worked out while the old slot is still active, since landingPlace() starts from the runner's
    // own slot.
    jump->targetPos = jumpPosGet(moveJumpToCableIndex, plan.speedBuf, jumpSpeed);

    if (animator) animator->setEnabled(true);

    auto here = stage->calcCableDistance2Percent(moveActiveCableIndex, posDistance,
                                                 currentPowerTower.get());
    currentPowerTower = qv::Ref<qv::GameObject>(here.tower);
    jump->startbuf = posDistance;
    // From 50 on the old slot, with 51 as the same place on the target slot and 1.4 forward, the
    // distance runs from 50 to 52.4.
    jump->endbuf =
        stage->calcCablePercent2Distance(here.tower, moveJumpToCableIndex, here.percent) +
        plan.forward;
    jump->jumpTime = plan.jumpTime;
    world().log().infof("自 {} {}", jump->jumpTime, jump->jumpTime);
    world().log().tracef("{} {} to slot {}: distance {:.3f} to {:.3f} in {:.3f} s", kLineJump,
                         moveActiveCableIndex, moveJumpToCableIndex, jump->startbuf, jump->endbuf,
                         jump->jumpTime);

    qv::TweenSystem& tweens = world().system<qv::TweenSystem>();
    // The run distance, switching to the target slot once more than half is covered.
    tweens.value(
        this, jump->startbuf, jump->endbuf, jump->jumpTime,
        [this, jump](float v) {
            // trackSpan() picks this up in the next update(). In the case of 50 to 52.4 the slot
            // changes once v is over 51.2; from then on hits, goal and camera go by the new cable.
            posDistance = v;
            if ((jump->endbuf - jump->startbuf) * 0.5f > jump->endbuf - v)
                moveActiveCableIndex = jump->moveJumpToCableIndex;
        },
        {}, qv::Ease::Linear);

    // Always drawn, so the sequence of random numbers does not depend on the flick.
    int r = world().random().rangeInt(0, 2);
    if (human)
        if (auto* anim = human->getComponent<qv::Animator>()) {
            static const char* const kBigJumps[] = {"Jump001", "Jump002", "Jump003"};
            // A hop has one animation of its own; the number drawn above matters only for the
            // three big jumps.
            anim->setTrigger(plan.hop ? "Jump101" : kBigJumps[r]);
            // Each state entered from now on checks 0.3 s later whether the jump
            // is over, and if so hands the bones back to physics and code.
            qv::Ref<PlayerCtrl> self(this);
            // The animator's behaviours keep this listener, so it holds a Ref, which is tested
            // before use, and not a bare pointer.
            auto listener = [self] {
                if (!self) return;
                PlayerCtrl* p = self.get();
                p->startRoutine(Common::DelayMethod(0.3f, [p] {
                    if (!p->jumpFlg && p->animator) p->animator->setEnabled(false);
                }));
            };
            for (StateMachineCtrl* b : anim->getBehaviours<StateMachineCtrl>())
                b->SetStateEnterEvent(listener);
        }

    // swing() rests during a jump, so a tilt left over now would stay until the landing.
    playerAngleSpeed = 0.0f;
    playerAngle = 0.0f;
    qv::Vec3 e = transform().localEulerAngles();
    transform().setLocalEulerAngles(qv::Vec3(e.x, e.y, 0));

    float lift = plan.lift;
    bool somersault = plan.somersault;
    tweens.value(
        this, 0.0f, 1.0f, jump->jumpTime,
        [this, jump, lift, somersault](float v) {
            if (!playerModel) return;
            qv::Transform& model = playerModel->transform();
            // Only the model flies. The runner's own transform stays at the take-off point, since
            // runStep() is off, and is moved to the cable when the tween ends.
            qv::Vec3 p = jump->startPos + (jump->targetPos - jump->startPos) * v;
            p.y += arcLift(v, lift);
            model.setPosition(p);
            if (somersault)
                model.setLocalRotation(qv::math::angleAxis(v * 360.0f, qv::Vec3(1, 0, 0)));
        },
        [this, jump] {
            // Takes the model from its world path back to its place under the runner, who is then
            // set on the cable as it hangs now, not on the target computed at take-off.
            if (playerModel) playerModel->transform().setLocalPosition(kModelOffset);
            CableCtrl* cable = cableOf(currentPowerTower, moveActiveCableIndex);
            if (!dropFlg) {
                if (cable) transform().setPosition(cable->calcCablePos(posPercent));
                transform().setEulerAngles(qv::Vec3(0));
            }
            // All three positions equal again: the whole jump would otherwise look like one huge
            // step to the heading and the swing.
            posBuf = transform().position();
            posBufOld = posBuf;
            posBufOld2 = posBuf;
            jumpFlg = false;
            if (jump->cableMoveFlg && cable) {
                // Released before the kick, which at 400 is at least four times that of a
                // take-off. The next flick, or leaving the span, fixes the cable again.
                cable->cablesFix(false);
                cable->calcCableWeit(posPercent, 400.0f, 0.0f);
            }
            if (human)
                if (auto* anim = human->getComponent<qv::Animator>()) anim->setTrigger("reset");
            world().log().tracef("{} {} at distance {:.3f}", kLineLanded, moveActiveCableIndex,
                                 posDistance);
            if (AudioCtrl* audio = AudioCtrl::instance.get()) audio->Vibrate(20);
            // Feet on the cable; not when the runner comes down knocked off.
            if (!dropFlg)
                if (SoundCues* cues = SoundCues::instance.get()) cues->play(SoundCues::Landing);
        },
        qv::Ease::Linear);
}

// ---------------------------------------------------------------- the camera

void PlayerCtrl::CameraCalcInit() {
    MainCtrl* main = MainCtrl::Instance(world());
    StageCtrl* stage = currentStage();
    if (!main || !main->mainCamera || !stage) return;
    // Looks 3 units along the run, whichever way it goes.
    float ahead = speed >= 0.0f ? 3.0f : -3.0f;
    auto g = stage->calcCableDistance2Percent(moveActiveCableIndex, posDistance + ahead,
                                              currentPowerTower.get());
    PowerTowerCtrl* gt = towerCtrl(g.tower);
    PowerTowerCtrl* nt = gt ? towerCtrl(gt->nextPowerTower) : nullptr;
    // The view is built from a whole span, so the camera is left as it is at the last tower, which
    // has no next one.
    if (!gt || !nt) return;

    // The average of six anchors: the top and middle ones of both columns at this tower, and the
    // middle ones at the next. With four parts to two, the camera stands roughly a third of the
    // way along the span.
    qv::Vec3 p = (anchorOf(*gt, 0) + anchorOf(*gt, 3) + anchorOf(*gt, 1) + anchorOf(*gt, 4) +
                  anchorOf(*nt, 1) + anchorOf(*nt, 4)) /
                 6.0f;
    posBufCamera = p;
    posBufCameraOld = p;
    qv::Transform& camera = main->mainCamera->transform();
    camera.setPosition(p);
    // No runner to keep in sight yet: only steel right at the lens fades.
    if (auto* lens = main->mainCamera->getComponent<qv::Camera>()) {
        lens->clearFocus();
        lens->clearAhead();
    }
    // The gaze starts between the next tower's middle cables. CameraCalc() eases this same point
    // toward the runner, so the view glides over to him when play begins.
    posHumanDelay = (anchorOf(*nt, 1) + anchorOf(*nt, 4)) * 0.5f;
    camera.lookAt(posHumanDelay);
}

void PlayerCtrl::CameraCalc() {
    MainCtrl* main = MainCtrl::Instance(world());
    StageCtrl* stage = currentStage();
    if (!main || !main->mainCamera || !stage) return;
    float dt = world().time().deltaTime;
    float ahead = speed >= 0.0f ? 3.0f : -3.0f;
    auto g = stage->calcCableDistance2Percent(moveActiveCableIndex, posDistance + ahead,
                                              currentPowerTower.get());

    // Kept before the new target is set: the falling case starts from it, and the angles at the
    // end are the difference of the two.
    posBufCameraOld = posBufCamera;
    qv::Vec3 root = human_root_m ? human_root_m->transform().position() : transform().position();
    if (!dropFlg) {
        CableCtrl* a = cableOf(g.tower, 1);
        CableCtrl* b = cableOf(g.tower, 4);
        // Slots 1 and 4 are the middle ones of the two columns, so the camera lines up with the
        // centre of the line and not with the runner's cable. If either is missing the last target
        // stays.
        if (a && b) {
            qv::Vec3 mid = (a->calcCablePos(g.percent) + b->calcCablePos(g.percent)) * 0.5f;
            posBufCamera = cameraTargetBehind(root, mid);
        }
    } else if (playerModel) {
        posBufCamera = cameraTargetFalling(root, posBufCameraOld);
    }

    qv::Transform& camera = main->mainCamera->transform();
    if (playerModel) {
        // At 60 frames a second this closes about a eighteenth of the gap each frame. Without a
        // model the camera stays where it is, as in the moment between a fall and the new runner.
        camera.setPosition(follow(camera.position(), posBufCamera, dt, 0.3f));
        if (main->isTitle) {
            camera.rotateAbout(qv::Vec3(0, 1, 0), 2.0f * dt);
        } else {
            // The gaze has a shorter lag than the position, 0.2 against 0.3 s, so the camera turns
            // to the runner sooner than it catches up.
            posHumanDelay = follow(posHumanDelay, root, dt, 0.2f);
            camera.lookAt(posHumanDelay);
        }
    }
    // The runner is what the view is about: steel and insulators that come
    // between it and the camera fade (the camera itself stays where it is).
    if (auto* lens = main->mainCamera->getComponent<qv::Camera>()) {
        if (playerModel)
            lens->setFocus(root);
        else
            lens->clearFocus();
        // Where the runner is heading on its own cable: the runner's body
        // opens a window onto it (nothing while falling or on the title).
        CableCtrl* own = cableOf(g.tower, moveActiveCableIndex);
        if (playerModel && !dropFlg && !main->isTitle && own)
            lens->setAhead(own->calcCablePos(g.percent));
        else
            lens->clearAhead();
    }

    // Taken from the targets, not from the camera's eased positions, as are the angles below.
    posBufCamera2D =
        qv::Vec2(posBufCameraOld.x - posBufCamera.x, posBufCameraOld.z - posBufCamera.z);
    if (auto* ctrl = main->mainCamera->getComponent<CameraCtrl>()) {
        qv::Vec2 angles = travelAngles(posBufCameraOld, posBufCamera);
        ctrl->angleX = angles.x;
        ctrl->angleY = angles.y;
    }
}

// ---------------------------------------------------------------- helpers

StageCtrl* PlayerCtrl::currentStage() const {
    // Asked anew each time and not stored, so a change of stage leaves no old pointer behind.
    return StageCtrl::current(world());
}

// The one place where slot numbers are checked for the cables: a missing tower, a slot out of
// range or an empty entry gives null, which callers have to test.
CableCtrl* PlayerCtrl::cableOf(const qv::GameObject* tower, int slot) const {
    PowerTowerCtrl* t = towerCtrl(tower);
    if (!t || slot < 0 || slot >= static_cast<int>(t->cables.size())) return nullptr;
    const auto& cable = t->cables[static_cast<size_t>(slot)];
    return cable ? cable->getComponent<CableCtrl>() : nullptr;
}

void PlayerCtrl::playJumpSound() {
    // Without an audio controller in the scene the jump is simply silent.
    if (AudioCtrl* audio = AudioCtrl::instance.get()) audio->PlaySE(AudioCtrl::Jump);
}
