/*
 * Feeds stage texts to parseStageFile and stage paths to readStageFile, and checks what is
 * accepted, which values reach StageData and how a refusal is worded. Most cases take the valid
 * text kValid and swap one piece of it through replaced(). Refusals are compared as whole strings
 * of the form file, field, rule, so rewording a message or changing which rule is checked first
 * can break them. The shipped stages are read as they are and then cut and corrupted with a fixed
 * random seed. The last test puts other kinds of file on disk to see them refused.
 */
#include "game/content/stage/StageFile.h"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <sys/stat.h>

namespace {

// A small valid stage: five towers 15 apart, figures and pulses.
const char* const kValid = R"({
  "format": "quorvane-stage",
  "version": 1,
  "name": "Small",
  "towers": [[0, 0, 0], [0, 1, 15], [0, 2, 30], [3, 1, 45], [3, 0, 60]],
  "anchors": [
    {"slot": 0, "x": 2, "y": 21}, {"slot": 1, "x": 2, "y": 19}, {"slot": 2, "x": 2, "y": 17},
    {"slot": 3, "x": -2, "y": 21}, {"slot": 4, "x": -2, "y": 19}, {"slot": 5, "x": -2, "y": 17}
  ],
  "startTower": 0,
  "goalIndex": 3,
  "walkingFigures": 2,
  "pulses": 1,
  "runner": {"slot": 1, "baseSpeed": 2},
  "sunLightR": 255, "sunLightG": 128, "sunLightB": 0,
  "skyBox": {"top": [10, 20, 30], "horizon": [200, 210, 220]},
  "fog": {"color": [200, 210, 220], "start": 50, "end": 500},
  "decoration": {"trees": [{"x": 20, "z": 5}], "scatter": {"seed": 3, "trees": 5}}
})";

// Changes the first match only, and the pattern must match kValid's spacing exactly. A pattern
// that is not found fails the test but still returns the text unchanged, because a fatal gtest
// assertion cannot be used in a function that returns a value.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which the caller has to check.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The order matters: each play stage is required to have more towers than the one before it in
// this list.
const char* const kShipped[] = {"title.json", "stage1.json", "stage2.json", "stage3.json"};

} // namespace

TEST(StageFile, ReadsAValidFile) {
    StageData d;
    std::string error;
    ASSERT_TRUE(parseStageFile("small.json", kValid, d, error)) << error;
    EXPECT_EQ(d.name, "Small");
    ASSERT_EQ(d.towers.size(), 5u);
    EXPECT_EQ(d.towers[1], qv::Vec3(0, 1, 15));
    EXPECT_EQ(d.anchors[4].x, -2.0f);
    EXPECT_EQ(d.goalIndex, 3);
    EXPECT_EQ(d.sunLightG, 128.0f);
    ASSERT_TRUE(d.skyBox);
    // The valid file gives only a top and a horizon, so the bottom has to be filled in from the
    // horizon.
    EXPECT_EQ(d.skyBox->bottom, d.skyBox->horizon) << "a two-colour sky";
    EXPECT_EQ(d.fog.end, 500.0f);
    EXPECT_EQ(d.trees.size(), 1u);
    ASSERT_TRUE(d.scatter);
    EXPECT_EQ(d.scatter->trees, 5);
    EXPECT_FALSE(d.medals) << "a file of before medals still reads";

    const std::string medals =
        replaced(kValid, R"("pulses": 1,)",
                 R"("pulses": 1, "medals": {"gold": 41, "silver": 44.5, "bronze": 48},)");
    // The same StageData is passed in again, so values from the earlier read must not decide the
    // checks that follow.
    ASSERT_TRUE(parseStageFile("small.json", medals, d, error)) << error;
    ASSERT_TRUE(d.medals);
    EXPECT_EQ(d.medals->gold, 41.0f);
    // 44.5 has an exact float, so plain equality is enough here.
    EXPECT_EQ(d.medals->silver, 44.5f);
    EXPECT_EQ(d.medals->bronze, 48.0f);
    EXPECT_EQ(d.look, "") << "a file without a look keeps the plain one";
    ASSERT_TRUE(parseStageFile(
        "small.json", replaced(kValid, R"("pulses": 1,)", R"("pulses": 1, "look": "dusk",)"), d,
        error))
        << error;
    EXPECT_EQ(d.look, "dusk");
}

