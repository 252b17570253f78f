#include "FlowWorld.h"

#include "engine/store/DataFolder.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/flow/Messages.h"
#include "game/flow/TimeFormat.h"
#include "game/ui/StageSelectButton.h"
#include "game/ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Comparisons such as NaN < x and NaN == NaN are false, so a record rule built on a plain "faster
// than" needs its own answer for this value.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

FlowWorld::Options withButtons() {
    FlowWorld::Options o;
    o.stageButtons = true;
    return o;
}

qv::KeyValueStore& store(FlowWorld& f) {
    return f.world.system<qv::KeyValueStore>();
}

// The number counts from 1. The list access is checked: a number past the end throws instead of
// reading foreign memory.
StageSelectButton& button(int number) {
    return *UIManager::instance->stageButtonList.at(static_cast<size_t>(number - 1));
}

bool pressable(const StageSelectButton& b) {
    return b.button->interactable;
}

bool shown(const qv::Component* element) {
    return element->gameObject().activeSelf();
}

// Plays the stage with that index to the goal with the clock at `time`, and
// lets the frame after the goal pass.
void clearStage(FlowWorld& f, int stageIndex, float time) {
    // NextStage moves on by one, so the index is set one lower first: stage 0 starts from -1.
    f.main().stageIndex = stageIndex - 1;
    f.world.bus().send<NextStage>();
    f.tick();
    // Set after the tick that starts the stage and directly before the goal, so no frame adds to
    // the time and tests can compare it exactly.
    f.main().currentTime = time;
    f.main().goalStage();
    f.tick();
}

TEST(Records, FirstClearStoresAndSavesTheTimeAndOpensTheButton) {
    FlowWorld f(withButtons());
    f.world.bus().send<SelectStage>(1);
    f.tick();
    f.main().currentTime = 65.43f;
    // Drops the lines logged while the stage started, so the positions below come from the goal
    // alone.
    f.clearLines();

    f.main().goalStage();
    const int report =
        f.indexOf("info: app event Quorvane clear stage index 0 (fb_content_id=stage_clear, "
                  "fb_description=clear stage index., fb_success=1)");
    const int told = f.indexOf("trace: message StageClear");
    // Checked on its own because a negative position, meaning no such line, would let the order
    // check below pass by accident.
    EXPECT_GE(report, 0);
    EXPECT_GT(told, report) << "the clear is reported before the UI is told";
    EXPECT_FALSE(store(f).hasKey("time_0")) << "the record waits for the next frame";

    f.tick();
    // The fallback of -1 is no time a clear can give, so a missing key cannot pass for a stored
    // record.
    EXPECT_EQ(store(f).getFloat("time_0", -1.0f), 65.43f);
    {
        qv::World later; // the next run of the game reads it back
        // The second world uses the same folder while f is still alive, so the time must already
        // be on disk and not wait for f to shut down.
        later.system<qv::DataFolder>().setRoot(f.dataDir);
        EXPECT_EQ(later.system<qv::KeyValueStore>().getFloat("time_0", -1.0f), 65.43f);
    }
    StageSelectButton& first = button(1);
    EXPECT_TRUE(pressable(first));
    EXPECT_EQ(first.labelText->text, "stage\n1");
    EXPECT_EQ(first.timeText->text, "1:05.43");
}

TEST(Records, ALaterClearReplacesTheRecordOnlyWhenStrictlyFaster) {
    struct Case {
        float time;
        float kept;
    };
    const Case cases[] = {{70.0f, 65.43f}, {65.43f, 65.43f}, {60.0f, 60.0f}, {kNaN, 65.43f}};
    for (const Case& c : cases) {
        // A new world for each case keeps records apart: the 60.0 stored by the third case would
        // otherwise be the record the NaN case meets.
        FlowWorld f(withButtons());
        clearStage(f, 0, 65.43f);
        clearStage(f, 0, c.time);
        EXPECT_EQ(store(f).getFloat("time_0"), c.kept) << c.time;
        EXPECT_EQ(button(1).timeText->text, formatTime(c.kept)) << c.time;
    }
}

