/*
 * Checks the command-line parser and the input-script parser in process, with no game binary
 * started. Both parsers have one shape: they return a bool, fill an output object and put a
 * message in an error string, so the tests read all three. Refusals are checked against pieces of
 * that message, which makes its wording part of what is tested. Options that parse go on to
 * optionWarnings, while optionForms and optionsUsage are held against the README, the one file
 * read from disk here.
 */
#include "app/Options.h"
#include "app/InputScript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

TEST(Options, ParsesTheRunnerOptions) {
    Options o;
    std::string err;
    // The "-5" after --seed has to be taken as that option's value although it opens with a dash.
    ASSERT_TRUE(parseOptions({"--headless", "--dt", "0.02", "--max-seconds", "2", "--seed", "-5",
                              "--data-dir", "/tmp/d", "--log", "L", "--trace", "--script", "s.txt",
                              "--screen", "800x600", "--stage", "3"},
                             o, err))
        << err;
    EXPECT_TRUE(o.headless);
    EXPECT_FLOAT_EQ(o.dt, 0.02f);
    // maxSeconds, seed and stage are read through `*`, so they must hold a value by now; the
    // ASSERT above ends the test before this point if parsing failed.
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
    // The first string of a row is also the name the error must contain. Where two options clash,
    // put the one the message has to mention first: {"--stage", "2", "--replay", "r"} passes only
    // if "--stage" appears in the error.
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
        {"--stage", "4"}, // buttons 4 to 10 cannot be pressed yet
        {"--stage", "10"},
        {"--log", ""},
        {"--script"},
        {"--replay"},
        {"--replay", "r", "--script", "s"},
        {"--stage", "2", "--replay", "r"},
        {"--autopilot-runs", "0"},
        {"--autopilot-runs", "many"},
        {"--autopilot", "--replay", "r"},
        {"--autopilot", "--script", "s"},
        {"--server", "127.0.0.1:8080"},
        {"--server", "http://user:pw@host"},
        {"--server", "http://host/v1"},
        {"--name", "ab"},
        {"--name", " Night Owl"},
        {"--name", "Owl<script>"},
        {"--name", "a name far too long"},
        {"--challenge", "K7Q2M"},
        {"--challenge", "K7Q2M0"}, // no 0, 1, I or O: nothing to misread
        {"--challenge", "../../"},
        {"--challenge", "K7Q2MX", "--stage", "1"},
        {"--autopilot", "--challenge", "K7Q2MX"},
    };
    for (const auto& args : bad) {
        // Fresh objects for each row, so neither a value nor a message from an earlier row can
        // satisfy the checks of this one.
        Options o;
        std::string err;
        EXPECT_FALSE(parseOptions(args, o, err)) << args[0];
        EXPECT_NE(err.find(args[0]), std::string::npos) << err;
    }
}