// A range's borders belong to it, also where the border has no exact float.
TEST(StageFile, ValuesOnTheBordersOfTheirRangeAreAccepted) {
    // 0.01 as a float is slightly less than 0.01 as a double, so a check that compared the two
    // directly would refuse the border itself. The neighbours 0.0099 and 100.001 make sure the
    // range was not simply widened to let the border in.
    struct Case {
        std::string from, to;
        bool accepted;
    } cases[] = {
        {R"("horizon": [200, 210, 220]})", R"("horizon": [200, 210, 220], "exponent": 0.05})",
         true},
        {R"("horizon": [200, 210, 220]})", R"("horizon": [200, 210, 220], "exponent": 20})", true},
        {R"("horizon": [200, 210, 220]})", R"("horizon": [200, 210, 220], "exponent": 0.0499})",
         false},
        {R"("baseSpeed": 2)", R"("baseSpeed": 0.01)", true},
        {R"("baseSpeed": 2)", R"("baseSpeed": 0.0099)", false},
        {R"("baseSpeed": 2)", R"("baseSpeed": 100)", true},
        {R"("baseSpeed": 2)", R"("baseSpeed": 100.001)", false},
    };
    for (const Case& c : cases) {
        StageData d;
        std::string error;
        EXPECT_EQ(parseStageFile("small.json", replaced(kValid, c.from, c.to), d, error),
                  c.accepted)
            << c.to << ": " << error;
    }
}

TEST(StageFile, ShippedStagesAreValidAndGrow) {
    // Zero means that no play stage has been seen yet. The first one needs at least 8 towers, and
    // each later one at least one more than its predecessor.
    size_t previous = 0;
    for (const char* name : kShipped) {
        StageData d;
        std::string error;
        ASSERT_TRUE(readStageFile(std::string(QV_DATA_DIR) + "/stages/" + name, d, error)) << error;
        EXPECT_EQ(d.title, std::string(name) == "title.json") << name;
        // The title stage has no hazards and is left out of the row checks. It also leaves the
        // tower count untouched, so it does not raise the bar for the first play stage.
        if (d.title) {
            EXPECT_EQ(d.walkingFigures + d.pulses, 0);
            continue;
        }
        EXPECT_GE(d.towers.size(), previous > 0 ? previous + 1 : 8u) << name;
        previous = d.towers.size();
        // The row climbs, falls and bends.
        bool up = false, down = false, bends = false;
        for (size_t k = 1; k < d.towers.size(); ++k) {
            up |= d.towers[k].y > d.towers[k - 1].y;
            down |= d.towers[k].y < d.towers[k - 1].y;
            // Compared with the first tower's yaw, so one tower facing another way is enough for
            // the row to count as bending.
            bends |= stageTowerYaw(d, static_cast<int>(k)) != stageTowerYaw(d, 0);
            for (int s = 0; s < 6; ++s) {
                // Length of the cable between neighbouring towers, for each of the six slots. The
                // limits of 12 and 30 are tighter than the 10 to 32 units the parser allows.
                float len = qv::math::distance(stageAnchorPosition(d, static_cast<int>(k) - 1, s),
                                               stageAnchorPosition(d, static_cast<int>(k), s));
                EXPECT_GE(len, 12.0f) << name;
                EXPECT_LE(len, 30.0f) << name;
            }
        }
        EXPECT_TRUE(up && down && bends) << name;
    }
}