TEST(Records, AStagePastTheLastTemplateSharesTheRecordOfTheOneItReuses) {
    FlowWorld f(withButtons());
    // Index 3 reuses the first template, so its time lands in time_0 and no key of its own
    // appears.
    clearStage(f, 3, 50.0f);
    EXPECT_EQ(store(f).getFloat("time_0", -1.0f), 50.0f);
    EXPECT_FALSE(store(f).hasKey("time_3"));
    // 55.0 is the first clear of index 0 itself, yet it loses to the 50.0 set through index 3,
    // because both compare with the same key.
    clearStage(f, 0, 55.0f);
    EXPECT_EQ(store(f).getFloat("time_0"), 50.0f);
}

TEST(Records, AClockThatIsNotANumberIsNeverStoredNorKeepsARealTimeOut) {
    FlowWorld f(withButtons());
    clearStage(f, 1, kNaN);
    EXPECT_FALSE(store(f).hasKey("time_1"));
    EXPECT_FALSE(pressable(button(2)));

    // Written straight to the store, past the goal's own check. 80.0 < NaN is false, so the old
    // record has to be recognised as invalid before the times are compared.
    store(f).setFloat("time_1", kNaN); // a damaged record
    clearStage(f, 1, 80.0f);
    EXPECT_EQ(store(f).getFloat("time_1"), 80.0f);
}

// A stored time no clear can give (not positive, too small to be real,
// infinite, past what the clock shows, or not a number) would keep every
// real clear out: it counts as no record, with one warning per run.
TEST(Records, AnImpossibleStoredTimeCountsAsNoRecord) {
    // Simple checks each miss some of these: the smallest denormal passes "greater than zero", and
    // 1e30 passes "is finite".
    const float bad[] = {-5.0f,
                         0.0f,
                         -0.0f,
                         std::numeric_limits<float>::denorm_min(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         1e30f,
                         kNaN};
    for (float b : bad) {
        FlowWorld f(withButtons());
        store(f).setFloat("time_0", b);
        // A good record next to the bad one must still show, as 1:20.00 for 80 seconds.
        store(f).setFloat("time_1", 80.0f);
        f.world.bus().send<StageSelectTransition>();
        EXPECT_FALSE(pressable(button(1))) << b;
        EXPECT_EQ(button(1).timeText->text, "--:--.--") << b;
        EXPECT_EQ(button(2).timeText->text, "1:20.00") << b;
        // Reads the bad record a second time, so the count of one below proves that the warning is
        // not repeated.
        f.world.bus().send<StageSelectTransition>();
        clearStage(f, 0, 47.35f);
        EXPECT_EQ(store(f).getFloat("time_0"), 47.35f) << b;
        EXPECT_EQ(button(1).timeText->text, "0:47.35") << b;
        auto warnings = std::count_if(f.lines.begin(), f.lines.end(), [](const std::string& l) {
            // With a start position of 0, rfind can match only at the beginning of the line, so
            // this tests for a prefix.
            return l.rfind("warning: ", 0) == 0 && l.find("not a possible clear time") != l.npos;
        });
        EXPECT_EQ(warnings, 1) << b;
    }
}

TEST(StageButtons, StageSelectShowsEachButtonInOneOfThreeLooks) {
    FlowWorld f(withButtons());
    store(f).setFloat("time_0", 65.43f);
    store(f).setFloat("time_2", 3600.0f);
    store(f).setFloat("time_5", 10.0f); // no stage behind button 6: ignored

    f.world.bus().send<StageSelectTransition>();
    EXPECT_TRUE(f.main().titleMoveFlg) << "the title logo scatters";

    struct Look {
        bool interactable;
        bool darkOverlay;
        bool noData;
        std::string caption;
        std::string label;
        std::string time;
    };
    const qv::Color dark{0, 0, 0, 0.5f};
    for (int number = 1; number <= 10; ++number) {
        Look expected;
        if (number == 1)
            expected = {true, false, false, "stage\n1", "stage\n1", "1:05.43"};
        else if (number == 2)
            expected = {false, true, false, "stage\n2", "stage\n2", "--:--.--"};
        else if (number == 3)
            expected = {true, false, false, "stage\n3", "stage\n3", "60:00.00"};
        else // label and time as the buttons were made
            expected = {false, true, true, "comming\nsoon", std::to_string(number), "99:99:99"};
        // Under the padlock of the one stage still locked: what opens it.
        const std::string opens = number == 2 ? "Clear stage 2" : "";
        const StageSelectButton& b = button(number);
        EXPECT_EQ(pressable(b), expected.interactable) << number;
        EXPECT_EQ(shown(b.inactiveImage.get()), expected.darkOverlay) << number;
        if (expected.darkOverlay) {
            EXPECT_EQ(b.inactiveImage->color, dark) << number;
        }
        EXPECT_EQ(shown(b.noDataImage.get()), expected.noData) << number;
        EXPECT_EQ(shown(b.inactiveText.get()), expected.noData) << number;
        EXPECT_EQ(b.inactiveText->text, expected.caption) << number;
        EXPECT_EQ(b.labelText->text, expected.label) << number;
        EXPECT_EQ(b.timeText->text, expected.time) << number;
        EXPECT_EQ(shown(b.lockImage.get()), !expected.interactable) << "padlock " << number;
        EXPECT_EQ(shown(b.lockText.get()), !opens.empty()) << number;
        if (!opens.empty()) {
            EXPECT_EQ(b.lockText->text, opens) << number;
        }
    }
}

TEST(StageButtons, MissingButtonsAreReportedAndTheOthersStillFilled) {
    FlowWorld f(withButtons());
    // The fill expects ten buttons, so it must stop at the end of this shorter list and not index
    // past it.
    UIManager::instance->stageButtonList.resize(2);
    f.world.bus().send<StageSelectTransition>();
    EXPECT_TRUE(f.logged("error: stage buttons: expected 10, found 2"));
    // Buttons that are not filled keep a bare number as label, so the "stage" text proves the fill
    // reached this one.
    EXPECT_EQ(button(2).labelText->text, "stage\n2");
}

TEST(StageButtons, WithoutTheUiTheFillIsReported) {
    FlowWorld f; // its UI scene is empty
    // The fill has to notice the empty UIManager::instance before using it. As that pointer is
    // static, it must also have been cleared when the worlds of earlier tests went away.
    f.world.bus().send<StageSelectTransition>();
    EXPECT_TRUE(f.logged("error: stage buttons not filled: there is no UIManager"));
}

} // namespace

