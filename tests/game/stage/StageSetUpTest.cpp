// The stage's own set-up and its cable laying, inside the game controller's
// world (the flow tests' small game scene, with the shared objects a stage
// touches added).
#include "StageRow.h"
#include "game/flow/FlowWorld.h"

#include "engine/render/RenderSystem.h"
#include "engine/ui/UiText.h"
#include "game/characters/EnemyCtrl.h"
#include "game/characters/EnemyVoltCtrl.h"
#include "game/content/stage/StageTemplate.h"

#include <gtest/gtest.h>
#include <tuple>

using namespace stage_test;

namespace {

// A flow world with the extra objects a stage's set-up touches. They are created in the
// constructor so that they are in place before build() runs the set-up frame.
struct StageWorld : FlowWorld {
    StageWorld() {
        MainCtrl& m = main();
        qv::GameObject& text = world.createObject("StageText");
        text.addComponent<qv::UiText>("?");
        m.stageText = &text;
        m.mainCamera = &world.createObject("Main Camera");
        m.flickGuide = &world.createObject("FlickGuide");
        m.defaultSkyBox = qv::SkyMaterial::gradient(qv::Color{0, 0, 1, 1}, qv::Color{1, 1, 1, 1});
    }
    // Builds `data`'s row as the current stage with this index, and runs its set-up.
    StageCtrl& build(const StageData& data, int index, StageTemplateOptions options = bare()) {
        // playStage alone is not enough: the frame after it runs the stage's set-up, and only then
        // are its results there to check.
        main().playStage(stageTemplate(data, options), index);
        tick();
        return *stageCtrl();
    }
    // Static, so it can serve as build()'s default argument and be called without a world.
    static StageTemplateOptions bare() {
        StageTemplateOptions o;
        o.runner = o.hazards = o.visuals = false;
        return o;
    }
    std::string label() { return main().stageText->getComponent<qv::UiText>()->text; }
};

StageData fiveTowers() {
    return rowData({{0, 0, 0}, {0, 0, 15}, {0, 0, 30}, {0, 0, 45}, {0, 0, 60}});
}

} // namespace

TEST(StageSetUp, LabelCountsPlayStagesRoundAndTheTitleAsNought) {
    // Play stages go round in threes and are counted from one: index 3 gives 3 % 3 + 1 = 1 and
    // index 5 gives 5 % 3 + 1 = 3.
    const std::pair<int, const char*> cases[] = {
        {-1, "stage 0"}, {0, "stage 1"}, {2, "stage 3"}, {3, "stage 1"}, {5, "stage 3"}};
    for (auto [index, text] : cases) {
        StageWorld w;
        w.build(fiveTowers(), index);
        EXPECT_EQ(w.label(), text) << index;
    }
}

TEST(StageSetUp, LightSkyCameraAndPanels) {
    StageWorld w;
    MainCtrl& m = w.main();
    // The panels, and the logo below, start out shown, so the later checks prove that set-up hides
    // them.
    m.timePanel->setActive(true);
    m.flickGuide->setActive(true);
    m.isTitle = false;
    for (auto& piece : m.titleLogo)
        piece->setActive(true);
    StageData d = fiveTowers();
    d.sunLightR = 255;
    d.sunLightG = 128;
    d.sunLightB = 0;
    StageCtrl& stage = w.build(d, 1);
    // Held by reference, so after the second build further down it shows that stage's settings.
    const qv::RenderSettings& rs = w.world.system<qv::RenderSystem>().settings();
    EXPECT_FLOAT_EQ(rs.ambient.r, 1.0f);
    // Colour bytes are mapped to the range 0 to 1: 128 / 255 = 0.50196.
    EXPECT_NEAR(rs.ambient.g, 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(rs.ambient.b, 0.0f);
    EXPECT_FLOAT_EQ(rs.ambient.a, 1.0f);
    EXPECT_EQ(rs.sky, *m.defaultSkyBox) << "no sky of its own: the default one";
    EXPECT_EQ(m.mainCamera->transform().position(), qv::Vec3(0, 80, 0));
    qv::Vec3 e = m.mainCamera->transform().eulerAngles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.y, 30.0f, 1e-3f);
    EXPECT_FALSE(m.timePanel->activeSelf());
    EXPECT_FALSE(m.flickGuide->activeSelf());
    for (auto& piece : m.titleLogo)
        EXPECT_FALSE(piece->activeSelf()) << "no logo on a play stage";
    EXPECT_EQ(stage.scoreTime, 0.0f);

    // A stage with a sky of its own, on the title: the logo shows.
    StageData own = fiveTowers();
    own.skyBox = qv::SkyMaterial::gradient(qv::Color{1, 0, 0, 1}, qv::Color{0, 1, 0, 1});
    // The title flag has to be set before the build, because set-up decides then whether the logo
    // shows.
    m.isTitle = true;
    w.build(own, -1);
    EXPECT_EQ(rs.sky, *own.skyBox);
    for (auto& piece : m.titleLogo)
        EXPECT_TRUE(piece->activeSelf());
}