TEST(StageFile, RefusesBrokenRulesNamingFileFieldAndRule) {
    struct Case {
        std::string from, to; // an edit of the valid file
        std::string message;  // what follows "small.json: "
    } cases[] = {
        {R"("format": "quorvane-stage")", R"("format": "other")",
         "format: must be \"quorvane-stage\""},
        {R"("version": 1)", R"("version": 2)",
         "version: version 2 is not supported (this game reads 1)"},
        {R"("version": 1)", R"("version": 1.5)", "version: must be a whole number, not a fraction"},
        {R"("name": "Small")", R"("name": "")", "name: must be a non-empty string"},
        {R"("goalIndex": 3)", R"("goalIndex": 3, "extra": 1)", "extra: unknown field"},
        {R"([[0, 0, 0], [0, 1, 15], [0, 2, 30], [3, 1, 45], [3, 0, 60]])",
         R"([[0, 0, 0], [0, 1, 15], [0, 2, 30], [3, 1, 45]])",
         "pulses: a stage with pulses needs at least five towers"},
        {R"([[0, 0, 0], [0, 1, 15], [0, 2, 30], [3, 1, 45], [3, 0, 60]])", R"([[0, 0, 0]])",
         "towers: a row needs at least two towers"},
        {R"([[0, 0, 0], [0, 1, 15], [0, 2, 30], [3, 1, 45], [3, 0, 60]])",
         R"([[0, 0, 0], [0, 0, 15], [0, 0, 15], [0, 0, 30], [0, 0, 45]])",
         "towers[2]: span of length zero on slot 0 (towers 1 and 2)"},
        {R"([[0, 0, 0], [0, 1, 15], [0, 2, 30], [3, 1, 45], [3, 0, 60]])",
         R"([[0, 0, 0], [0, 0, 15], [0, 0, 30], [0, 0, 31], [0, 0, 46]])",
         "towers[3]: span of 1.00 on slot 0 (towers 2 and 3); spans must be 10 to 32 units long"},
        {R"([3, 1, 45])", R"([3, 3.5e38, 45])", "towers[3][1]: must be a finite number"},
        {R"([3, 1, 45])", R"([3, 1e999, 45])",
         "(file): not valid JSON: line 5, column 57: number overflow parsing '1e999'"},
        {R"([3, 1, 45])", R"([3, "1", 45])", "towers[3][1]: must be a number, not string"},
        {R"([3, 1, 45])", R"([3, 1])", "towers[3]: must be [x, y, z]"},
        {R"({"slot": 4, "x": -2, "y": 19}, )", "",
         "anchors: slots 0 to 5 must all be present; 4 is missing"},
        {R"("slot": 4,)", R"("slot": 3,)", "anchors[4].slot: slot 3 appears twice"},
        {R"("slot": 4, "x": -2)", R"("slot": 4, "x": 2)",
         "anchors[4].x: slot 4 belongs on the left (x below 0)"},
        {R"("slot": 2, "x": 2, "y": 17)", R"("slot": 2, "x": 2, "y": 20)",
         "anchors: slot 2 must hang below slot 1 (columns count from the top)"},
        {R"("slot": 1, "x": 2, "y": 19})", R"("slot": 6, "x": 2, "y": 19})",
         "anchors[1].slot: must be from 0 to 5"},
        {R"("startTower": 0)", R"("startTower": 4)",
         "startTower: must name a tower with a next one (0 to 3)"},
        {R"("goalIndex": 3)", R"("goalIndex": 5)",
         "goalIndex: must name a tower of the row (0 to 4)"},
        {R"("goalIndex": 3)", R"("goalIndex": 0)", "goalIndex: must lie beyond startTower"},
        {R"("walkingFigures": 2)", R"("walkingFigures": -1)",
         "walkingFigures: must be from 0 to " + std::to_string(kMaxStageFigures)},
        {R"("sunLightG": 128)", R"("sunLightG": 256)", "sunLightG: must be from 0 to 255"},
        {R"("sunLightR": 255, )", "", "sunLightR: missing"},
        {R"("top": [10, 20, 30])", R"("top": [10, 20])", "skyBox.top: must be [red, green, blue]"},
        {R"("start": 50, "end": 500)", R"("start": 500, "end": 50)",
         "fog.end: must lie beyond fog.start"},
        {R"("runner": {"slot": 1, "baseSpeed": 2})", R"("runner": {"slot": 1})",
         "runner.baseSpeed: missing"},
        {R"({"x": 20, "z": 5})", R"({"x": 20, "z": 5, "height": 0})",
         "decoration.trees[0].height: must be from 1 to 40"},
        {R"("towers": [)", R"("towers": [[0, 0, 0]], "towersX": [)", "towersX: unknown field"},
        {R"("name": "Small")", R"("name": "Small", "name": "Again")",
         "(file): not valid JSON: duplicate member \"name\""},
        {R"("pulses": 1,)", R"("pulses": 1, "medals": [41, 44, 48],)",
         "medals: must be an object, not array"},
        {R"("pulses": 1,)", R"("pulses": 1, "medals": {"gold": 41, "silver": 44},)",
         "medals.bronze: missing"},
        {R"("pulses": 1,)",
         R"("pulses": 1, "medals": {"gold": 41, "silver": 44, "bronze": 48, "platinum": 30},)",
         "medals.platinum: unknown field"},
        {R"("pulses": 1,)", R"("pulses": 1, "medals": {"gold": 0.5, "silver": 44, "bronze": 48},)",
         "medals.gold: must be from 1 to 3600"},
        {R"("pulses": 1,)", R"("pulses": 1, "medals": {"gold": 44, "silver": 44, "bronze": 48},)",
         "medals.silver: must be more than medals.gold"},
        {R"("pulses": 1,)", R"("pulses": 1, "medals": {"gold": 41, "silver": 49, "bronze": 48},)",
         "medals.bronze: must be more than medals.silver"},
        {R"("pulses": 1,)", R"("pulses": 1, "look": "jungle",)",
         "look: must be one of meadow, harvest, dusk"},
        {R"("pulses": 1,)", R"("pulses": 1, "look": 3,)",
         "look: must be one of meadow, harvest, dusk"},
    };
    for (const Case& c : cases) {
        StageData d;
        std::string error;
        EXPECT_FALSE(parseStageFile("small.json", replaced(kValid, c.from, c.to), d, error))
            << c.message;
        // The whole text is compared, so each row also fixes which rule speaks first when an edit
        // breaks more than one. With startTower 4, for instance, goalIndex 3 no longer lies beyond
        // it, yet startTower is the field reported.
        EXPECT_EQ(error, "small.json: " + c.message);
    }
    // A title stage has no hazards.
    StageData d;
    std::string error;
    // The valid file has two walking figures, so marking it as a title stage is enough to
    // contradict it.
    EXPECT_FALSE(parseStageFile(
        "t.json", replaced(kValid, R"("name": "Small")", R"("name": "T", "title": true)"), d,
        error));
    EXPECT_EQ(error, "t.json: walkingFigures: the title stage has none");
}

