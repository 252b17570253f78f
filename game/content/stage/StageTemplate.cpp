#include "game/content/stage/StageTemplate.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/characters/EnemyCtrl.h"
#include "game/characters/EnemyVoltCtrl.h"
#include "game/content/figures/FigureModel.h"
#include "game/content/figures/FlickMarksModel.h"
#include "game/content/hazards/HazardModels.h"
#include "game/content/stage/CablePartTemplate.h"
#include "game/content/stage/Landscape.h"
#include "game/content/stage/StageFile.h"
#include "game/content/stage/StageFog.h"
#include "game/content/stage/StageLook.h"
#include "game/content/stage/StageScenery.h"
#include "game/content/stage/TowerModel.h"
#include "game/player/PlayerCtrl.h"
#include "game/race/GhostCtrl.h"
#include "game/stage/PowerTowerCtrl.h"
#include "game/stage/StageCtrl.h"

#include <array>
#include <fmt/format.h>
#include <map>
#include <memory>
#include <vector>

namespace {

// Steel within 2 units of the camera or 0.7 of its line to the runner fades,
// fully visible again a unit further out.
constexpr qv::ViewFade kTowerFade{true, 2.0f, 0.7f, 0.0f, 1.0f};

// What every instance of one stage shares: the data and the meshes.
struct Prepared {
    StageData data;
    StageTemplateOptions options;
    // Each tower's steel: the full one in parts, the lighter ones whole.
    struct Tower {
        std::vector<std::shared_ptr<const qv::Mesh>> parts;
        std::shared_ptr<const qv::Mesh> thin, bare;
        qv::Vec3 middle{0};
    };
    std::vector<Tower> towers; // by tower
    std::array<std::shared_ptr<const qv::Mesh>, 3> insulators;
    std::shared_ptr<const LandscapeMeshes> land;
    const StageLook* look = &StageLook::plain();
    std::shared_ptr<const SceneryMeshes> scenery;
};

void buildStage(qv::GameObject& root, const Prepared& p) {
    const StageData& d = p.data;
    const int n = static_cast<int>(d.towers.size());

    StageCtrl& stage = root.addComponent<StageCtrl>();
    stage.goalIndex = d.goalIndex;
    stage.sunLightR = d.sunLightR;
    stage.sunLightG = d.sunLightG;
    stage.sunLightB = d.sunLightB;
    stage.skyBox = d.skyBox;
    root.addComponent<StageFog>().fog = d.fog;
    qv::GameObject& sun = root.createChild("SunLight");
    sun.transform().setLocalEulerAngles(qv::Vec3(50, -30, 0));
    stage.sunLight = &sun;

    qv::Material steel;
    steel.baseColor = qv::Color{0.6f, 0.62f, 0.65f, 1};
    qv::Material glaze;
    glaze.baseColor = qv::Color{0.32f, 0.52f, 0.44f, 1};
    // The camera rides half a unit behind the runner, through the towers'
    // lattice and under the insulator strings: what comes close to the lens
    // or between it and the runner fades out of the way and back.
    steel.viewFade = kTowerFade;
    glaze.viewFade = kTowerFade;

    std::vector<qv::GameObject*> towers;
    for (int k = 0; k < n; ++k) {
        qv::GameObject& t = root.createChild(fmt::format("PowerTower{:02}", k));
        t.transform().setLocalPosition(d.towers[static_cast<size_t>(k)]);
        t.transform().setLocalEulerAngles(qv::Vec3(0, stageTowerYaw(d, k), 0));
        PowerTowerCtrl& pt = t.addComponent<PowerTowerCtrl>();
        pt.distance.assign(6, 0.0f);
        if (p.options.visuals) {
            // Near, the tower in parts; from afar, the whole lighter tower.
            // All of them change detail at the same distance from its middle.
            const Prepared::Tower& tower = p.towers[static_cast<size_t>(k)];
            qv::GameObject& body = t.createChild("Steel");
            for (const auto& part : tower.parts) {
                auto& r = body.addComponent<qv::MeshRenderer>(part, steel);
                r.lodOrigin = tower.middle;
                r.addLod(kTowerThinFrom, nullptr);
            }
            auto& far = body.addComponent<qv::MeshRenderer>(tower.thin, steel);
            far.lodOrigin = tower.middle;
            far.addLod(0.0f, nullptr);
            far.addLod(kTowerThinFrom, tower.thin);
            far.addLod(kTowerBareFrom, tower.bare);
            auto& strings =
                t.createChild("Insulators").addComponent<qv::MeshRenderer>(p.insulators[0], glaze);
            strings.addLod(kInsulatorThinFrom, p.insulators[1]);
            strings.addLod(kInsulatorBareFrom, p.insulators[2]);
        }
        for (int s = 0; s < 6; ++s) {
            qv::GameObject& a = t.createChild(fmt::format("CablePos{}", s));
            a.transform().setLocalPosition(qv::Vec3(d.anchors[s].x, d.anchors[s].y, 0));
            pt.cablePos.emplace_back(&a);
            // Cables hang from the stage root, unturned: their own yaw is their heading.
            qv::GameObject& cable = root.createChild(fmt::format("Cable{:02}_{}", k, s));
            buildCable(cable);
            pt.cables.emplace_back(&cable);
        }
        towers.push_back(&t);
    }
    // The row's links, as the stage's set-up writes them too: the towers can
    // face along the row whichever of the two sets up first.
    for (int k = 0; k < n; ++k) {
        PowerTowerCtrl* pt = towers[static_cast<size_t>(k)]->getComponent<PowerTowerCtrl>();
        pt->index = k;
        if (k + 1 < n) pt->nextPowerTower = towers[static_cast<size_t>(k + 1)];
        if (k > 0) pt->prevPowerTower = towers[static_cast<size_t>(k - 1)];
        stage.powerTowers.emplace_back(towers[static_cast<size_t>(k)]);
    }
    stage.startPowerTower = towers[static_cast<size_t>(d.startTower)];

    if (p.options.runner) {
        qv::GameObject& player = root.createChild("Player");
        PlayerCtrl& runner = player.addComponent<PlayerCtrl>();
        runner.playerPrefab = playerModelTemplate();
        runner.dropEffect = dropEffectTemplate();
        runner.moveActiveCableIndex = d.runnerSlot;
        runner.baseSpeed = d.runnerBaseSpeed;
        qv::BoxCollider& body = player.addComponent<qv::BoxCollider>();
        body.setSize(qv::Vec3(0.5f, 1.6f, 0.5f));
        body.setCenter(qv::Vec3(0, 0.8f, 0));
        stage.player = &player;
        // Every play stage races its best run; the title runs for show only.
        if (!d.title) root.addComponent<GhostCtrl>().ghostModel = ghostModelTemplate();
    }
    if (p.options.hazards) {

        for (int i = 0; i < d.walkingFigures; ++i) {
            qv::GameObject& e = root.createChild(fmt::format("Enemy{:02}", i));
            buildWalkingFigure(e);
            stage.enemys.emplace_back(&e);
        }
        for (int i = 0; i < d.pulses; ++i) {
            qv::GameObject& v = root.createChild(fmt::format("EnemyVolt{:02}", i));
            buildPulse(v);
            stage.enemyVolts.emplace_back(&v);
        }
    }
    if (p.options.visuals) buildLandscape(root, d, *p.land, *p.look);
    if (p.options.visuals && stage.player && !d.title) buildFlickMarks(root, *stage.player);
    if (p.options.visuals) buildScenery(root, d, *p.look, *p.scenery, stage.player.get());
}

} // namespace

