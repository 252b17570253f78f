/*
 * Reads the four stage files in order, turns each into a template and registers two scene builders
 * with the world. The first bad file ends the work with its message in `error`, before the physics
 * settings or either scene reach the world.
 */
#include "game/content/GameContent.h"

#include "engine/core/World.h"
#include "game/content/GameScene.h"
#include "game/content/stage/PhysicsLayers.h"
#include "game/content/stage/StageFile.h"
#include "game/content/stage/StageTemplate.h"
#include "game/content/ui/UiScene.h"

#include <optional>
#include <vector>

namespace {

// The title stage, then the play stages in the order of their buttons.
const char* const kStageFiles[] = {"title.json", "stage1.json", "stage2.json", "stage3.json"};

} // namespace

bool registerGameContent(qv::World& world, const GameContentOptions& options, std::string& error) {
    std::string dir =
        options.stagesDir.empty() ? std::string(QV_DATA_DIR) + "/stages" : options.stagesDir;
    std::vector<qv::Template> templates;
    std::vector<std::optional<MedalTimes>> medals; // of the play stages
    for (const char* name : kStageFiles) {
        StageData data;
        if (!readStageFile(dir + "/" + name, data, error)) return false;
        // `templates` is empty only on the first pass, so the first file must be the title and the
        // later ones must not.
        bool shouldBeTitle = templates.empty();
        if (data.title != shouldBeTitle) {
            error = dir + "/" + name + ": title: " +
                    (shouldBeTitle ? "the title stage must say \"title\": true"
                                   : "only the title stage may say \"title\": true");
            return false;
        }
        // Skipping the title keeps medals[i] in step with stages[i], which starts at the second
        // template.
        if (!data.title) medals.push_back(data.medals);
        templates.push_back(stageTemplate(data));
    }
    qv::Template titleStage = templates.front();
    std::vector<qv::Template> stages(templates.begin() + 1, templates.end());

    configurePhysics(world);
    // Captured by value, so the builder does not depend on this function's locals when it runs.
    world.registerScene(kGameSceneName, [titleStage, stages, medals](qv::World& w) {
        buildGameScene(w, titleStage, stages, medals);
    });
    world.registerScene(kUiSceneName, buildUiScene);
    return true;
}