TEST(StageFile, TruncatedAndCorruptedFilesAreRefusedCleanly) {
    // A fixed seed makes every run try the same damage. The numbers are used through % and not
    // through a standard distribution, whose results may differ between libraries.
    std::mt19937 rng(20240611);
    for (const char* name : kShipped) {
        std::string path = std::string(QV_DATA_DIR) + "/stages/" + name;
        std::string text = readAll(path);
        ASSERT_FALSE(text.empty()) << path;
        // One past the last character that is not white space. Each cut below stays short of it
        // and so loses at least the closing brace; losing only a trailing newline would leave a
        // valid file.
        size_t end = text.find_last_not_of(" \n\r\t") + 1;
        int accepted = 0;
        // Accepts either a stage that still parses or a well-formed refusal. A fatal assertion in
        // here leaves only the lambda, so the loops carry on with the next text.
        auto check = [&](const std::string& bad, const std::string& what) {
            StageData d;
            std::string error;
            if (parseStageFile(path, bad, d, error)) {
                ++accepted; // a harmless change (a digit for a digit) may still be a valid stage
                return;
            }
            // "<file>: <field>: <rule>"
            ASSERT_EQ(error.rfind(path + ": ", 0), 0u) << what << ": " << error;
            std::string rest = error.substr(path.size() + 2);
            size_t colon = rest.find(": ");
            ASSERT_NE(colon, std::string::npos) << what << ": " << error;
            EXPECT_GT(colon, 0u) << what;
            EXPECT_GT(rest.size(), colon + 2) << what;
        };
        // Every seventh length is tried, starting with the empty text. A cut must be refused
        // outright, whereas check() alone would let an accepted one pass.
        for (size_t cut = 0; cut < end; cut += 7) {
            StageData d;
            std::string error;
            EXPECT_FALSE(parseStageFile(path, text.substr(0, cut), d, error))
                << name << " cut at " << cut;
            check(text.substr(0, cut), fmt::format("{} cut at {}", name, cut));
        }
        // The braces add no terminating zero, so sizeof counts exactly the 14 characters listed.
        // The zero byte among them reaches the parser because std::string carries its own length.
        const char junk[] = {'\0', '"', '{', ']', ',',    ':', '-',
                             'e',  '9', '.', 'x', '\xff', ' ', 'n'};
        for (int round = 0; round < 400; ++round) {
            std::string bad = text;
            int edits = 1 + static_cast<int>(rng() % 3);
            for (int i = 0; i < edits; ++i) {
                size_t at = rng() % bad.size();
                switch (rng() % 3) {
                case 0:
                    bad[at] = junk[rng() % sizeof(junk)];
                    break;
                case 1:
                    // Removes one to eight bytes; erase stops at the end of the string by itself.
                    // Three edits take at most 24 bytes, so a shipped stage does not become empty
                    // and the % above keeps a divisor.
                    bad.erase(at, 1 + rng() % 8);
                    break;
                default:
                    bad.insert(at, 1, junk[rng() % sizeof(junk)]);
                    break;
                }
            }
            check(bad, fmt::format("{} round {}", name, round));
        }
        // Half of the 400 random rounds. More than that would suggest the parser lets damage
        // through, not just harmless changes.
        EXPECT_LT(accepted, 200) << name << ": corruption should mostly be caught";
    }
}

