// Racing a rival's run (the world list's RACE, a challenge link) in the real
// game, in-process: the chosen ghost is checked before it is taken, is raced
// on its own stage instead of the own best, and its name is in the splits and
// on the clear view; the ghost switch goes round the rival, the own best and off.
#include "../player/PlayerWorld.h"

#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiText.h"
#include "game/flow/Common.h"
#include "game/race/GhostCtrl.h"
#include "game/race/GhostFile.h"
#include "game/race/RaceChoice.h"
#include "game/services/devtools/DevelopmentStage.h"
#include "game/ui/ClearResult.h"
#include "game/ui/GhostSwitch.h"
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A rival's run of stage template index `stage` at a steady pace on one slot.
GhostRun steadyRun(int stage, float seconds, float speed, int slot) {
    GhostRun run;
    run.stage = stage;
    run.clearTime = seconds;
    for (int i = 0; i <= static_cast<int>(seconds * 20.0f); ++i) {
        GhostSample s;
        s.time = static_cast<float>(i) * 0.05f;
        s.distance = speed * s.time;
        s.hipsPosition = qv::Vec3(0.0f, 30.0f, s.distance);
        s.slot = static_cast<uint8_t>(slot);
        run.samples.push_back(s);
    }
    run.samples.back().time = seconds;
    return run;
}

std::string textOf(const qv::Ref<qv::GameObject>& object) {
    qv::UiText* t = object ? object->getComponent<qv::UiText>() : nullptr;
    return t ? t->text : std::string("(no text)");
}

} // namespace

