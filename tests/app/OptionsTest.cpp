#include "app/Options.h"
#include "app/InputScript.h"

#include <gtest/gtest.h>

TEST(Options, ParsesTheRunnerOptions) {
    Options o;
    std::string err;
    ASSERT_TRUE(parseOptions({"--headless", "--dt", "0.02", "--max-seconds", "2", "--seed", "-5",
                              "--data-dir", "/tmp/d", "--log", "L", "--trace", "--script", "s.txt",
                              "--screen", "800x600", "--stage", "3"},
                             o, err))
        << err;
    EXPECT_TRUE(o.headless);
    EXPECT_FLOAT_EQ(o.dt, 0.02f);
    EXPECT_FLOAT_EQ(*o.maxSeconds, 2);
    EXPECT_EQ(*o.seed, -5);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.logFile, "L");
    EXPECT_TRUE(o.trace);
    EXPECT_EQ(o.scriptFile, "s.txt");
    EXPECT_EQ(o.screenWidth, 800);
    EXPECT_EQ(o.screenHeight, 600);
    EXPECT_EQ(*o.stage, 3);
}

TEST(Options, RefusesBadOptionsNamingThem) {
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--dt"},
        {"--dt", "0"},
        {"--dt", "abc"},
        {"--dt", "nan"},
        {"--dt", "1e-30"}, // a run of any length would never end
        {"--dt", "0.00009"},
        {"--max-seconds", "-1"},
        {"--seed", "1.5"},
        {"--seed", "99999999999"},
        {"--screen", "100x100"},
        {"--screen", "800"},
        {"--screen", "axb"},
        {"--screen", "4097x960"}, // a capture would take gigabytes
        {"--screen", "16384x16384"},
        {"--window", "0x0"},
        {"--stage", "0"},
        {"--stage", "11"},
        {"--log", ""},
        {"--script"},
    };
    for (const auto& args : bad) {
        Options o;
        std::string err;
        EXPECT_FALSE(parseOptions(args, o, err)) << args[0];
        EXPECT_NE(err.find(args[0]), std::string::npos) << err;
    }
}

TEST(Options, TheFrameTimeFloorAndTheLargestScreenAreAccepted) {
    Options o;
    std::string err;
    ASSERT_TRUE(parseOptions({"--dt", "0.0001", "--screen", "4096x4096"}, o, err)) << err;
    EXPECT_FLOAT_EQ(o.dt, 0.0001f);
    EXPECT_EQ(o.screenWidth, 4096);
}

TEST(Options, OptionsWithNoEffectInTheChosenModeAreNamed) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> warnings;
    } cases[] = {
        {{"--demo", "--stage", "2"}, {"--stage has no effect with --demo"}},
        {{"--headless", "--window", "300x300", "--fullscreen"},
         {"--window has no effect with --headless", "--fullscreen has no effect with --headless"}},
        {{"--dt", "0.1", "--screen", "300x300"},
         {"--dt has no effect in a window (the display sets the pace)",
          "--screen has no effect in a window (use --window)"}},
        {{"--headless", "--dt", "0.1", "--screen", "300x300", "--stage", "1"}, {}},
        {{"--window", "300x300", "--fullscreen", "--stage", "1"}, {}},
    };
    for (const Case& c : cases) {
        Options o;
        std::string err;
        ASSERT_TRUE(parseOptions(c.args, o, err)) << err;
        EXPECT_EQ(optionWarnings(o), c.warnings) << c.args[0];
    }
}

TEST(InputScriptParse, ReadsEveryCommand) {
    std::vector<ScriptCommand> cmds;
    std::string err;
    const char* text = "# a comment\n"
                       "\n"
                       "0 wait-log プレイ開始  # trailing comment\n"
                       "0.5 drag 0.5 0.7 0.5 0.3 0.1\n"
                       "1 touch-drag 0 0 1 1 0\n"
                       "0 tap 0.25 0.75\r\n"
                       "0 button Stage Button 2\n"
                       "0 key up+right\n"
                       "2 quit\n";
    ASSERT_TRUE(parseInputScript(text, cmds, err)) << err;
    ASSERT_EQ(cmds.size(), 7u);
    EXPECT_EQ(cmds[0].kind, ScriptCommand::Kind::WaitLog);
    EXPECT_EQ(cmds[0].text, "プレイ開始");
    EXPECT_EQ(cmds[0].line, 3);
    EXPECT_EQ(cmds[1].kind, ScriptCommand::Kind::Drag);
    EXPECT_FLOAT_EQ(cmds[1].delay, 0.5f);
    EXPECT_FLOAT_EQ(cmds[1].y1, 0.3f);
    EXPECT_FLOAT_EQ(cmds[1].seconds, 0.1f);
    EXPECT_EQ(cmds[2].kind, ScriptCommand::Kind::TouchDrag);
    EXPECT_FLOAT_EQ(cmds[3].y0, 0.75f);
    EXPECT_EQ(cmds[4].text, "Stage Button 2");
    EXPECT_EQ(cmds[5].keys, (std::vector<std::string>{"up", "right"}));
    EXPECT_EQ(cmds[6].kind, ScriptCommand::Kind::Quit);
}

TEST(InputScriptParse, NamesTheLineAndTheFault) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"0 jump\n", "line 1: unknown command 'jump'"},
        {"\n\nsoon tap 0 0\n", "line 3: 'soon' is not a delay"},
        {"-1 quit\n", "line 1: '-1' is not a delay"},
        {"0\n", "line 1: a command must follow"},
        {"0 tap 0.5\n", "line 1: tap takes x y"},
        {"0 tap 1.5 0\n", "line 1: positions are fractions"},
        {"0 drag 0 0 1 1\n", "line 1: drag takes"},
        {"0 drag 0 0 1 1 -2\n", "line 1: the drag's seconds"},
        {"0 key up+warp\n", "line 1: unknown key 'warp'"},
        {"0 wait-log\n", "line 1: wait-log needs"},
        {"0 button   \n", "line 1: button needs"},
        {"0 quit now\n", "line 1: quit takes no arguments"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptCommand> cmds;
        std::string err;
        EXPECT_FALSE(parseInputScript(c.text, cmds, err)) << c.text;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}
