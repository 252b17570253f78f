#include "game/content/GameScene.h"

#include "engine/core/World.h"
#include "game/flow/MainCtrl.h"
#include "game/stage/StageCtrl.h"
#include "game/ui/SyuchusenCtrl.h"

void buildGameScene(qv::World& world, const qv::Template& titleStage,
                    const std::vector<qv::Template>& stages) {
    qv::GameObject& camera = world.createObject("Main Camera");
    camera.transform().setPosition(qv::Vec3(0, 5, -10));

    // The title logo: its pieces scatter around this object and assemble at its origin.
    qv::GameObject& logo = world.createObject("TitleLogo");
    logo.transform().setPosition(qv::Vec3(0, 8, 20));
    std::vector<qv::Ref<qv::GameObject>> pieces;
    for (const char* letter : {"Q", "U", "O", "R", "V", "A", "N", "E"})
        pieces.emplace_back(&logo.createChild(letter));

    qv::GameObject& timePanel = world.createObject("TimePanel");
    qv::GameObject& timeText = timePanel.createChild("TimeText");
    qv::GameObject& stageText = world.createObject("StageText");
    qv::GameObject& flushImage = world.createObject("FlushImage");
    qv::GameObject& flickGuide = world.createObject("FlickGuide");

    qv::GameObject& speedLines = world.createObject("Syuchusen");
    speedLines.addComponent<SyuchusenCtrl>();

    qv::GameObject& main = world.createObject("MainCtrl");
    MainCtrl& ctrl = main.addComponent<MainCtrl>();
    ctrl.titleStage = titleStage;
    ctrl.titleLogo = pieces;
    ctrl.stages = stages;
    ctrl.timePanel = &timePanel;
    ctrl.timeText = &timeText;
    ctrl.stageText = &stageText;
    ctrl.flushImage = &flushImage;
    ctrl.mainCamera = &camera;
    ctrl.flickGuide = &flickGuide;
    ctrl.defaultSkyBox = qv::SkyMaterial::gradient(qv::Color{0.25f, 0.45f, 0.85f, 1},
                                                   qv::Color{0.8f, 0.88f, 0.95f, 1});
}

qv::Template placeholderStage(const std::string& name) {
    return qv::Template{name, [](qv::GameObject& root) { root.addComponent<StageCtrl>(); }};
}