// One rule for every value: nothing around it, no '+' in front of a number.
TEST(Options, ValuesWithSpacesAroundOrAPlusSignAreRefusedNamingTheOption) {
    // Each row needs both an option and a value, because the checks below read args[0] and
    // args[1]. An empty `says` marks a row that must be accepted.
    struct Case {
        std::vector<std::string> args;
        const char* says; // after "<option> '<value>': "
    } cases[] = {
        {{"--screen", " 540x960"}, "no spaces around the value"},
        {{"--screen", "540x960 "}, "no spaces around the value"},
        {{"--window", "\t300x300"}, "no spaces around the value"},
        {{"--seed", " 5"}, "no spaces around the value"},
        {{"--dt", "0.1\n"}, "no spaces around the value"},
        {{"--log", " L"}, "no spaces around the value"},
        {{"--data-dir", "/tmp/d "}, "no spaces around the value"},
        {{"--seed", "+5"}, "no '+' in front of a number"},
        {{"--stage", "+1"}, "no '+' in front of a number"},
        {{"--max-seconds", "+2"}, "no '+' in front of a number"},
        {{"--screen", "+540x960"}, "no '+' in front of a number"},
        {{"--screen", "540x+960"}, "expected WxH"},
        {{"--screen", "540 x 960"}, "expected WxH"},
        {{"--dt", "0x1p-4"}, ""}, // strtof's hex form is a number like any other
    };
    for (const Case& c : cases) {
        Options o;
        std::string err;
        bool ok = parseOptions(c.args, o, err);
        if (!*c.says) {
            EXPECT_TRUE(ok) << c.args[1] << ": " << err;
            continue;
        }
        EXPECT_FALSE(ok) << c.args[0] << " '" << c.args[1] << "'";
        // rfind with position 0 can match only at the very start, so this asks that the message
        // begins with the option and its quoted value, such as "--seed '+5': ". The value is
        // expected back unchanged, surrounding spaces, tab or newline included.
        EXPECT_EQ(err.rfind(c.args[0] + " '" + c.args[1] + "': ", 0), 0u) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    // Either letter between the sides, as the window option always took.
    Options o;
    std::string err;
    ASSERT_TRUE(parseOptions({"--screen", "540X960", "--window", "300x400"}, o, err)) << err;
    EXPECT_EQ(o.screenWidth, 540);
    EXPECT_EQ(o.screenHeight, 960);
    EXPECT_EQ(o.windowHeight, 400);
}

// The usage text and the parser come from one table; the README's option
// table must list the same options, no more and no fewer.
TEST(Options, TheReadmeListsEveryOptionOfTheUsageText) {
    std::ifstream in(std::string(QV_TEST_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in) << "README.md not found";
    std::set<std::string> listed;
    for (std::string line; std::getline(in, line);) {
        // Only table rows whose first cell opens with a backquoted option count; other lines of
        // the README are passed over.
        if (line.rfind("| `--", 0) != 0) continue;
        // Index 2 is the opening backquote and 3 the first dash, so the search from 3 finds the
        // closing one. In "| `--dt` |" that is index 7, and substr(3, 4) gives "--dt".
        size_t end = line.find('`', 3);
        if (end != std::string::npos) listed.insert(line.substr(3, end - 3));
    }
    const std::string usage = optionsUsage();
    for (const std::string& form : optionForms()) {
        EXPECT_EQ(listed.count(form), 1u) << "README lacks a row for " << form;
        // The spaces on both sides keep a short form from being found inside a longer one:
        // "--autopilot" followed by a space does not match "--autopilot-runs".
        EXPECT_NE(usage.find("  " + form + " "), std::string::npos) << form;
        // Each option the table has, the parser takes.
        std::vector<std::string> args{form.substr(0, form.find(' '))};
        // A space in the form means that a value follows the option's name, so one is supplied.
        if (form.find(' ') != std::string::npos) args.push_back("1");
        Options o;
        std::string err;
        // The result is not checked, since "1" need not suit every option: --screen, for one,
        // wants WxH. Only an "unknown option" message shows that the parser lacks the name.
        parseOptions(args, o, err);
        EXPECT_EQ(err.find("unknown option"), std::string::npos) << form << ": " << err;
        // Whatever is still in the set after the loop is a README row with no option behind it.
        // Erasing also makes a form that optionForms() gives twice fail on its second turn.
        listed.erase(form);
    }
    for (const std::string& extra : listed)
        ADD_FAILURE() << "README lists " << extra << ", which the game does not take";
}

// The accepted side of two limits whose refused side is in the table of bad options: 0.0001 passes
// where 0.00009 does not, and a width of 4096 passes where 4097 does not.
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
        {{"--headless", "--autopilot-runs", "5"},
         {"--autopilot-runs has no effect without --autopilot"}},
        {{"--headless", "--autopilot", "--autopilot-runs", "5", "--stage", "2"}, {}},
        {{"--headless", "--autopilot", "--server", "http://127.0.0.1:1"},
         {"--server has no effect with --autopilot"}},
        {{"--headless", "--server", "http://127.0.0.1:1", "--name", "Night Owl"}, {}},
    };
    for (const Case& c : cases) {
        Options o;
        std::string err;
        // An option without effect is no error: parsing has to succeed, and the complaint comes
        // from optionWarnings alone.
        ASSERT_TRUE(parseOptions(c.args, o, err)) << err;
        // Whole lists are compared, so the order and exact text of the warnings matter, and an
        // empty list demands that there are none.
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
    // The trailing comment goes, and so do the two spaces in front of it.
    EXPECT_EQ(cmds[0].text, "プレイ開始");
    EXPECT_EQ(cmds[0].line, 3);
    EXPECT_EQ(cmds[1].kind, ScriptCommand::Kind::Drag);
    EXPECT_FLOAT_EQ(cmds[1].delay, 0.5f);
    EXPECT_FLOAT_EQ(cmds[1].y1, 0.3f);
    // The first number on the line, 0.5, is the delay; the drag's duration is the last of the five
    // numbers after the command's name.
    EXPECT_FLOAT_EQ(cmds[1].seconds, 0.1f);
    EXPECT_EQ(cmds[2].kind, ScriptCommand::Kind::TouchDrag);
    // This line ends in \r\n, and the carriage return must not spoil its last number.
    EXPECT_FLOAT_EQ(cmds[3].y0, 0.75f);
    // A button's name is the rest of the line, inner spaces included, not just one word.
    EXPECT_EQ(cmds[4].text, "Stage Button 2");
    EXPECT_EQ(cmds[5].keys, (std::vector<std::string>{"up", "right"}));
    EXPECT_EQ(cmds[6].kind, ScriptCommand::Kind::Quit);
}

TEST(InputScriptParse, ALeadingByteOrderMarkIsSkippedAndKeyNamesIgnoreCase) {
    std::vector<ScriptCommand> cmds;
    std::string err;
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: joined up, \xBF and the delay's 0 would be read as \xBF0.
    ASSERT_TRUE(parseInputScript("\xEF\xBB\xBF"
                                 "0 key A+Escape+KP1\n0 key SPACE\n",
                                 cmds, err))
        << err;
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].line, 1);
    EXPECT_EQ(cmds[0].keys, (std::vector<std::string>{"a", "escape", "kp1"}));
    EXPECT_EQ(cmds[1].keys, std::vector<std::string>{"space"});
}

