#pragma once
// The names of the game's two scenes: the content registers them under these
// names (GameContent), the start-up loads the game scene and the game
// controller loads the UI scene beside it.

// The scene the game starts with: the game controller and the stages.
inline constexpr const char* kGameSceneName = "Game";
// The UI scene: the views, the dialog and the screen-flow manager.
inline constexpr const char* kUiSceneName = "UI_Scene";
