#pragma once
// One stage as its file describes it (data/stages/*.json, see the README
// there): the tower row, where the runner starts and finishes, the hazards,
// the light and the landscape. Plain data, checked by readStageFile.
#include "engine/math/Math.h"
#include "engine/render/Fog.h"
#include "engine/render/SkyMaterial.h"
#include "game/flow/MedalTimes.h"

#include <optional>
#include <string>
#include <vector>

struct StageData {
    struct Anchor {
        float x = 0.0f; // across the tower, + to the right seen from behind the runner
        float y = 0.0f; // above the tower's foot
    };
    struct House {
        float x = 0, z = 0, yaw = 0;
        float width = 6, depth = 8, height = 4;
        qv::Color color{0.85f, 0.8f, 0.7f, 1};
    };
    struct Tree {
        float x = 0, z = 0, height = 6;
    };
    struct Field {
        float x = 0, z = 0, yaw = 0, width = 30, depth = 20;
        qv::Color color{0.75f, 0.7f, 0.3f, 1};
    };
    struct Scatter {
        int seed = 1;
        int trees = 0, houses = 0, fields = 0;
        float radius = 150;   // around the row's middle
        float clearance = 10; // kept free on either side of the row
    };

    std::string file; // where it was read from, for messages
    std::string name;
    bool title = false;           // the title screen's backdrop: no goal, no hazards
    std::vector<qv::Vec3> towers; // the foot of every tower, in row order
    Anchor anchors[6];            // by cable slot
    int startTower = 0;
    int goalIndex = 0;
    int walkingFigures = 0;
    int pulses = 0;
    int runnerSlot = 1;
    float runnerBaseSpeed = 2.0f;
    float sunLightR = 255, sunLightG = 255, sunLightB = 255;
    std::optional<qv::SkyMaterial> skyBox; // none: the game's default sky
    qv::Fog fog;
    qv::Color groundColor{0.42f, 0.6f, 0.3f, 1};
    std::vector<House> houses;
    std::vector<Tree> trees;
    std::vector<Field> fields;
    std::optional<Scatter> scatter;
    std::optional<MedalTimes> medals; // none: the stage has no medals (yet)
    std::string look;                 // a StageLook's name; empty: the plain look
};