TEST(StageSetUp, TheSameStageIndexPlacesFiguresAndPulsesAlike) {
    using Draws = std::vector<std::tuple<int, int, float, float, float>>;
    StageData d = fiveTowers();
    d.walkingFigures = 3;
    d.pulses = 4;
    StageTemplateOptions withHazards = StageWorld::bare();
    withHazards.hazards = true;
    // Each call makes a new world and sets the same seed just before laying, so a difference
    // between two calls can only come from the stage index.
    auto placements = [&](int index) {
        StageWorld w;
        StageCtrl& stage = w.build(d, index, withHazards);
        // Whatever the towers drew for their decorations, the hazards' draws start afresh.
        w.world.random().setSeed(12345);
        stage.cablesCals();
        Draws out;
        for (auto& e : stage.enemys) {
            auto* c = e->getComponent<EnemyCtrl>();
            out.emplace_back(c->startPowerTowerIndex, c->moveActiveCableIndex,
                             c->startPowerTowerPercent, c->baseSpeed, c->animeSpeed);
            // Figures start on one of the first two towers, and the pointer kept must agree with
            // the index.
            EXPECT_TRUE(c->startPowerTowerIndex == 0 || c->startPowerTowerIndex == 1);
            EXPECT_EQ(c->startPowerTower.get(), stage.powerTowers[c->startPowerTowerIndex].get());
        }
        for (auto& v : stage.enemyVolts) {
            auto* c = v->getComponent<EnemyVoltCtrl>();
            // Pulses fill the two speed places with zeros so that they fit the same tuple as the
            // figures.
            out.emplace_back(c->startPowerTowerIndex, c->moveActiveCableIndex,
                             c->startPowerTowerPercent, 0.0f, 0.0f);
            // With five towers numbered 0 to 4, pulses start on neither the first nor the last.
            EXPECT_GE(c->startPowerTowerIndex, 1);
            EXPECT_LE(c->startPowerTowerIndex, 3);
        }
        return out;
    };
    Draws a = placements(4), b = placements(4), other = placements(5);
    // Three figures and four pulses. Without this count, two empty lists would pass as equal.
    EXPECT_EQ(a.size(), 7u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other);
}

// A stage loaded for play has its cables build their parts ahead while it
// loads; the title's stage never lays its cables and builds none.
TEST(StageSetUp, OnlyAStageLoadedForPlayBuildsItsCablePartsAhead) {
    for (bool title : {false, true}) {
        StageWorld w;
        w.main().isTitle = title;
        StageCtrl& stage = w.build(fiveTowers(), title ? -1 : 1);
        // Counted after set-up, so that only objects added during the six loading frames could
        // change it.
        const size_t objects = w.world.objectCount();
        for (int i = 0; i < 6; ++i)
            w.tick();
        CableCtrl& cable = *stage.powerTowers[1]
                                ->getComponent<PowerTowerCtrl>()
                                ->cables[2]
                                ->getComponent<CableCtrl>();
        // prepareParts returns true while parts are missing, so the expected answer is the title
        // flag itself: true on the title, false once a play stage's cable is complete.
        EXPECT_EQ(cable.prepareParts(0), title) << (title ? "title" : "play");
        EXPECT_EQ(w.world.objectCount(), objects) << "built outside the world";
    }
}