qv::Template stageTemplate(const StageData& stage, StageTemplateOptions options) {
    auto p = std::make_shared<Prepared>();
    p->data = stage;
    p->options = options;
    if (const StageLook* look = StageLook::named(stage.look)) p->look = look;
    if (options.visuals) {
        scatterDecoration(p->data, *p->look);
        const TowerDetail levels[3] = {TowerDetail::Full, TowerDetail::Thin, TowerDetail::Bare};
        std::map<float, Prepared::Tower> byHeight;
        for (const qv::Vec3& t : p->data.towers) {
            Prepared::Tower& tower = byHeight[t.y];
            if (!tower.thin) {
                tower.parts = towerParts(p->data.anchors, t.y);
                tower.thin = towerMesh(p->data.anchors, t.y, TowerDetail::Thin);
                tower.bare = towerMesh(p->data.anchors, t.y, TowerDetail::Bare);
                tower.middle = tower.thin->boundingSphere().center;
            }
            p->towers.push_back(tower);
        }
        for (size_t i = 0; i < 3; ++i)
            p->insulators[i] = insulatorMesh(p->data.anchors, levels[i]);
        p->land = makeLandscapeMeshes(p->data, *p->look);
        p->scenery = makeSceneryMeshes(*p->look);
    }
    std::shared_ptr<const Prepared> shared = p;
    return qv::Template{stage.name, [shared](qv::GameObject& root) { buildStage(root, *shared); }};
}
