// A stage's look only draws: the same run on a stage with its look and on
// the same stage without one gives the same frames, bit for bit; the colours
// that tell a hazard's cable and a flick's landing cable stand out from every
// look's land and sky; the runner's shadow lands where its light sends it.
#include "game/content/stage/StageLook.h"
#include "game/content/figures/FlickMarksModel.h"
#include "game/content/hazards/HazardModels.h"
#include "game/content/stage/RunnerShadow.h"
#include "game/content/stage/StageFile.h"
#include "game/player/PlayerWorld.h"
#include "game/race/RunRecorder.h"
#include "support/TestProcess.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every frame's digest of a run on stage `number` from the stage files in
// `stagesDir`, with a flick every 1.5 s (the eight directions in turn).
std::vector<ReplayFile::Digest> runOf(int number, const std::string& stagesDir) {
    PlayerWorld w(number, stagesDir);
    std::vector<ReplayFile::Digest> out;
    EXPECT_TRUE(w.runUntilPlaying());
    const qv::Vec2 dirs[8] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    for (int i = 0; i < 12; ++i) {
        w.drag(dirs[i % 8] * 150.0f);
        for (int f = 0; f < 84; ++f) {
            w.tick();
            out.push_back(RunRecorder::frameDigest(w.world));
        }
    }
    return out;
}

// CIE L*a*b* of an sRGB colour, for differences as the eye sees them.
qv::Vec3 lab(qv::Color c) {
    auto lin = [](float u) {
        return u <= 0.04045f ? u / 12.92f : std::pow((u + 0.055f) / 1.055f, 2.4f);
    };
    float r = lin(c.r), g = lin(c.g), b = lin(c.b);
    float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    return {116.0f * f(y) - 16.0f, 500.0f * (f(x) - f(y)), 200.0f * (f(y) - f(z))};
}

} // namespace

TEST(StageLook, ARunIsTheSameWithTheLookAndWithout) {
    test_support::TempDir plain("qv-plain-stages");
    const std::string shipped = std::string(QV_DATA_DIR) + "/stages/";
    for (const char* name : {"title.json", "stage1.json", "stage2.json", "stage3.json"}) {
        std::string text = readAll(shipped + name);
        size_t at = text.find("  \"look\": ");
        if (at != std::string::npos) text.erase(at, text.find('\n', at) - at + 1);
        EXPECT_EQ(text.find("\"look\""), std::string::npos) << name;
        plain.file(name, text);
    }
    for (int stage = 1; stage <= 3; ++stage) {
        SCOPED_TRACE(testing::Message() << "stage " << stage);
        StageData d;
        std::string error;
        ASSERT_TRUE(readStageFile(shipped + "stage" + std::to_string(stage) + ".json", d, error))
            << error;
        EXPECT_TRUE(StageLook::named(d.look)) << "every play stage has a look of its own";
        std::vector<ReplayFile::Digest> looked = runOf(stage, shipped);
        std::vector<ReplayFile::Digest> bare = runOf(stage, plain.path().string());
        ASSERT_EQ(looked.size(), bare.size());
        for (size_t i = 0; i < looked.size(); ++i)
            ASSERT_EQ(looked[i], bare[i])
                << "frame " << i << ": " << looked[i].differences(bare[i]);
    }
}

TEST(StageLook, TheCableColoursStandOutFromEveryLook) {
    // A colour difference (CIE76) of 30 is plainly another colour at a glance.
    const struct {
        const char* what;
        qv::Color color;
    } marks[] = {{"the walker's ring", kWalkerRingColor},
                 {"the pulse's light", kPulseLightColor},
                 {"the flick's aim", kFlickAimColor}};
    for (int stage = 1; stage <= 3; ++stage) {
        StageData d;
        std::string error;
        ASSERT_TRUE(readStageFile(
            std::string(QV_DATA_DIR) + "/stages/stage" + std::to_string(stage) + ".json", d, error))
            << error;
        const StageLook* look = StageLook::named(d.look);
        ASSERT_TRUE(look) << d.look;
        std::vector<std::pair<std::string, qv::Color>> scenery = {
            {"ground", d.groundColor},
            {"far hills", look->farHills},
            {"trees", look->crown},
            {"tree tops", look->crownTop},
            {"roofs", look->roof},
            {"clouds", look->cloudColor},
            {"cloud bellies", look->cloudShade}};
        for (const qv::Color& c : look->crops)
            scenery.push_back({"a field", c});
        for (const qv::Color& c : look->walls)
            scenery.push_back({"a wall", c});
        if (d.skyBox) {
            scenery.push_back({"the sky's top", d.skyBox->top});
            scenery.push_back({"the horizon", d.skyBox->horizon});
        }
        for (const auto& m : marks)
            for (const auto& [what, c] : scenery)
                EXPECT_GE(glm::length(lab(m.color) - lab(c)), 30.0f)
                    << "stage " << stage << " (" << look->name << "): " << m.what << " against "
                    << what;
    }
}

TEST(StageLook, TheShadowLandsOnTheLandAlongItsLight) {
    const std::vector<RunnerShadow::Mound> mounds = {{qv::Vec2(0, 30), 20.0f, 5.0f}};
    const qv::Vec3 light = glm::normalize(qv::Vec3(0, -1, 1)); // 45 degrees, along +z
    const struct {
        qv::Vec3 from;
        float x, z, y; // where it lands
        float tolerance;
    } cases[] = {
        {{0, 20, -60}, 0, -40, 0, 1e-4f},     // on flat ground, as far ahead as it is high
        {{8, 10, -40}, 8, -30, 0, 1e-4f},     // the mound is further on
        {{0, 20, 10}, 0, 25.6f, 4.45f, 0.3f}, // onto the mound's flank: shorter by its height
        {{0, 20, -200}, 0, -180, 0, 1e-4f},   // far from everything
    };
    for (const auto& c : cases) {
        qv::Vec3 at = RunnerShadow::castOnLand(mounds, c.from, light);
        EXPECT_NEAR(at.x, c.x, c.tolerance);
        EXPECT_NEAR(at.z, c.z, c.tolerance);
        EXPECT_NEAR(at.y, c.y, c.tolerance);
        EXPECT_FLOAT_EQ(at.y, RunnerShadow::landHeight(mounds, at.x, at.z)) << "on the land";
    }
    EXPECT_FLOAT_EQ(RunnerShadow::landHeight(mounds, 0, 30), 5.0f);
    EXPECT_FLOAT_EQ(RunnerShadow::landHeight(mounds, 0, 50), 0.0f) << "the mound's rim";
}
