/*
 * Drives MainCtrl with bus messages and direct calls, then checks its flags, clock, stage object
 * and log lines. The start-up test runs the game's full content; the others use the small
 * FlowWorld. Stage changes are checked on both sides of a tick, because a replaced stage lives
 * until the end of the frame. The logo tests copy the world's random generator before a call and
 * repeat its draws, so changing the number or order of draws in MainCtrl breaks them.
 */
#include "FlowWorld.h"

#include "engine/math/Math.h"
#include "engine/tween/Ease.h"
#include "game/content/GameContent.h"
#include "game/flow/Messages.h"
#include "game/flow/TraceLines.h"
#include "game/ui/SyuchusenCtrl.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

constexpr float kDt = FlowWorld::kDt;

void expectNear(qv::Vec3 actual, qv::Vec3 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Same turn (q and -q are the same rotation).
void expectSameRotation(qv::Quat actual, qv::Quat expected, const char* what) {
    // The dot product of two unit quaternions is the cosine of half the angle between them, so
    // 0.99999 allows about half a degree of difference. The absolute value accepts either sign.
    EXPECT_GT(std::abs(glm::dot(actual, expected)), 0.99999f) << what;
}

// The draws titleInitialize and a scattering titleMove make for one piece.
struct Scatter {
    qv::Vec3 position;
    qv::Vec3 euler;
};
// The order of these six draws is part of the check: position x, y, z, then the angles x, y, z.
// Swapping two lines would hand each a different number from the sequence and every later
// prediction would be off.
Scatter drawScatter(qv::Random& r) {
    Scatter s;
    s.position.x = r.rangeFloat(-40.0f, 40.0f);
    s.position.y = r.rangeFloat(-50.0f, 50.0f);
    s.position.z = r.rangeFloat(60.0f, 90.0f);
    s.euler.x = r.rangeFloat(-180.0f, 180.0f);
    s.euler.y = r.rangeFloat(-180.0f, 180.0f);
    s.euler.z = r.rangeFloat(-180.0f, 180.0f);
    return s;
}

template <class M> size_t handlers(qv::World& w) {
    return w.bus().channel<M>().handlerCount();
}

// Counts the handlers on each channel MainCtrl listens to. The tests compare the result with a
// vector of eleven equal numbers, so a new subscription needs an entry here and a larger size
// there.
std::vector<size_t> subscriptions(qv::World& w) {
    return {handlers<TitleStart>(w),
            handlers<GameStart>(w),
            handlers<StageSelectTransition>(w),
            handlers<HelpTransition>(w),
            handlers<TitleTransition>(w),
            handlers<Pause>(w),
            handlers<Unpause>(w),
            handlers<StageClear>(w),
            handlers<NextStage>(w),
            handlers<SelectStage>(w),
            handlers<LoadTransitionFinish>(w)};
}

// ---------------------------------------------------------------- start-up

TEST(MainCtrlStartUp, AsksForTheUiSceneThenBuildsTheTitleInTheSameCall) {
    // The game's own content, as the game binary starts it.
    qv::World world;
    world.log().setTraceEnabled(true);
    std::vector<std::string> lines;
    world.log().addSink([&](qv::LogLevel level, const std::string& text) {
        // The frame number leads each line so that the expected lines below can demand frame 1 for
        // all three steps.
        lines.push_back(
            fmt::format("{} {}: {}", world.time().frameCount, qv::Log::levelName(level), text));
    });
    std::string error;
    ASSERT_TRUE(registerGameContent(world, GameContentOptions{}, error)) << error;
    world.loadSceneNow(kGameSceneName);
    world.tick(kDt);

    MainCtrl* main = MainCtrl::Instance(world);
    ASSERT_NE(main, nullptr);
    const std::vector<std::string> expected = {
        "1 trace: scene load requested UI_Scene",
        "1 trace: message TitleStart",
        "1 trace: instantiate " + main->titleStage.name,
    };
    // Each search starts from the previous hit, so the lines must come in this order, though
    // others may stand between them.
    auto at = lines.begin();
    for (const std::string& line : expected) {
        at = std::find(at, lines.end(), line);
        ASSERT_NE(at, lines.end()) << "missing or out of order: " << line;
    }
    EXPECT_TRUE(main->isTitle);
    EXPECT_FALSE(main->inGameFlg);
    EXPECT_EQ(main->stageIndex, 0);
    ASSERT_TRUE(main->stage);
    EXPECT_EQ(main->stage->name(), main->titleStage.name);
    ASSERT_NE(main->stage->getComponent<StageCtrl>(), nullptr);
    // The title stage's own index is -1 while MainCtrl's stageIndex stays 0, so the two are not
    // interchangeable on the title.
    EXPECT_EQ(main->stage->getComponent<StageCtrl>()->stageIndex, -1);

    EXPECT_EQ(world.findScene(kUiSceneName), nullptr) << "the UI scene completes on a later frame";
    world.tick(kDt);
    EXPECT_NE(world.findScene(kUiSceneName), nullptr);
}

// ---------------------------------------------------------------- messages

TEST(MainCtrl, ListensToElevenMessagesOnlyWhileEnabled) {
    FlowWorld f;
    EXPECT_EQ(subscriptions(f.world), std::vector<size_t>(11, 1));

    f.main().setEnabled(false);
    EXPECT_EQ(subscriptions(f.world), std::vector<size_t>(11, 0));
    // With no handler left the message must have no effect: the title flag and the title stage
    // both stay.
    f.world.bus().send<GameStart>();
    EXPECT_TRUE(f.main().isTitle);
    EXPECT_EQ(f.stageName(), "TitleStage");

    f.main().setEnabled(true);
    // One handler each, not two: enabling again must not leave double subscriptions, which would
    // handle every message twice.
    EXPECT_EQ(subscriptions(f.world), std::vector<size_t>(11, 1));
}

TEST(MainCtrl, MessagesItDoesNotReceiveChangeNothing) {
    FlowWorld f;
    f.world.bus().send<GameStart>();
    f.tick();
    // Set by hand so that a handler clearing it by mistake would show up below.
    f.main().inGameFlg = true;
    qv::GameObject* stage = f.main().stage.get();
    float clock = f.main().currentTime;
    f.clearLines();

    f.world.bus().send<GameRetry>();
    f.world.bus().send<LoadTransition>();
    f.world.bus().send<TitleTransitionFinish>();
    f.world.bus().send<MainGameTransitionFinish>();
    f.world.bus().send<LoadEnd>();

    // rfind from position 0 tests for a prefix. Only the bus's own traces may appear, so even a
    // handler that did nothing but log would fail here.
    for (const std::string& line : f.lines)
        EXPECT_EQ(line.rfind("trace: message ", 0), 0u) << line;
    EXPECT_EQ(f.main().stage.get(), stage);
    EXPECT_TRUE(f.main().inGameFlg);
    EXPECT_FALSE(f.main().isTitle);
    EXPECT_FALSE(f.main().goalFlg);
    EXPECT_EQ(f.main().currentTime, clock);
    EXPECT_EQ(f.world.timeScale(), 1.0f);
}

// With three templates, number 4 gives (4 - 1) % 3 = 0 and number 10 gives 9 % 3 = 0. Here the
// reduced index is what gets stored, both in MainCtrl and in the new stage, unlike with NextStage.
TEST(MainCtrl, SelectStageTakesTheTemplateAtTheNumberMinusOneModuloTheStages) {
    struct Case {
        int number;
        int index;
        const char* stage;
    };
    const Case cases[] = {
        {1, 0, "Stage1"}, {2, 1, "Stage2"}, {3, 2, "Stage3"}, {4, 0, "Stage1"}, {10, 0, "Stage1"}};
    FlowWorld f;
    for (const Case& c : cases) {
        // This reference turns empty once its object is destroyed, which lets the check after the
        // tick see the old stage go.
        qv::Ref<qv::GameObject> before = f.main().stage;
        f.main().inGameFlg = true;
        f.world.bus().send<SelectStage>(c.number);
        EXPECT_EQ(f.main().stageIndex, c.index) << c.number;
        EXPECT_EQ(f.stageName(), c.stage) << c.number;
        ASSERT_NE(f.stageCtrl(), nullptr);
        EXPECT_EQ(f.stageCtrl()->stageIndex, c.index) << c.number;
        EXPECT_FALSE(f.main().isTitle);
        EXPECT_FALSE(f.main().inGameFlg);
        f.tick();
        EXPECT_FALSE(before) << "the previous stage goes at the end of the frame";
    }
}

TEST(MainCtrl, SelectStageWithoutATemplateKeepsTheStageItHas) {
    FlowWorld f;
    qv::Ref<qv::GameObject> title = f.main().stage;
    // Number 0 leads to index -1, since the remainder of -1 by 3 is still -1 in C++. The request
    // is refused before the current stage is touched.
    f.world.bus().send<SelectStage>(0);
    f.tick();
    EXPECT_TRUE(f.logged("error: no stage template for stage index -1"));
    EXPECT_TRUE(title);
    EXPECT_EQ(f.main().stage, title);
}

TEST(MainCtrl, NextStageCountsOnPastTheLastTemplateAndReusesTheFirst) {
    FlowWorld f;
    f.world.bus().send<GameStart>();
    EXPECT_EQ(f.main().stageIndex, 0);
    EXPECT_EQ(f.stageName(), "Stage1");
    const char* expected[] = {"Stage2", "Stage3", "Stage1"};
    // The index counts on without wrapping while the template is picked modulo three: at i = 3 the
    // index is 3 and the template is 3 % 3 = 0, "Stage1".
    for (int i = 1; i <= 3; ++i) {
        f.world.bus().send<NextStage>();
        f.tick();
        EXPECT_EQ(f.main().stageIndex, i);
        EXPECT_EQ(f.stageName(), expected[i - 1]);
        ASSERT_NE(f.stageCtrl(), nullptr);
        EXPECT_EQ(f.stageCtrl()->stageIndex, i) << "the instance gets the unreduced index";
    }
}

TEST(MainCtrl, ClockStandsOnTheTitleAndAfterTheGoalUntilTheNextStage) {
    FlowWorld f;
    f.tick(30);
    EXPECT_EQ(f.main().currentTime, 0.0f);

    f.world.bus().send<GameStart>();
    // 30 frames of 1/60 s make the half second expected on the clock.
    f.tick(30);
    EXPECT_NEAR(f.main().currentTime, 0.5f, 1e-4f);

    f.main().goalStage();
    EXPECT_TRUE(f.main().goalFlg);
    const float clear = f.main().currentTime;
    f.tick(30);
    EXPECT_EQ(f.main().currentTime, clear);

    f.world.bus().send<NextStage>();
    EXPECT_FALSE(f.main().goalFlg);
    f.tick(6);
    // NextStage lets the clock run again but does not reset it: six frames add 0.1 s to the time
    // at the goal.
    EXPECT_NEAR(f.main().currentTime, clear + 0.1f, 1e-4f);
}

TEST(MainCtrl, PauseStopsTimeAnywhereAndUnpauseHidesTheSpeedLines) {
    FlowWorld f;
    f.world.bus().send<Pause>();
    EXPECT_EQ(f.world.timeScale(), 0.0f) << "on the title too";
    f.world.bus().send<Unpause>();
    EXPECT_EQ(f.world.timeScale(), 1.0f);

    f.world.bus().send<GameStart>();
    f.tick();
    SyuchusenCtrl* lines = SyuchusenCtrl::Instance(f.world);
    ASSERT_NE(lines, nullptr);
    // Switched on first, so that the zero scale checked after Unpause is the result of hiding.
    lines->setActive(true);
    f.world.bus().send<Pause>();
    const float clock = f.main().currentTime;
    // Frames still pass during a pause; with a time scale of 0 they add nothing to the clock.
    f.tick(30);
    EXPECT_EQ(f.main().currentTime, clock);

    f.world.bus().send<Unpause>();
    EXPECT_EQ(f.world.timeScale(), 1.0f);
    EXPECT_EQ(lines->transform().localScale(), qv::Vec3(0, 0, 0));
    f.tick();
    EXPECT_GT(f.main().currentTime, clock);
}

TEST(MainCtrl, UnpauseWithoutSpeedLinesStillLetsTimeRun) {
    FlowWorld::Options noSpeedLines;
    noSpeedLines.speedLines = false;
    FlowWorld f(noSpeedLines);
    f.world.bus().send<Pause>();
    f.world.bus().send<Unpause>();
    EXPECT_EQ(f.world.timeScale(), 1.0f);
    // The Japanese text says that no GameObject has a SyuchusenCtrl attached.
    EXPECT_TRUE(f.logged("error: SyuchusenCtrl がアタッチされているGameObjectはありません"));
}

TEST(MainCtrl, StageClearOnlyWritesItsLogLine) {
    FlowWorld f;
    f.world.bus().send<GameStart>();
    f.tick();
    f.main().inGameFlg = true;
    qv::GameObject* stage = f.main().stage.get();
    f.clearLines();

    f.world.bus().send<StageClear>();
    // Comparing the whole list also rules out extra lines, such as a new stage being instantiated.
    // The bus traces a message before its handler runs, hence the order.
    EXPECT_EQ(f.lines, (std::vector<std::string>{"trace: message StageClear",
                                                 std::string("info: ") + kLineStageClearCalled}));
    EXPECT_EQ(f.main().stage.get(), stage);
    EXPECT_TRUE(f.main().inGameFlg);
    EXPECT_FALSE(f.main().goalFlg);
    EXPECT_FALSE(f.main().isTitle);
}

TEST(MainCtrl, LoadEndLogsThenTellsTheUiAndLoadStartOnlyLogs) {
    FlowWorld f;
    f.clearLines();
    f.main().loadEnd();
    // The info line, Japanese for sending the end-of-loading message to the UI, has to come before
    // the bus trace of that message.
    EXPECT_EQ(f.lines, (std::vector<std::string>{"info: ローディング終了のメッセージバスをUIに送信",
                                                 "trace: message LoadEnd"}));
    f.clearLines();
    f.main().loadStart();
    EXPECT_EQ(f.lines,
              (std::vector<std::string>{"info: ローディング開始のメッセージバスをUIに送信"}));
}

TEST(MainCtrl, LoadTransitionFinishWithoutAStageIsReported) {
    FlowWorld f;
    f.main().retryStage(); // the stage is gone until the next frame
    f.world.bus().send<LoadTransitionFinish>();
    EXPECT_TRUE(f.logged("info: OnReceive_LoadTransitionFinish受信"));
    EXPECT_TRUE(f.logged("error: loading finished but there is no stage to lay cables on"));
}

TEST(MainCtrl, RetryBuildsTheCurrentStageAgainOnTheNextFrame) {
    FlowWorld f;
    f.world.bus().send<SelectStage>(2);
    f.tick();
    qv::Ref<qv::GameObject> old = f.main().stage;
    // Raised by hand so that the last check can tell that the rebuilt stage starts with the goal
    // not reached.
    f.main().goalFlg = true;

    f.main().retryStage();
    // Retry works in two steps: MainCtrl lets go of the stage at once and builds the new one
    // during the next tick. Code running in between must cope with an empty stage.
    EXPECT_FALSE(f.main().stage);
    f.tick();
    EXPECT_FALSE(old);
    EXPECT_EQ(f.stageName(), "Stage2");
    ASSERT_NE(f.stageCtrl(), nullptr);
    EXPECT_EQ(f.stageCtrl()->stageIndex, 1);
    EXPECT_FALSE(f.main().goalFlg);
}

TEST(MainCtrl, RetryPastTheLastTemplateIsRefused) {
    FlowWorld f;
    f.main().stageIndex = 2;
    f.world.bus().send<NextStage>(); // index 3 on template 0
    f.tick();
    // Retry looks up the unreduced index, unlike NextStage. Index 3 is outside the three
    // templates, so the error is logged, and as the old stage has already been let go, none
    // remains.
    f.main().retryStage();
    f.tick();
    EXPECT_TRUE(f.logged("error: no stage template for stage index 3"));
    EXPECT_FALSE(f.main().stage);
}

// ---------------------------------------------------------------- title logo

TEST(MainCtrlTitle, InitializeScattersThePiecesInDrawOrderAndHidesTheTimePanel) {
    FlowWorld f;
    MainCtrl& m = f.main();
    m.timePanel->setActive(true);
    m.titleMoveFlg = true;
    // A copy of the generator in its present state: drawing from it foretells the values without
    // advancing the world's own. It has to be taken before the call that draws.
    qv::Random predict = f.world.random();

    m.titleInitialize();
    for (auto& piece : m.titleLogo) {
        Scatter s = drawScatter(predict);
        expectNear(piece->transform().localPosition(), s.position, 1e-5f, "position");
        expectSameRotation(piece->transform().localRotation(), qv::math::euler(s.euler),
                           "rotation");
    }
    EXPECT_FALSE(m.timePanel->activeSelf());
    EXPECT_FALSE(m.titleMoveFlg);
}

TEST(MainCtrlTitle, ScatteringTwiceStopsTheFirstMovesWhereTheyStandAndGoesOnFromThere) {
    FlowWorld f;
    MainCtrl& m = f.main();
    qv::Transform& piece = m.titleLogo[0]->transform();
    const qv::Vec3 start = piece.localPosition();
    qv::Random predict = f.world.random();

    m.titleMove(0);
    const Scatter first = drawScatter(predict);
    // One scattering uses six draws per piece, 18 for three pieces. The other pieces' draws are
    // thrown away here so that the second scattering is predicted from the 19th on.
    for (size_t i = 1; i < m.titleLogo.size(); ++i)
        drawScatter(predict);
    // Kept before the second titleMove so that the first move can still be asked whether it is
    // active.
    qv::TweenHandle firstMove = m.sequence[0];
    f.tick(15);
    const qv::Vec3 halfway = piece.localPosition();
    // The move lasts one second, so 15 frames are a quarter of it. OutQuad turns 0.25 into 1 -
    // 0.75 * 0.75 = 0.4375 of the distance.
    expectNear(halfway,
               qv::math::lerp(start, first.position, qv::applyEase(qv::Ease::OutQuad, 0.25f)),
               1e-3f, "first move, a quarter of the way in time");

    m.titleMove(0);
    const Scatter second = drawScatter(predict);
    EXPECT_FALSE(firstMove.isActive());
    // A tolerance of 0 demands the exact position: stopping a move must not shift the piece at
    // all.
    expectNear(piece.localPosition(), halfway, 0.0f, "a killed move does not jump to its end");
    f.tick();
    // With a one-second move, the frame time is also the fraction done. OutQuad makes that about
    // 0.033 of the way from the halfway point, not from the original start.
    expectNear(piece.localPosition(),
               qv::math::lerp(halfway, second.position, qv::applyEase(qv::Ease::OutQuad, kDt)),
               1e-3f, "the new move starts where the old one stood");
    f.runSeconds(1.0f);
    expectNear(piece.localPosition(), second.position, 1e-3f, "second target");
    expectSameRotation(piece.localRotation(), qv::math::euler(second.euler), "second turn");
    EXPECT_TRUE(m.titleMoveFlg);
}

TEST(MainCtrlTitle, TitleTransitionAssemblesEveryPieceAfterItsOwnDelay) {
    FlowWorld f;
    MainCtrl& m = f.main();
    qv::Transform& piece = m.titleLogo[0]->transform();
    const qv::Vec3 start = piece.localPosition();
    qv::Random predict = f.world.random();

    f.world.bus().send<TitleTransition>();
    EXPECT_TRUE(f.logged("info: OnReceive_TitleTransition called"));
    EXPECT_TRUE(m.titleMoveFlg);
    // Assembling draws a delay instead of a target, and piece 0 takes the first draw, so only its
    // delay is predicted.
    const float delay = predict.rangeFloat(0.1f, 0.7f);
    // Stops at least one frame short of the delay: 0.405 s is 24.3 frames, cut to 24, less one is
    // 23 frames or about 0.383 s.
    f.tick(static_cast<int>(delay / kDt) - 1);
    expectNear(piece.localPosition(), start, 0.0f, "still waiting for its delay");

    f.runSeconds(2.0f); // the longest delay and the move: 0.7 + 1.2 s
    for (auto& p : m.titleLogo) {
        expectNear(p->transform().localPosition(), qv::Vec3(0, 0, 0), 1e-4f, "assembled");
        expectSameRotation(p->transform().localRotation(), qv::math::identity(), "upright");
    }
}

TEST(MainCtrlTitle, SetActiveShowsAndHidesEveryPiece) {
    FlowWorld f;
    // Hiding comes first, so the later check for shown pieces cannot pass merely on their starting
    // state.
    f.main().titleSetActive(false);
    for (auto& p : f.main().titleLogo)
        EXPECT_FALSE(p->activeSelf());
    f.main().titleSetActive(true);
    for (auto& p : f.main().titleLogo)
        EXPECT_TRUE(p->activeSelf());
}

} // namespace