TEST(RivalRace, TheChosenGhostIsCheckedAndAFaultyOneLeavesTheChoiceAsItWas) {
    const std::string good = GhostFile::encode(steadyRun(0, 30.0f, 5.0f, 1));
    std::string damaged = good;
    damaged[40] = static_cast<char>(damaged[40] ^ 0x5a);
    struct Case {
        const char* what;
        std::string bytes;
        int stage;
        const char* says;
    };
    const Case faults[] = {
        {"damaged", damaged, 0, "checksum"},
        {"another stage's", good, 1, "stage"},
        {"cut short", good.substr(0, good.size() / 2), 0, ""},
        {"not a ghost at all", "<html><body>The server is busy</body></html>", 0,
         "not a ghost file"},
    };
    qv::World world;
    RaceChoice& choice = RaceChoice::of(world);
    std::string error;
    ASSERT_TRUE(choice.chooseRival(good, 0, "Night Owl", 12, "", error)) << error;
    for (const Case& c : faults) {
        SCOPED_TRACE(c.what);
        error.clear();
        EXPECT_FALSE(choice.chooseRival(c.bytes, c.stage, "Mallory", 13, "K7Q2MX", error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        ASSERT_NE(choice.rival(), nullptr);
        EXPECT_EQ(choice.rival()->name, "Night Owl");
        EXPECT_EQ(choice.rival()->runId, 12);
    }
    EXPECT_NE(choice.raceOn(0), nullptr);
    EXPECT_EQ(choice.raceOn(1), nullptr) << "a rival is raced on its own stage only";
}

TEST(RivalRace, NamesFromTheServerAreShownOnlyAsANameCanBe) {
    const std::pair<const char*, const char*> cases[] = {
        {"Night Owl", "Night Owl"},
        {"  runner-k3x9_ ", "runner-k3x9_"},
        {"a\nb\x1b[31mred", "ab31mred"},
        {"<script>", "script"},
        {"\xE2\x98\x83\xE2\x98\x83", "rival"},
        {"", "rival"},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnop"},
    };
    for (const auto& [given, shown] : cases)
        EXPECT_EQ(RaceChoice::shownName(given), shown) << given;
}

TEST(RivalRace, ARivalsRunIsRacedWithItsNameInTheSplitsAndOnTheClearView) {
    struct Case {
        const char* what;
        float rivalSeconds; // the rival's clear time against ours at ~20 s
        const char* code;
        const char* clearLine; // the start of the clear view's difference line
    };
    const Case cases[] = {
        {"a world run ahead", 5.0f, "", "+"},
        {"a world run behind", 500.0f, "", "-"},
        {"a challenge won", 500.0f, "K7Q2MX", "You beat Night Owl by "},
        {"a challenge lost", 5.0f, "K7Q2MX", "Night Owl still ahead by "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Chosen on the title, then stage 1 started from its button.
        PlayerWorld w(0);
        constexpr int kStartSlot = 1; // where stage 1 puts the runner
        // The rival keeps a pace that passes the towers: fast when ahead, a crawl when behind.
        float speed = c.rivalSeconds < 20.0f ? 60.0f : 0.5f;
        std::string error;
        ASSERT_TRUE(RaceChoice::of(w.world).chooseRival(
            GhostFile::encode(steadyRun(0, c.rivalSeconds, speed, kStartSlot)), 0, "Night Owl", 12,
            c.code, error))
            << error;
        ASSERT_TRUE(w.runUntil([&] { return developmentStartStage(w.world, 1); }, 2.0f));
        ASSERT_TRUE(w.runUntilPlaying(10.0f));
        ASSERT_EQ(w.player().moveActiveCableIndex, kStartSlot);
        GhostCtrl* ghost = w.stage().gameObject().getComponent<GhostCtrl>();
        ASSERT_NE(ghost, nullptr);
        ASSERT_NE(ghost->rivalName(), nullptr) << "the own best was raced";
        EXPECT_FALSE(w.linesStarting("trace: ghost runs Night Owl's run of").empty());

        w.tick(1200);
        std::vector<std::string> splits = w.linesStarting("info: split at tower");
        ASSERT_FALSE(splits.empty());
        for (const std::string& split : splits)
            EXPECT_NE(split.find(" vs Night Owl"), std::string::npos) << split;
        EXPECT_NE(textOf(w.main().splitText).find(" vs Night Owl"), std::string::npos);

        w.main().stageClearFlg = true; // as the runner's goal test does
        w.main().goalStage();
        w.tick(2);
        ClearResult* result = w.world.findObjectOfType<ClearResult>();
        ASSERT_NE(result, nullptr);
        std::string line = result->differenceText ? result->differenceText->text : "";
        EXPECT_EQ(line.rfind(c.clearLine, 0), 0u) << line;
        if (*c.code) {
            EXPECT_TRUE(w.logged("info: challenge K7Q2MX: " + line)) << line;
        } else {
            EXPECT_NE(line.find(" vs Night Owl"), std::string::npos) << line;
        }
    }
}

TEST(RivalRace, TheGhostSwitchGoesRoundTheRivalTheOwnBestAndOff) {
    PlayerWorld w(0);
    w.tick(5);
    UIManager* ui = UIManager::instance.get();
    ASSERT_NE(ui, nullptr);
    qv::GameObject* select = ui->viewObject[1].get();
    ASSERT_NE(select, nullptr);
    qv::GameObject* toggle = Common::FindDeep(*select, "Ghost Toggle", true);
    GhostSwitch* button = toggle ? toggle->getComponent<GhostSwitch>() : nullptr;
    ASSERT_NE(button, nullptr);
    auto label = [&] { return button->label ? button->label->text : std::string(); };
    auto stored = [&] { return GhostCtrl::ghostEnabled(w.world); };

    // No rival: on and off, as it always was.
    button->onEnable();
    EXPECT_EQ(label(), "GHOST ON");
    button->press();
    EXPECT_EQ(label(), "GHOST OFF");
    EXPECT_FALSE(stored());
    button->press();
    EXPECT_EQ(label(), "GHOST ON");

    std::string error;
    RaceChoice& choice = RaceChoice::of(w.world);
    ASSERT_TRUE(choice.chooseRival(GhostFile::encode(steadyRun(0, 30.0f, 5.0f, 1)), 0, "Night Owl",
                                   12, "", error))
        << error;
    button->onEnable();
    struct Step {
        const char* label;
        bool on, rival;
    };
    const Step round[] = {{"GHOST Night Owl", true, true},
                          {"GHOST MINE", true, false},
                          {"GHOST OFF", false, false},
                          {"GHOST Night Owl", true, true}};
    for (size_t i = 0; i < std::size(round); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) button->press();
        EXPECT_EQ(label(), round[i].label);
        EXPECT_EQ(stored(), round[i].on);
        EXPECT_EQ(choice.raceOn(0) != nullptr, round[i].rival);
    }
}
