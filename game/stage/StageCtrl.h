#pragma once
// The stage root: owns the row of power towers and the model in which every
// character on a cable is placed. A place is a cable slot (0..5) and a
// distance along that slot from the first tower's anchor; the stage turns it
// into the tower at the start of its span and the fraction of that span, a
// world point on the sagging cable, or the run's acceleration there.
//
// D(k, s), the cumulative distance of tower k on slot s, is the sum of the
// straight anchor-to-anchor lengths of the spans before it (the sag is not
// counted). A distance exactly at a tower belongs to the span starting there.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/SkyMaterial.h"

#include <optional>
#include <string>
#include <vector>

namespace qv {
class World;
}
class PowerTowerCtrl;

class StageCtrl : public qv::Component {
public:
    // The game controller's current stage, or null between stages.
    static StageCtrl* current(qv::World& world);
    // Tower `index` of the row where a figure or pulse starts; empty, with an
    // error line naming `who`, when the row has no such tower.
    qv::Ref<qv::GameObject> startTowerFor(const std::string& who, int index);

    // What a distance on a slot comes to: the span's start tower, the fraction
    // of that span, and whether the distance was mirrored at an end of the row.
    struct CablePlace {
        qv::GameObject* tower = nullptr;
        float percent = 0.0f;
        bool mirrored = false;
    };

    int stageIndex = 0; // -1 for the title stage, otherwise the play stage index (not reduced)
    qv::Ref<qv::GameObject> player;
    std::vector<qv::Ref<qv::GameObject>> enemys;      // walking figures
    std::vector<qv::Ref<qv::GameObject>> enemyVolts;  // electric pulses
    qv::Ref<qv::GameObject> startPowerTower;          // where the runner starts; not the last tower
    std::vector<qv::Ref<qv::GameObject>> powerTowers; // the row, in order along the cables
    float scoreTime = 0.0f;
    int goalIndex = 0;
    std::vector<float> allDistance;                       // per slot: the whole row's length
    std::vector<std::vector<float>> accumulationDistance; // [tower][slot]: D(tower, slot)
    qv::Ref<qv::GameObject> sunLight;
    float sunLightR = 0.0f, sunLightG = 0.0f, sunLightB = 0.0f; // ambient colour, 0..255
    std::optional<qv::SkyMaterial> skyBox;                      // the stage's own sky, if any

    void start() override { initialize(); }

    // Stage label, light, sky, camera, tower links and the distance tables.
    void initialize();
    // Lays every tower's cables and places the player, the figures and the pulses.
    void cablesCals();

    CablePlace calcCableDistance2Percent(int cableIndex, float distance,
                                         const qv::GameObject* currentTower) const;
    float calcCablePercent2Distance(const qv::GameObject* tower, int cableIndex,
                                    float percent) const;
    qv::Vec3 calcCableDistance2Pos(int cableIndex, float distance,
                                   const qv::GameObject* currentTower) const;
    // The run's acceleration factor: positive going downhill and at the start
    // of a span, negative near its end.
    float calcCableDistance2Velocity(int cableIndex, float distance,
                                     const qv::GameObject* currentTower) const;

private:
    PowerTowerCtrl* tower(int k) const;
    float D(int k, int slot) const;

    std::vector<qv::Ref<PowerTowerCtrl>> towerCtrls_; // powerTowers' components, by index
};
