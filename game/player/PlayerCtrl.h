#pragma once
// The runner. It lives on the stage's player object and wears a model
// (playerPrefab) hung under it. Every frame it drives the stage from its side:
//
//   1. flicks: mouse drags, swipes and the keyboard, only while playing and
//      never while paused; a press on the UI is not a flick
//   2. nothing more until it has been placed on its cable (a frame after initialize)
//   3. preparing: holds still on its cable until the cables have settled, then
//      starts play; playing: shows the clock
//   4. the camera
//   5. while playing: the run step, span tracking, the goal and the end of the
//      line, the speed lines, the swing of the figure on turns, and the hit
//      tests against the walking figures and the pulses
//
// A hit is a crossing on the same slot, found from run distances, not by the
// physics: the runner's last step passed the other's place. A walking figure
// knocks the runner off (drop): it falls limp, and 3 s later a fresh model
// stands at the same distance on the same slot and runs on at 4 units/s. A
// pulse shocks it (volt): flash, camera shake and sparks, half pace for
// 3.1 s, then 80 % of the speed it has then. Each hit keeps further hits off
// for 6 s (6.1 s after a shock); after the goal they stay off.
//
// A flick is classified into one of eight directions (JUMP_DIREC); the
// direction table maps it and the current cable slot to the slot to jump to.
// A jump runs two tweens of the same length: the run distance from take-off
// to landing (the slot changes halfway), and the model along a straight line
// with a lift and, for long flicks, a somersault.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"
#include "game/characters/humanCtrl.h"
#include "game/player/KeyFlick.h"
#include "game/stage/StageCtrl.h"

#include <array>
#include <optional>
#include <string>

class CableCtrl;
class MainCtrl;
class PowerTowerCtrl;

class PlayerCtrl : public humanCtrl {
public:
    enum JUMP_DIREC : int { U = 0, UR = 1, R = 2, DR = 3, D = 4, DL = 5, L = 6, UL = 7 };

    // One row of the direction table.
    struct JumpRule {
        const char* logText;
        std::array<int, 6> target; // by current slot; -1: no jump from there
        bool upFlg;                // a high arc
        float scale;               // the take-off kick on the cable left behind
        float x;                   // its sideways factor
    };

    // What a jump of a flick of length jumpSpeed at run speed `speed` does.
    struct JumpPlan {
        float speedBuf;  // the speed the forward offset is reckoned with (at least 3.5)
        float forward;   // how much further along the target slot the landing lies
        float jumpTime;  // length of both tweens, seconds
        float lift;      // height of the arc at its middle
        bool somersault; // one turn about the model's x axis
        bool hop;        // the short hop rather than one of the three big jumps
    };

    // ---- Set in the scene and at run time
    qv::Ref<qv::GameObject> playerObject;
    qv::Template playerPrefab;
    qv::Ref<qv::GameObject> playerModel;
    bool jumpFlg = false;
    bool dropFlg = false;
    bool noDamageFlg = false;
    bool voltFlg = false;
    qv::Vec3 posHumanDelay{0, 0, 0};
    qv::Vec3 posBuf{0, 0, 0};
    qv::Vec3 posBufOld{0, 0, 0};
    qv::Vec3 posBufOld2{0, 0, 0};
    qv::Vec3 posBufCamera{0, 0, 0};
    qv::Vec3 posBufCameraOld{0, 0, 0};
    qv::Vec2 posBufCamera2D{0, 0};
    qv::Vec3 mouseStartPos{0, 0, 0};
    qv::Vec2 touchStartPos{0, 0};
    float currentTimeBack = 0.0f;
    float cross = 0.0f;
    float playerAngleSpeed = 0.0f;
    float playerAngle = 0.0f;

    void update() override;

    // ---- Set-up
    // Prepares the runner on a freshly built stage: a new model, all flags
    // down, and one frame later its place on the start tower's cable.
    void initialize();
    // Hangs a fresh model under the runner and rebuilds the ragdoll lists:
    // the legs swing freely, the rest is kinematic, every bone collider off.
    void makePrefab();

    // ---- Fall and shock
    // Knocked off by a walking figure.
    void drop();
    // Shocked by a pulse.
    void volt();
    // Ends a shock's look and jitter; the model must exist.
    void voltEnd();
    void enemyCollision() { drop(); }
    void voltCollision() { volt(); }

    // Whether a step from `before` to `after` passes strictly over `at`.
    static bool crosses(float before, float after, float at);
    // The hit tests of one frame: every walking figure on the runner's slot
    // whose present or previous distance the step crossed knocks it off (the
    // first one ends the tests); then every pulse whose distance it crossed
    // shocks it, once per pulse. Nothing while jumping or falling.
    void hitTests(StageCtrl& stage);

    // ---- Flicks and jumps
    // flickVector in hundredths of the screen height, y up.
    void jumpToFlick(qv::Vec2 flickVector, float intervalTime);
    void jumpToDirectionSet(JUMP_DIREC jumpDirec, float jumpSpeed, bool cableMoveFlg, bool upFlg);
    void jumpToExec(int moveJumpToCableIndex, float jumpSpeed, bool cableMoveFlg, bool upFlg);
    // The landing point on the target slot.
    qv::Vec3 jumpPosGet(int moveJumpToCableIndex, float speedBuf, float jumpSpeed);

