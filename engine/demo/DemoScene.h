#pragma once
// The engine demo: a small scene that shows every part of the platform at
// work (lit meshes on a ground, a sagging cable, the sky with its sun, fog,
// a translucent box, UI text, a button with a synthesised beep and an
// immediate-mode button). A living example for newcomers, and what the
// window smoke test and the frame benchmark run.
#include <string>

namespace qv {

class World;

class DemoScene {
public:
    static constexpr const char* kName = "EngineDemo";

    // Reference layout (540 x 960 units) of the beep button, for tests that
    // press it: centre from the bottom-middle, and size.
    static constexpr float kButtonY = 130.0f;
    static constexpr float kButtonWidth = 260.0f;
    static constexpr float kButtonHeight = 90.0f;

    // Registers the scene under kName and loads it now.
    static void load(World& world);
    // Builds the scene's objects into whatever scene is being built.
    static void build(World& world);
};

} // namespace qv
