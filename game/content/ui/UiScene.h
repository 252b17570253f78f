#pragma once
// The UI scene ("UI_Scene"): the six views and their navigation graph, the
// "Go Title?" dialog, the screen-flow manager with its stage buttons, the
// Escape key, and the sound effects. Laid out for a 540 x 960 portrait
// screen; on a landscape screen the same layout stands as a column in the
// middle.
//
// How the buttons are bound (handler first, then the graph's move):
//
//   Title        Start Button          GameStart; -> Loading, "MainGame" follows
//                Stage Select Button   StageSelectTransition; -> StageSelect
//                Help Button           HelpTransition; -> Help
//   StageSelect  Stage Button 1..10    SelectStage n; -> Loading, "MainGame" follows
//                Back Button           TitleTransition; -> Title
//   Help         Back Button           TitleTransition; -> Title
//   MainGame     Back Button           the dialog over a paused game
//   Clear        Next Stage Button     NextStage; -> Loading, "MainGame" follows
//                Retry Button          GameRetry, then the stage that was played
//                                      is chosen again (as its stage button would)
//                Back Button           the dialog
//   CheckDialog  Yes Button, No Button as the manager's dialog answers say
#include "game/flow/SceneNames.h"

namespace qv {
class World;
}

void buildUiScene(qv::World& world);