// A bad token is shown cut short, so a huge one cannot flood the terminal.
TEST(InputScriptParse, ABadTokenIsEchoedCutShort) {
    const std::string huge(10'000'000, 'x');
    // The bad token stands in turn as command, delay, key name and coordinate. The last text is
    // 100 bytes of \xE3, which opens a UTF-8 sequence that is never completed.
    for (const std::string& text :
         {"0 " + huge + "\n", huge + " tap 0 0\n", "0 key " + huge + "\n",
          "0 tap 0.5 " + huge + "\n", "0 " + std::string(100, '\xE3') + "\n"}) {
        std::vector<ScriptCommand> cmds;
        std::string err;
        EXPECT_FALSE(parseInputScript(text, cmds, err));
        // The failure output is cut to 300 bytes as well, or a failing check would itself print
        // ten million characters.
        EXPECT_LT(err.size(), 200u) << err.substr(0, 300);
        EXPECT_EQ(err.rfind("line 1: ", 0), 0u) << err.substr(0, 300);
    }
    std::vector<ScriptCommand> cmds;
    std::string err;
    EXPECT_FALSE(parseInputScript("0 " + std::string(50, 'y') + "\n", cmds, err));
    // Of the 50 bytes the first 40 are shown, then an ellipsis in UTF-8, then the full length.
    EXPECT_EQ(err, "line 1: unknown command '" + std::string(40, 'y') + "\xE2\x80\xA6' (50 bytes)");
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
        // Scripts are UTF-8: other bytes are refused, never echoed.
        {"0 tap 0.5 0.5\n0 wait-log \xc3\x28\n", "line 2: not valid UTF-8 (byte 12)"},
        {"0 button \xff\xfe\xfd\n", "line 1: not valid UTF-8 (byte 10)"},
        {"0 wait-log \xed\xa0\x80\n", "line 1: not valid UTF-8"}, // a lone surrogate
        {"0 wait-log \xc0\xaf\n", "line 1: not valid UTF-8"},     // an overlong form
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "0 quit\n",
         "line 1: '\xEF\xBB\xBF"
         "0' is not a delay"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptCommand> cmds;
        std::string err;
        EXPECT_FALSE(parseInputScript(c.text, cmds, err)) << c.text;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}