    // ---- What a flick would do, for the marks drawn at the runner (reads only)
    struct FlickAim {
        int slot = -1;                   // the cable slot the jump lands on
        qv::GameObject* tower = nullptr; // the start tower of the span it lands in
        float percent = 0.0f;            // and where in that span
        qv::Vec3 point{0};               // the landing point on the cable as it hangs now
    };
    // Where a flick of `flickVector` made now would land, worked out as the
    // jump works it out; nothing for a tap or where no cable lies that way.
    std::optional<FlickAim> flickAim(qv::Vec2 flickVector) const;
    // The flick being made: how far the press under way has moved, in
    // hundredths of the screen height, while letting go would still make a
    // flick the runner takes; nothing otherwise (no press, too old, shocked,
    // in the air, falling, not playing).
    std::optional<qv::Vec2> flickInProgress() const;
    // Why the last flick the runner could not take went nowhere, and how many
    // such flicks there have been.
    enum class FlickBlock { None, NoCable, MidJump, Shocked };
    FlickBlock lastFlickBlock() const { return lastBlock_; }
    int blockedFlicks() const { return blockedFlicks_; }

    // ---- The camera
    void CameraCalcInit();
    void CameraCalc();

    // ---- The rules, as plain arithmetic
    static float Cross2D(float a_x, float a_y, float b_x, float b_y);
    // The direction whose range holds `degrees` (bounds belong to the earlier
    // row of the table); nothing for a value that is not a number.
    static std::optional<JUMP_DIREC> directionOfAngle(float degrees);
    // The direction of a flick; left and right swap while running backward.
    static std::optional<JUMP_DIREC> classifyFlick(qv::Vec2 flickVector, float speed);
    // The table row of a direction; null for a value outside the enumeration.
    static const JumpRule* jumpRule(int jumpDirec);
    static JumpPlan planJump(float speed, float jumpSpeed, bool upFlg);
    // Height above the straight line at progress v of an arc of height h.
    static float arcLift(float v, float h);

    // The slope factor of a run step: never weaker than 1 either way.
    static float slopeFactor(float velocity);
    static float runSpeed(float speed, float velocity, float deltaTime, float baseSpeed);
    // Yaw, degrees, the runner faces after a ground step `step` (x, z) on a span
    // of yaw `spanYaw`: the step's own way when it goes mostly along the run,
    // else the run's way (along the span, or back while `speed` is negative).
    static float runHeading(qv::Vec2 step, float spanYaw, float speed);

    // Half a unit behind the root, on the line from `ahead` through it.
    static qv::Vec3 cameraTargetBehind(qv::Vec3 root, qv::Vec3 ahead);
    // While falling: one unit from the root toward the previous target.
    static qv::Vec3 cameraTargetFalling(qv::Vec3 root, qv::Vec3 previousTarget);
    // Closes the gap to `target` with time constant `lag` seconds.
    static qv::Vec3 follow(qv::Vec3 from, qv::Vec3 target, float deltaTime, float lag);
    // (angleX, angleY) of a move of the camera target from `oldTarget` to `newTarget`.
    static qv::Vec2 travelAngles(qv::Vec3 oldTarget, qv::Vec3 newTarget);

    // One frame of the swing: the figure rolls about its running direction
    // when the run turns, like a pendulum.
    struct Swing {
        float cross = 0.0f;
        float angleSpeed = 0.0f;
        float angle = 0.0f;
    };
    static void swingStep(Swing& swing, qv::Vec3 old2, qv::Vec3 old, qv::Vec3 now, float deltaTime,
                          bool shocked);

private:
    void readFlicks(MainCtrl& main);
    // Drops a press that went down and the arrow waiting for its partner.
    void forgetPresses();
    // A flick while shocked, or pressed while shocked: not taken, but the time
    // text gives a short shake.
    void flickRefused(MainCtrl& main, const char* why);
    void place();
    bool settleWait(MainCtrl& main, StageCtrl& stage);
    void showClock(MainCtrl& main, StageCtrl& stage);
    void runStep(StageCtrl& stage);
    void trackSpan(StageCtrl& stage);
    void goalTest(MainCtrl& main, StageCtrl& stage);
    void endOfLineTest(MainCtrl& main, StageCtrl& stage);
    void speedLines(MainCtrl& main);
    void swing();

    StageCtrl* currentStage() const;
    CableCtrl* cableOf(const qv::GameObject* tower, int slot) const;
    CableCtrl* cableOf(const qv::Ref<qv::GameObject>& tower, int slot) const {
        return cableOf(tower.get(), slot);
    }
    void playJumpSound();
    // The slot a direction leads to from the runner's slot; -1: none.
    int targetSlot(const JumpRule& rule) const;
    // Where a jump to `slot` of a flick of length jumpSpeed lands.
    StageCtrl::CablePlace landingPlace(const StageCtrl& stage, int slot, float speedBuf,
                                       float jumpSpeed) const;
    void flickBlocked(FlickBlock why);
    void setShockEffects(bool on); // entries 0 and 1 of the model's effects
    // The sparks off and the model upright: what the player sees of a shock.
    void endShockDisplay();

    KeyFlick keyFlick_;
    bool mouseArmed_ = false; // the mouse went down on the game, not on the UI
    bool touchArmed_ = false; // the same for the first finger
    // The press under way was made while the runner was shocked: the shocked
    // runner reads no input, so its release is no flick even after the shock.
    bool mouseShockedPress_ = false;
    bool touchShockedPress_ = false;
    bool keyShockedPress_ = false; // an arrow waiting for its partner
    int shownSecond_ = -1;         // the clock second last traced
    // Only ever shown, never read by the run.
    FlickBlock lastBlock_ = FlickBlock::None;
    FlickBlock frameBlock_ = FlickBlock::None; // of the flicks read this frame
    int blockedFlicks_ = 0;
};
