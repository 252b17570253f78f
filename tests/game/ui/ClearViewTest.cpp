// The clear view as a result screen: this run's time, the stage's best time
// and the "NEW BEST" badge against what the store held before the run, and
// the run's effects (a shock's sparks, the speed lines) gone once it is over.
#include "../player/PlayerWorld.h"

#include "engine/store/DataFolder.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiText.h"
#include "game/flow/StageMedal.h"
#include "game/flow/TimeFormat.h"
#include "game/player/PlayerPrefabCtrl.h"
#include "game/stage/PowerTowerCtrl.h"
#include "game/ui/ClearResult.h"
#include "game/ui/SyuchusenCtrl.h"
#include "game/ui/UIManager.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

std::string freshFolder(const std::string& name) {
    auto dir = std::filesystem::path(testing::TempDir()) /
               ("qv_clear_view_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Puts the runner just short of the goal tower on its slot and runs until
// the goal; false if it never gets there.
bool runToTheGoal(PlayerWorld& w) {
    PlayerCtrl& p = w.player();
    StageCtrl& stage = w.stage();
    auto* goal =
        stage.powerTowers[static_cast<size_t>(stage.goalIndex)]->getComponent<PowerTowerCtrl>();
    p.posDistance = goal->distance[static_cast<size_t>(p.moveActiveCableIndex)] - 0.05f;
    return w.runUntil([&] { return w.main().stageClearFlg; }, 2.0f);
}

ClearResult& result() {
    return *UIManager::instance->gameObject().getComponent<ClearResult>();
}

} // namespace

TEST(ClearView, ShowsTheRunsTimeTheBestTimeAndTheBadgeAgainstTheRecordBeforeTheRun) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::optional<float> stored; // seconds; a huge one is slower than any run here
        bool newBest;
        // The best line and the difference line, given the record ({R})
        // and this run's difference to it ({D}).
        const char* bestLine;
        const char* differenceLine;
    };
    // A new best shows the best it beat and the gain, never this run's time twice.
    const Case cases[] = {
        {"first clear", std::nullopt, true, "FIRST CLEAR", ""},
        {"slower record", 5000.0f, true, "OLD BEST  {R}", "{D} vs old best"},
        {"faster record", 0.05f, false, "BEST  {R}", "{D} vs best"},
        {"damaged record", kNaN, true, "FIRST CLEAR", ""}, // read as no record
    };
    auto fill = [](std::string pattern, float time, std::optional<float> stored) {
        for (auto [key, value] :
             {std::pair<std::string, std::string>{"{R}", stored ? formatTime(*stored) : ""},
              {"{D}", stored ? formatTimeDifference(time - *stored) : ""}}) {
            const size_t at = pattern.find(key);
            if (at != std::string::npos) pattern.replace(at, key.size(), value);
        }
        return pattern;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = freshFolder(c.what);
        {
            qv::World seed;
            seed.system<qv::DataFolder>().setRoot(dir);
            if (c.stored) {
                seed.system<qv::KeyValueStore>().setFloat("time_0", *c.stored);
                ASSERT_TRUE(seed.system<qv::KeyValueStore>().save());
            }
        }
        PlayerWorld w(1, {}, dir);
        ASSERT_TRUE(w.runUntilPlaying());
        w.tick(20);
        ASSERT_TRUE(runToTheGoal(w));
        float time = w.main().currentTime;
        EXPECT_EQ(result().newBest, c.newBest);
        EXPECT_EQ(result().newBestBadge->activeSelf(), c.newBest);
        EXPECT_EQ(result().timeText->text, formatTime(time));
        float best = c.newBest ? time : *c.stored;
        EXPECT_EQ(result().bestText->text, fill(c.bestLine, time, c.stored));
        EXPECT_EQ(result().differenceText->text, fill(c.differenceLine, time, c.stored));

        // The record written a frame later agrees with what the view showed.
        w.tick(2);
        EXPECT_EQ(w.world.system<qv::KeyValueStore>().getFloat("time_0"), best);
        std::filesystem::remove_all(dir);
    }
}

TEST(ClearView, TheRunsEffectsAreOffOnceTheGoalIsReached) {
    PlayerWorld w(1, {}, freshFolder("effects"));
    ASSERT_TRUE(w.runUntilPlaying());
    w.tick(20);
    PlayerCtrl& p = w.player();
    p.speed = 9.0f; // fast enough for the speed lines
    w.tick(2);
    SyuchusenCtrl* lines = SyuchusenCtrl::Instance(w.world);
    ASSERT_NE(lines, nullptr);
    p.volt();
    auto* prefab = p.playerModel->getComponent<PlayerPrefabCtrl>();
    ASSERT_TRUE(prefab->effectPrefab[0]->activeSelf());

    ASSERT_TRUE(runToTheGoal(w));
    EXPECT_FALSE(prefab->effectPrefab[0]->activeSelf()) << "sparks round the runner";
    EXPECT_FALSE(prefab->effectPrefab[1]->activeSelf()) << "glow round the runner";
    EXPECT_EQ(lines->transform().localScale(), qv::Vec3(0)) << "speed lines";
    for (auto& pulse : w.stage().enemyVolts)
        for (qv::Transform* look : pulse->transform().children())
            EXPECT_FALSE(look->gameObject().activeSelf()) << pulse->name() << " still glows";
    w.tick(240); // past the shock's own end: nothing comes back
    EXPECT_FALSE(prefab->effectPrefab[0]->activeSelf());
    EXPECT_EQ(lines->transform().localScale(), qv::Vec3(0));
}

// The medal the run won, in its colour, popping in with the medal cue a
// moment after the view; a run too slow for any is shown what wins bronze.
TEST(ClearView, TheMedalWonPopsInWithItsCue) {
    struct Case {
        float clock; // the play clock just before the goal
        const char* shown;
        bool won;
    } cases[] = {
        {30.0f, "GOLD 40.50", true},
        {47.0f, "BRONZE 50.00", true},
        {60.0f, "next: BRONZE 50.00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        PlayerWorld w(1, {}, freshFolder("medal"));
        ASSERT_TRUE(w.runUntilPlaying());
        w.tick(20);
        w.main().currentTime = c.clock;
        ASSERT_TRUE(runToTheGoal(w));
        EXPECT_EQ(result().medalText->text, c.shown);
        EXPECT_EQ(result().medal != StageMedal::None, c.won);
        const qv::Transform& line = result().medalText->gameObject().transform();
        EXPECT_EQ(line.localScale().x, c.won ? 0.0f : 1.0f) << "not yet popped";
        EXPECT_TRUE(w.logged("trace: sound cue_clear"));
        EXPECT_FALSE(w.logged("trace: sound cue_new_best")) << "as the card settles";
        w.tick(80); // 0.7 s, then the 0.4 s pop
        EXPECT_TRUE(w.logged("trace: sound cue_new_best")) << "a first clear is a new best";
        EXPECT_EQ(w.countOf("trace: sound cue_medal"), c.won ? 1 : 0);
        EXPECT_FLOAT_EQ(line.localScale().x, 1.0f);
    }
}