namespace {

// kValid with `n` towers 15 apart along z and the given hazard counts.
std::string rowOf(int n, int figures, int pulses) {
    // For n = 3 this builds [[0, 0, 0], [0, 0, 15], [0, 0, 30]]. Spans of 15 keep within the
    // allowed length, so only the counts can be at fault. The goal index stays 3 and pulses need
    // five towers, so callers use rows of at least that many.
    std::string towers = "[";
    for (int i = 0; i < n; ++i)
        towers += fmt::format("{}[0, 0, {}]", i ? ", " : "", 15 * i);
    towers += "]";
    std::string text =
        replaced(kValid, R"([[0, 0, 0], [0, 1, 15], [0, 2, 30], [3, 1, 45], [3, 0, 60]])", towers);
    text =
        replaced(text, R"("walkingFigures": 2)", fmt::format(R"("walkingFigures": {})", figures));
    return replaced(text, R"("pulses": 1)", fmt::format(R"("pulses": {})", pulses));
}

} // namespace

// Past these counts a stage no longer keeps to the frame budget (its set-up
// and its frames grow with every tower, figure and pulse).
TEST(StageFile, SizeBoundsAreKeptAndNamed) {
    // The first row sits exactly on all three limits and must be accepted. Each of the others goes
    // over just one of them, so the message can only be about that one.
    struct Case {
        int towers, figures, pulses;
        std::string message; // empty: accepted
    } cases[] = {
        {kMaxStageTowers, kMaxStageFigures, kMaxStagePulses, ""},
        {kMaxStageTowers + 1, 1, 1, fmt::format("towers: at most {} towers", kMaxStageTowers)},
        {1000, 1, 1, fmt::format("towers: at most {} towers", kMaxStageTowers)},
        {8, kMaxStageFigures + 1, 1,
         fmt::format("walkingFigures: must be from 0 to {}", kMaxStageFigures)},
        {8, 1, kMaxStagePulses + 1, fmt::format("pulses: must be from 0 to {}", kMaxStagePulses)},
    };
    for (const Case& c : cases) {
        StageData d;
        std::string error;
        bool ok = parseStageFile("row.json", rowOf(c.towers, c.figures, c.pulses), d, error);
        // Works both ways: an empty message demands success, any other demands a refusal.
        EXPECT_EQ(ok, c.message.empty()) << c.towers << " towers: " << error;
        if (!c.message.empty()) {
            EXPECT_EQ(error, "row.json: " + c.message);
        }
    }
}

// Deep nesting must neither overflow the stack while parsing nor while the
// parsed value is destroyed.
TEST(StageFile, DeepNestingIsRefusedWithItsPlace) {
    // The opening text takes 11 columns, so the brackets begin at column 12 and the 64th is at
    // column 75. With the object around them that bracket is level 65, the first one too many. The
    // place is the same for all three depths, so the parser has to stop there however much
    // follows.
    for (int depth : {65, 10000, 500000}) {
        std::string text = "{\"towers\": " + std::string(static_cast<size_t>(depth), '[') +
                           std::string(static_cast<size_t>(depth), ']') + "}";
        StageData d;
        std::string error;
        EXPECT_FALSE(parseStageFile("deep.json", text, d, error)) << depth;
        EXPECT_EQ(error, "deep.json: (file): not valid JSON: line 1, column 75: nested deeper "
                         "than 64 levels")
            << depth;
    }
}

TEST(StageFile, OnlyRegularFilesWithinTheCapAreRead) {
    std::string dir = std::string(QV_TEST_BINARY_DIR) + "/stage-file-kinds";
    // Clears what an aborted run may have left behind: mkfifo fails if the name already exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/folder.json");
    // Opening a pipe for reading normally waits for a writer, and there is none here. A reader
    // that opened it without looking at its kind first would hang the test.
    ASSERT_EQ(::mkfifo((dir + "/fifo.json").c_str(), 0644), 0);
    // One byte over the cap. The temporary stream is closed at the end of the statement, so the
    // file is complete before it is read.
    std::ofstream(dir + "/huge.json") << std::string(kMaxStageFileBytes + 1, ' ');
    struct Case {
        const char* name;
        const char* says;
    } cases[] = {
        {"folder.json", "(file): cannot be read: it is a folder, not a regular file"},
        {"fifo.json", "(file): cannot be read: it is a pipe, not a regular file"},
        {"huge.json", "(file): cannot be read: it is larger than 1 MiB"},
        {"missing.json", "(file): cannot be read: No such file or directory"},
    };
    for (const Case& c : cases) {
        StageData d;
        std::string error;
        EXPECT_FALSE(readStageFile(dir + "/" + c.name, d, error)) << c.name;
        // The reason for the missing file is the system's own text for that error, so this row
        // depends on the platform's wording.
        EXPECT_EQ(error, dir + "/" + c.name + ": " + c.says);
    }
    std::filesystem::remove_all(dir);
}
