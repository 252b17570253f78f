#include "game/content/GameScene.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/content/hazards/SpeedLineTemplate.h"
#include "game/content/ui/TitleLogoModel.h"
#include "game/flow/MainCtrl.h"
#include "game/player/CameraLens.h"
#include "game/race/RunRecorder.h"
#include "game/services/analytics/AdjustManager.h"
#include "game/services/analytics/FacebookCtrl.h"
#include "game/services/devtools/PolygonCounter.h"
#include "game/services/devtools/ScreenShot.h"
#include "game/ui/Blink.h"
#include "game/ui/CameraCtrl.h"
#include "game/ui/FlashingImage.h"
#include "game/ui/Nudge.h"
#include "game/ui/RunProgress.h"
#include "game/ui/SyuchusenCtrl.h"
#include "game/ui/TitleLogoLayout.h"

namespace {

void backingPlate(qv::GameObject& g, qv::Color c) {
    qv::UiImage& plate = g.addComponent<qv::UiImage>();
    plate.color = c;
    plate.cornerRadius = 14.0f;
}

} // namespace

void buildGameScene(qv::World& world, const qv::Template& titleStage,
                    const std::vector<qv::Template>& stages,
                    const std::vector<std::optional<MedalTimes>>& medals) {
    qv::GameObject& camera = world.createObject("Main Camera");
    // The eye the renderer draws through; far enough to see the horizon's hills.
    camera.addComponent<qv::Camera>().farClip = 1500.0f;
    // The lens: the title's plain one, the runner's wide, shifted one in play.
    camera.addComponent<CameraLens>();
    // The runner's camera writes the direction it travels here; a shock shakes it.
    camera.addComponent<CameraCtrl>().mainCamera = &camera;
    camera.transform().setPosition(qv::Vec3(0, 5, -10));

    // The title logo hangs in front of the camera, in the upper part of the
    // view: assembled it reads as the name; scattered, its letters fly off
    // far ahead of the camera (60 to 90 units out) and spin away.
    qv::GameObject& logo = world.createObject("TitleLogo", &camera.transform());
    logo.transform().setLocalPosition(qv::Vec3(0, 0.7f, 2.0f));
    std::vector<qv::Ref<qv::GameObject>> pieces = TitleLogoModel::build(logo);
    // Its place and size from the screen's shape, above the tagline.
    logo.addComponent<TitleLogoLayout>();

    // The in-game overlay: running time at the top, the stage label under it.
    // Every text over the 3D scene sits on a dark plate that keeps it at 4.5:1
    // or better against the text, whatever sky or sun is behind.
    qv::GameObject& canvas = world.createObject("GameCanvas");
    canvas.addComponent<qv::UiCanvas>();
    qv::GameObject& timePanel = canvas.createChild("TimePanel");
    timePanel.addComponent<qv::UiRect>().place(qv::Vec2(0.5f, 1.0f), qv::Vec2(0, -60),
                                               qv::Vec2(240, 72));
    backingPlate(timePanel, kTextPlate);
    qv::GameObject& timeText = timePanel.createChild("TimeText");
    timeText.addComponent<qv::UiRect>().stretch();
    timeText.addComponent<qv::UiText>("0:00.00").fontSize = 48.0f;
    timeText.addComponent<Nudge>(); // shakes at a flick the shocked runner cannot take
    // The way to the goal tower, a thin bar along the top of the clock's plate.
    qv::GameObject& progress = timePanel.createChild("Progress");
    progress.addComponent<qv::UiRect>().place(qv::Vec2(0.5f, 1.0f), qv::Vec2(0, -6),
                                              qv::Vec2(200, 5));
    progress.addComponent<qv::UiImage>().color = qv::Color{1, 1, 1, 0.3f};
    qv::GameObject& progressFill = progress.createChild("Fill");
    progressFill.addComponent<qv::UiRect>().place(qv::Vec2(0.0f, 0.5f), qv::Vec2(0, 0),
                                                  qv::Vec2(0, 5));
    progressFill.addComponent<qv::UiImage>().color = qv::Color{1.0f, 0.78f, 0.25f, 1};
    progress.addComponent<RunProgress>().fill = &progressFill;
    // The label belongs to the panel: hidden with it on the title and while loading.
    qv::GameObject& stageText = timePanel.createChild("StageText");
    stageText.addComponent<qv::UiRect>().place(qv::Vec2(0.5f, 0.0f), qv::Vec2(0, -30),
                                               qv::Vec2(200, 44));
    backingPlate(stageText, kTextPlate);
    stageText.addComponent<qv::UiText>();
    // The split at the last tower passed, under the stage label, while the ghost races.
    qv::GameObject& splitText = timePanel.createChild("SplitText");
    splitText.addComponent<qv::UiRect>().place(qv::Vec2(0.5f, 0.0f), qv::Vec2(0, -78),
                                               qv::Vec2(240, 48));
    // Darker: its red "+" text is the dimmest colour over the scene.
    backingPlate(splitText, kSplitPlate);
    splitText.addComponent<qv::UiText>().fontSize = 40.0f;
    splitText.setActive(false);
    qv::GameObject& flushImage = canvas.createChild("FlushImage");
    flushImage.addComponent<qv::UiRect>().stretch();
    qv::UiImage& flash = flushImage.addComponent<qv::UiImage>();
    flash.color = qv::Color{1, 1, 0.86f, 0}; // a pale spark yellow, dark until a shock
    FlashingImage& flashing = flushImage.addComponent<FlashingImage>();
    flashing.duration = 1.0f;
    // Switches a little over every 1/6 s: at most three flashes a second, the
    // common limit for players sensitive to flashing light.
    flashing.span = 0.17f;
    flashing.alphaMax = 0.7f;
    flashing.image = &flash;
    qv::GameObject& flickGuide = canvas.createChild("FlickGuide");
    flickGuide.addComponent<qv::UiRect>().place(qv::Vec2(0.5f, 0.3f), qv::Vec2(0, 0),
                                                qv::Vec2(360, 72));
    // On the parent: the text blinks, its plate stays.
    backingPlate(flickGuide, kTextPlate);
    qv::GameObject& flickHint = flickGuide.createChild("FlickGuideText");
    flickHint.addComponent<qv::UiRect>().stretch();
    qv::UiText& hint = flickHint.addComponent<qv::UiText>("FLICK TO JUMP");
    hint.fontSize = 40.0f;
    flickHint.addComponent<Blink>();

    // The speed lines ride on the camera; their root turns along its travel.
    qv::GameObject& speedLines = camera.createChild("Syuchusen");
    SyuchusenCtrl& lines = speedLines.addComponent<SyuchusenCtrl>();
    lines.mainCamera = &camera;
    lines.syuchusenPartPrefab = speedLineTemplate();

    // The reporting services and the development tools (frame-rate probe, captures).
    qv::GameObject& services = world.createObject("Services");
    services.addComponent<FacebookCtrl>();
    services.addComponent<AdjustManager>();
    qv::GameObject& tools = world.createObject("DevelopmentTools");
    tools.addComponent<PolygonCounter>();
    tools.addComponent<ScreenShot>();
    // Ahead of MainCtrl: it must hear of a stage start before the game acts on it.
    world.createObject("Replays").addComponent<RunRecorder>();

    qv::GameObject& main = world.createObject("MainCtrl");
    MainCtrl& ctrl = main.addComponent<MainCtrl>();
    ctrl.titleStage = titleStage;
    ctrl.titleLogo = pieces;
    ctrl.stages = stages;
    ctrl.stageMedals = medals;
    ctrl.timePanel = &timePanel;
    ctrl.timeText = &timeText;
    ctrl.stageText = &stageText;
    ctrl.splitText = &splitText;
    ctrl.flushImage = &flushImage;
    ctrl.mainCamera = &camera;
    ctrl.flickGuide = &flickGuide;
    ctrl.defaultSkyBox = qv::SkyMaterial::gradient(qv::Color{0.25f, 0.45f, 0.85f, 1},
                                                   qv::Color{0.8f, 0.88f, 0.95f, 1});
}
