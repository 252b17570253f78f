// The texts over the 3D scene in the real game: each sits on a plate that
// keeps it at 4.5:1 contrast or better whatever is behind (a white sky or a
// black shadow), and the progress bar follows the run to the goal tower.
#include "engine/core/World.h"
#include "engine/store/DataFolder.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/content/GameContent.h"
#include "game/flow/MainCtrl.h"
#include "game/flow/TimeFormat.h"
#include "game/services/devtools/DevelopmentStage.h"
#include "game/ui/MedalLook.h"
#include "game/ui/RunProgress.h"
#include "game/ui/UIManager.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Relative luminance of an sRGB colour: each channel is made linear first, then weighted, green
// the most. The weights add up to 1, so white gives 1 and black 0. Alpha is ignored, so a
// see-through colour has to be blended with over() before it comes here.
float luminance(qv::Color c) {
    auto lin = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

// The WCAG contrast ratio. The lighter colour goes on top whichever argument it is, so the order
// does not matter: white and black give 1.05 / 0.05 = 21, two equal colours give 1.
float contrast(qv::Color a, qv::Color b) {
    float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Blends `top` onto `under` by top's alpha. `under` is taken as opaque and so is the result, which
// lets calls be chained: black at alpha 0.6 over white gives 0.4 in each channel.
qv::Color over(qv::Color top, qv::Color under) {
    return qv::Color{top.r * top.a + under.r * (1 - top.a), top.g * top.a + under.g * (1 - top.a),
                     top.b * top.a + under.b * (1 - top.a), 1};
}

// The plate a text is drawn on: an image on its own object or the nearest above it.
const qv::UiImage* plateOf(qv::GameObject& g) {
    // The walk starts at the text's own object, so an image there wins over one on a parent.
    for (qv::Transform* t = &g.transform(); t; t = t->parent())
        if (auto* img = t->gameObject().getComponent<qv::UiImage>()) return img;
    return nullptr;
}

// What is behind a text: every plate above it, the outermost first, over `scene`.
qv::Color groundOf(qv::GameObject& g, qv::Color scene) {
    // The walk up meets the innermost plate first, but blending has to start with the one farthest
    // back, so the plates are gathered here and then laid down in reverse. With no plates the
    // scene colour comes back unchanged.
    std::vector<const qv::UiImage*> plates;
    for (qv::Transform* t = &g.transform(); t; t = t->parent())
        if (auto* img = t->gameObject().getComponent<qv::UiImage>()) plates.push_back(img);
    for (auto p = plates.rbegin(); p != plates.rend(); ++p)
        scene = over((*p)->color, scene);
    return scene;
}

// Appends to `out`, the object's own text before those of its children, and does not skip inactive
// objects.
void textsUnder(qv::Transform& t, std::vector<qv::UiText*>& out) {
    if (auto* text = t.gameObject().getComponent<qv::UiText>()) out.push_back(text);
    for (qv::Transform* c : t.children())
        textsUnder(*c, out);
}

// Depth first, the object itself included; the first match wins, and null means the name is
// nowhere below.
qv::GameObject* find(qv::Transform& t, const std::string& name) {
    if (t.gameObject().name() == name) return &t.gameObject();
    for (qv::Transform* c : t.children())
        if (qv::GameObject* g = find(*c, name)) return g;
    return nullptr;
}

} // namespace

TEST(TextPlates, EveryTextOverTheSceneStaysAtFourAndAHalfToOne) {
    qv::World world;
    // The process id keeps test processes running at the same time out of each other's folder.
    auto dir =
        std::filesystem::path(testing::TempDir()) / ("qv_plates_" + std::to_string(getpid()));
    world.system<qv::DataFolder>().setRoot(dir.string());
    world.input().setScreenSize(540, 960);
    GameContentOptions options;
    options.stagesDir = std::string(QV_TEST_SOURCE_DIR) + "/data/stages";
    std::string error;
    ASSERT_TRUE(registerGameContent(world, options, error)) << error;
    world.loadSceneNow(kGameSceneName);
    // The start is tried before each tick, for at most 30 ticks, and the first success ends the
    // loop.
    for (int i = 0; i < 30 && !developmentStartStage(world, 1); ++i)
        world.tick(kDt);
    MainCtrl* main = MainCtrl::Instance(world);
    ASSERT_NE(main, nullptr);
    // The canvas is reached as the parent of the time panel. A missing panel gives null here, so
    // the assertion below reports it instead of a crash.
    qv::GameObject* canvas =
        main->timePanel ? &main->timePanel->transform().parent()->gameObject() : nullptr;
    ASSERT_NE(canvas, nullptr);

    struct Case {
        const char* object;
        std::vector<qv::Color> colors; // what the game may show it in
    } cases[] = {
        {"TimeText", {qv::Color{1, 1, 1, 1}}},
        {"StageText", {qv::Color{1, 1, 1, 1}}},
        {"SplitText",
         {timeDifferenceColor(-1.0f), timeDifferenceColor(1.0f), timeDifferenceColor(0.0f)}},
        {"FlickGuideText", {qv::Color{1, 1, 1, 1}}},
    };
    for (const Case& c : cases) {
        qv::GameObject* g = find(canvas->transform(), c.object);
        ASSERT_NE(g, nullptr) << c.object;
        auto* text = g->getComponent<qv::UiText>();
        ASSERT_NE(text, nullptr) << c.object;
        // The contrast loop below uses the listed colours, not this one, so the text's real colour
        // is pinned separately.
        EXPECT_EQ(text->color, (qv::Color{1, 1, 1, 1})) << c.object << ": its colour at rest";
        const qv::UiImage* plate = plateOf(*g);
        ASSERT_NE(plate, nullptr) << c.object << " has no plate";
        // Only the nearest plate is blended in, so it has to be dark enough alone. White ink needs
        // a ground luminance of at most 1.05 / 4.5 - 0.05 = 0.183; over a white sky a black plate
        // reaches that at an alpha of about 0.54.
        for (qv::Color ink : c.colors)
            for (qv::Color behind :
                 {qv::Color{1, 1, 1, 1}, qv::Color{0, 0, 0, 1}, qv::Color{0.8f, 0.88f, 0.95f, 1}}) {
                qv::Color ground = over(plate->color, behind);
                EXPECT_GE(contrast(ink, ground), 4.5f)
                    << c.object << " in (" << ink.r << ", " << ink.g << ", " << ink.b << ") over ("
                    << behind.r << ", " << behind.g << ", " << behind.b << ")";
            }
    }

    // The progress bar: empty at the start, part way during the run, full at the goal.
    qv::GameObject* bar = find(canvas->transform(), "Progress");
    ASSERT_NE(bar, nullptr);
    auto* progress = bar->getComponent<RunProgress>();
    ASSERT_NE(progress, nullptr);
    // Read afresh at every call, since the fill's width changes as the run goes on; the bar's own
    // width is what a full bar measures.
    auto fillWidth = [&] { return progress->fill->getComponent<qv::UiRect>()->sizeDelta.x; };
    const float full = bar->getComponent<qv::UiRect>()->sizeDelta.x;
    // Up to ten seconds of game time for the title to go and play to begin. The loop also ends
    // when the time is up, hence the assertion after it.
    for (int i = 0; i < 600 && (main->isTitle || !main->inGameFlg); ++i)
        world.tick(kDt);
    ASSERT_TRUE(main->inGameFlg && !main->isTitle);
    world.tick(kDt);
    EXPECT_LT(fillWidth(), full * 0.05f);
    float last = fillWidth();
    bool grew = false;
    // At most 70 seconds of game time, about 4200 frames, with no input given.
    for (int i = 0; i < static_cast<int>(70 / kDt) && !main->goalFlg; ++i) {
        world.tick(kDt);
        // Growth has to be judged before `last` is overwritten below. A single wider frame is
        // enough, while a step back of up to 2% of the full width is tolerated in each frame.
        grew = grew || fillWidth() > last;
        EXPECT_GE(fillWidth(), last - full * 0.02f) << "the bar runs back";
        last = fillWidth();
    }
    ASSERT_TRUE(main->goalFlg);
    // One more frame lets the bar take in the goal before it is compared with the full width.
    world.tick(kDt);
    EXPECT_TRUE(grew);
    EXPECT_FLOAT_EQ(fillWidth(), full);
    // With an error code a failed clean-up does not throw, so it cannot fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(TextPlates, TheProgressShareIsTheRunOverTheGoalsDistanceHeldToZeroToOne) {
    // Besides plain shares such as 25 of 100, the cases cover a runner past the goal (130 gives
    // 1), one behind the start (-3 gives 0) and a goal distance of zero, which has to give 0
    // rather than a division by zero.
    struct Case {
        float distance, goal, share;
    } cases[] = {{0, 100, 0},   {25, 100, 0.25f}, {100, 100, 1},
                 {130, 100, 1}, {-3, 100, 0},     {10, 0, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(RunProgress::share(c.distance, c.goal), c.share)
            << c.distance << " of " << c.goal;
}

// The title's and the clear view's texts (the tagline, the buttons' labels,
// the result lines in every colour they take), against all the plates they
// sit on, over a white sky, a black shadow and the horizon.
TEST(TextPlates, TheTitleAndClearViewsTextsStayAtFourAndAHalfToOne) {
    qv::World world;
    auto dir =
        std::filesystem::path(testing::TempDir()) / ("qv_plates_ui_" + std::to_string(getpid()));
    world.system<qv::DataFolder>().setRoot(dir.string());
    GameContentOptions options;
    options.stagesDir = std::string(QV_TEST_SOURCE_DIR) + "/data/stages";
    std::string error;
    ASSERT_TRUE(registerGameContent(world, options, error)) << error;
    world.loadSceneNow(kGameSceneName);
    world.tick(kDt);
    world.tick(kDt);
    UIManager* ui = UIManager::instance.get();
    ASSERT_NE(ui, nullptr);
    // The colours the game gives a line besides its own.
    const std::vector<std::pair<std::string, std::vector<qv::Color>>> shownIn = {
        {"Difference Line", {timeDifferenceColor(-1.0f), timeDifferenceColor(1.0f)}},
        {"Medal Line",
         {medalColor(StageMedal::None), medalColor(StageMedal::Bronze),
          medalColor(StageMedal::Silver), medalColor(StageMedal::Gold)}},
    };
    int checked = 0;
    for (const char* view : {"Title", "Clear"}) {
        qv::GameObject* root = nullptr;
        // Entries of the view list may be null, so each is tested before its name is read.
        for (auto& v : ui->viewObject)
            if (v && v->name() == view) root = v.get();
        ASSERT_NE(root, nullptr) << view;
        std::vector<qv::UiText*> texts;
        textsUnder(root->transform(), texts);
        for (qv::UiText* text : texts) {
            // The suffix looked for below is seven characters long. Asking for a longer name first
            // keeps the subtraction from wrapping below zero.
            const std::string& name = text->gameObject().name();
            // A drop shadow is part of the ground of the text above it.
            if (name.size() > 7 && name.compare(name.size() - 7, 7, " Shadow") == 0) continue;
            // A medal line is thus tried in five inks, its own and four medal colours, over three
            // backgrounds: 15 checks.
            std::vector<qv::Color> inks{text->color};
            for (const auto& [line, colors] : shownIn)
                if (name == line) inks.insert(inks.end(), colors.begin(), colors.end());
            for (qv::Color ink : inks)
                for (qv::Color behind : {qv::Color{1, 1, 1, 1}, qv::Color{0, 0, 0, 1},
                                         qv::Color{0.8f, 0.88f, 0.95f, 1}}) {
                    // Needed only for the failure message, where the parent's name tells apart
                    // texts that share a name.
                    qv::Transform* up = text->gameObject().transform().parent();
                    EXPECT_GE(contrast(ink, groundOf(text->gameObject(), behind)), 4.5f)
                        << view << " / " << (up ? up->gameObject().name() + "/" : "") << name
                        << " in (" << ink.r << ", " << ink.g << ", " << ink.b << ") over ("
                        << behind.r << ", " << behind.g << ", " << behind.b << ")";
                    ++checked;
                }
        }
    }
    // Without this the test would pass if the views held no texts at all.
    EXPECT_GT(checked, 0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
