#pragma once
// Everything a scene editor would hold: registers the game scene ("Game"),
// the UI scene ("UI_Scene") and the templates, reading the stage files.
#include "game/flow/SceneNames.h"

#include <string>

namespace qv {
class World;
}

struct GameContentOptions {
    // Folder of the stage files; the source tree's data/stages by default.
    std::string stagesDir;
};

// Registers the scenes. false (with a message naming the file, the field and
// the rule) when the content cannot be built.
bool registerGameContent(qv::World& world, const GameContentOptions& options, std::string& error);