// The best medal won is kept beside the best time, under its own key: a
// better medal replaces it, a worse one or none leaves it, and the times'
// entries stay as they always were. The stage button shows it.
TEST(Records, TheBestMedalIsKeptBesideTheTimeAndShownOnTheButton) {
    FlowWorld f(withButtons());
    f.main().stageMedals = {MedalTimes{41.0f, 45.0f, 50.0f}, std::nullopt, std::nullopt};
    struct Clear {
        int stageIndex;
        float time;
        float medalAfter;  // the stored medal_0 after it; -1 none
        const char* shown; // on button 1 afterwards
    } clears[] = {
        {0, 52.0f, -1, ""},            // too slow for bronze
        {0, 47.5f, 1, "BRONZE 50.00"}, // bronze
        {0, 41.0f, 3, "GOLD 41.00"},   // exactly the gold time wins gold
        {0, 44.0f, 3, "GOLD 41.00"},   // a silver later leaves the gold
        {0, kNaN, 3, "GOLD 41.00"},    // a time that does not compare wins nothing
    };
    for (const Clear& c : clears) {
        clearStage(f, c.stageIndex, c.time);
        SCOPED_TRACE(testing::Message() << "clear in " << c.time);
        if (c.medalAfter < 0)
            EXPECT_FALSE(store(f).hasKey("medal_0"));
        else
            EXPECT_EQ(store(f).getFloat("medal_0", -1.0f), c.medalAfter);
        StageSelectButton& b = button(1);
        EXPECT_EQ(b.medalText->text, c.shown);
        EXPECT_EQ(shown(b.medalText.get()), std::string(c.shown) != "");
    }
    EXPECT_EQ(store(f).getFloat("time_0", -1.0f), 41.0f) << "the best time as ever";
    // A stage without medal times keeps no medal entry.
    clearStage(f, 1, 30.0f);
    EXPECT_TRUE(store(f).hasKey("time_1"));
    EXPECT_FALSE(store(f).hasKey("medal_1"));
    EXPECT_FALSE(shown(button(2).medalText.get()));

    // A damaged entry counts as no medal: the next medal won replaces it.
    store(f).setFloat("medal_0", 7.5f);
    clearStage(f, 0, 49.0f);
    EXPECT_EQ(store(f).getFloat("medal_0", -1.0f), 1.0f);
}
