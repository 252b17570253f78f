/*
 * Registers a builder function with the world and lets the world run it when the scene loads. The
 * builder makes the camera, meshes, cable and UI first and the controller last, because the
 * controller is handed Refs to the speaker, lamp, counter and spinners. After that the components
 * do the work: spinners and cable move in their own updates, and a button press reaches the
 * controller through a listener.
 */
#include "engine/demo/DemoScene.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/demo/DemoCable.h"
#include "engine/demo/DemoController.h"
#include "engine/demo/DemoSpinner.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Sprites.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

#include <memory>

namespace qv {

namespace {

// Sets the base colour only; the other material fields keep their defaults, and callers such as
// the glowing ball add to the result.
Material lit(Color c) {
    Material m;
    m.baseColor = c;
    return m;
}

// Takes the mesh as a shared pointer so that several objects can draw the same one, as the two
// posts do.
GameObject& meshObject(World& world, const char* name, std::shared_ptr<const Mesh> mesh,
                       Material material, Vec3 position) {
    GameObject& g = world.createObject(name);
    g.transform().setPosition(position);
    g.addComponent<MeshRenderer>(std::move(mesh), material);
    return g;
}

// The position is an offset from the anchor, a fraction of the parent's rectangle: (0.5, 1) is the
// top middle, so a y of -95 lies 95 units below the top edge.
GameObject& uiElement(World& world, const char* name, Transform& parent, Vec2 anchor, Vec2 position,
                      Vec2 size) {
    GameObject& g = world.createObject(name, &parent);
    g.addComponent<UiRect>().place(anchor, position, size);
    return g;
}

// A short two-note chirp: a square wave gliding down, over a soft sine an
// octave up.
std::shared_ptr<AudioClip> beepClip() {
    Tone body;
    body.wave = Waveform::Square;
    body.startHz = 880.0f;
    body.endHz = 660.0f;
    body.duration = 0.16f;
    body.volume = 0.25f;
    body.envelope = Envelope{0.004f, 0.04f, 0.6f, 0.05f};
    Tone shine;
    shine.wave = Waveform::Sine;
    // Equal start and end keep this tone steady, at twice the 880 Hz the body starts from; it also
    // stops 0.06 s before the body does.
    shine.startHz = shine.endHz = 1760.0f;
    shine.duration = 0.1f;
    shine.volume = 0.2f;
    shine.envelope = Envelope{0.002f, 0.03f, 0.5f, 0.04f};
    return Synth::clip("beep", {body, shine});
}

} // namespace

void DemoScene::load(World& world) {
    // Registers only once, so load() can be called again on the same world to reload the scene.
    if (!world.hasScene(kName)) world.registerScene(kName, &DemoScene::build);
    world.loadSceneNow(kName);
}

void DemoScene::build(World& world) {
    // Fog; the sky, light and ambient colour come from the controller.
    RenderSettings& rs = world.system<RenderSystem>().settings();
    // The fog colour is not set here: setDusk() at the end of build() copies it from the sky's
    // horizon.
    rs.fog.enabled = true;
    rs.fog.start = 15.0f;
    rs.fog.end = 90.0f;

    GameObject& cam = world.createObject("Main Camera");
    cam.transform().setPosition(Vec3(0, 3.0f, -8.5f));
    // The view drops 1.4 units over 11.5 of depth, about 7 degrees downwards, towards the row of
    // shapes at z = 3.
    cam.transform().lookAt(Vec3(0, 1.6f, 3.0f));
    cam.addComponent<Camera>().fieldOfView = 60.0f;

    meshObject(world, "Ground", std::make_shared<Mesh>(Mesh::plane(Vec2(160, 160), 1)),
               lit(Color{0.36f, 0.62f, 0.3f, 1}), Vec3(0));
    // At 0.04 thick and centred on y = 0.02, the path has its top just above the ground, so the
    // two surfaces do not fight for the same depth.
    meshObject(world, "Path", std::make_shared<Mesh>(Mesh::box(Vec3(2.2f, 0.04f, 160))),
               lit(Color{0.55f, 0.52f, 0.46f, 1}), Vec3(0, 0.02f, 0));

    // The turning meshes, one of each kind, in a row.
    struct Shape {
        const char* name;
        Mesh mesh;
        Color color;
        Vec3 position;
        Vec3 axis;
        float rate;
    };
    // The last number in each entry is the rate in degrees per second: the box at 40 takes 9
    // seconds for a full turn.
    Shape shapes[] = {
        {"Box",
         Mesh::box(Vec3(1.2f)),
         {0.9f, 0.3f, 0.25f, 1},
         {-3.0f, 1.2f, 3},
         {0.3f, 1, 0.2f},
         40},
        {"Sphere",
         Mesh::sphere(0.7f, 14, 9).flatShaded(),
         {0.25f, 0.45f, 0.95f, 1},
         {-1.0f, 1.2f, 3},
         {1, 0.4f, 0},
         55},
        {"Capsule",
         Mesh::capsule(0.45f, 1.8f, 12, 4),
         {0.95f, 0.8f, 0.2f, 1},
         {1.0f, 1.3f, 3},
         {0, 0.2f, 1},
         70},
        {"Cylinder",
         Mesh::cylinder(0.55f, 1.4f, 10).flatShaded(),
         {0.7f, 0.35f, 0.85f, 1},
         {3.0f, 1.2f, 3},
         {1, 0, 0.3f},
         35},
    };
    std::vector<Ref<DemoSpinner>> spinners;
    // The loop variable is a non-const reference because each mesh is moved out of the table; the
    // entries' meshes must not be used afterwards.
    for (Shape& s : shapes) {
        GameObject& g = meshObject(world, s.name, std::make_shared<Mesh>(std::move(s.mesh)),
                                   lit(s.color), s.position);
        auto& spin = g.addComponent<DemoSpinner>();
        spin.axis = s.axis;
        spin.degreesPerSecond = s.rate;
        spinners.emplace_back(&spin);
    }

    // Two posts with a cable between them; a glowing ball on each.
    auto post = std::make_shared<Mesh>(Mesh::cylinder(0.15f, 5.0f, 8));
    auto ball = std::make_shared<Mesh>(Mesh::sphere(0.25f, 10, 6));
    Material glow = lit(Color{1.0f, 0.6f, 0.2f, 1});
    glow.emission = Color{0.8f, 0.35f, 0.05f, 1};
    // A post 5 units high centred on y = 2.5 stands on the ground. The ball of radius 0.25 at y =
    // 5.2 starts at 4.95, so it sinks slightly into the post's top and leaves no gap.
    for (float x : {-4.5f, 4.5f}) {
        meshObject(world, "Post", post, lit(Color{0.4f, 0.4f, 0.45f, 1}), Vec3(x, 2.5f, 7));
        meshObject(world, "Lamp", ball, glow, Vec3(x, 5.2f, 7));
    }
    GameObject& cable = world.createObject("Cable");
    // DemoCable looks up this LineRenderer on its own object and draws nothing without it.
    auto& line = cable.addComponent<LineRenderer>();
    line.width = 0.07f;
    line.color = Color{0.12f, 0.12f, 0.14f, 1};
    auto& hang = cable.addComponent<DemoCable>();
    // The ends sit on the posts' centre lines, 0.2 below their tops. With the default sag of 1.2
    // and a bob of up to 0.08, the middle hangs between y = 3.52 and 3.68.
    hang.from = Vec3(-4.5f, 4.8f, 7);
    hang.to = Vec3(4.5f, 4.8f, 7);

    // A translucent box in front: the blended pass.
    Material glass = lit(Color{0.55f, 0.9f, 1.0f, 0.35f});
    // At z = 0.5 the box stands between the camera and the shapes at z = 3, so they can be seen
    // through it.
    meshObject(world, "Glass", std::make_shared<Mesh>(Mesh::box(Vec3(1.4f, 1.4f, 1.4f))), glass,
               Vec3(0.0f, 0.7f, 0.5f));

    // The UI.
    GameObject& canvasObj = world.createObject("Canvas");
    canvasObj.addComponent<UiCanvas>();
    Transform& canvas = canvasObj.transform();

    GameObject& title =
        uiElement(world, "Title", canvas, Vec2(0.5f, 1), Vec2(0, -95), Vec2(520, 60));
    auto& titleText = title.addComponent<UiText>("Quorvane engine demo");
    titleText.fontSize = 38;
    GameObject& sub =
        uiElement(world, "Subtitle", canvas, Vec2(0.5f, 1), Vec2(0, -140), Vec2(520, 40));
    auto& subText = sub.addComponent<UiText>("meshes, lines, sky, fog, UI and sound");
    subText.fontSize = 20;
    subText.color = Color{1, 1, 1, 0.85f};

    // The bottom elements are stacked by centre and height: hint 20 to 60, button 85 to 175, panel
    // 222 to 278. Check these spans when moving one of them.
    GameObject& panel =
        uiElement(world, "Panel", canvas, Vec2(0.5f, 0), Vec2(0, 250), Vec2(300, 56));
    auto& panelImage = panel.addComponent<UiImage>();
    panelImage.color = Color{0, 0, 0, 0.45f};
    panelImage.cornerRadius = 14;
    // Being a child of the panel, the lamp is placed from the panel's left edge and covers 24 to
    // 56 units; the count text covers 70 to 270, clear of it.
    GameObject& lampObj =
        uiElement(world, "Lamp", panel.transform(), Vec2(0, 0.5f), Vec2(40, 0), Vec2(32, 32));
    auto& lampImage = lampObj.addComponent<UiImage>();
    lampImage.sprite = Sprites::circle(64);
    // Grey until the first beep; beep() turns it green and nothing in the controller turns it
    // back.
    lampImage.color = Color{0.45f, 0.45f, 0.45f, 1};
    GameObject& countObj =
        uiElement(world, "Count", panel.transform(), Vec2(0.5f, 0.5f), Vec2(20, 0), Vec2(200, 50));
    // Must match the text beep() writes, with the controller's count starting at 0.
    auto& countText = countObj.addComponent<UiText>("beeps: 0");
    countText.fontSize = 28;
    countText.alignment = TextAlign::Left;

    GameObject& button = uiElement(world, "BeepButton", canvas, Vec2(0.5f, 0), Vec2(0, kButtonY),
                                   Vec2(kButtonWidth, kButtonHeight));
    auto& buttonImage = button.addComponent<UiImage>();
    buttonImage.color = Color{1.0f, 0.55f, 0.12f, 1};
    buttonImage.cornerRadius = 22;
    auto& beepButton = button.addComponent<UiButton>();
    GameObject& label = world.createObject("Label", &button.transform());
    label.addComponent<UiRect>().stretch();
    auto& labelText = label.addComponent<UiText>("Beep");
    labelText.fontSize = 44;
    labelText.color = Color{0.2f, 0.08f, 0.0f, 1};

    GameObject& hint = uiElement(world, "Hint", canvas, Vec2(0.5f, 0), Vec2(0, 40), Vec2(520, 40));
    auto& hintText = hint.addComponent<UiText>("tap the button: a sound made in code\n"
                                               "top left: the immediate-mode button");
    hintText.fontSize = 17;
    hintText.color = Color{1, 1, 1, 0.8f};

    GameObject& ctrlObj = world.createObject("DemoController");
    auto& speaker = ctrlObj.addComponent<AudioSource>();
    speaker.setClip(beepClip());
    auto& ctrl = ctrlObj.addComponent<DemoController>();
    ctrl.speaker = Ref<AudioSource>(&speaker);
    ctrl.lamp = Ref<UiImage>(&lampImage);
    ctrl.counter = Ref<UiText>(&countText);
    // Copies the list, since the local vector ends with build(); the Refs in both point to the
    // same spinners.
    ctrl.spinners = spinners;
    // Needed although the controller already starts with dusk off: this call is what writes the
    // sky, sun, ambient and fog colours.
    ctrl.setDusk(false);
    // The listener keeps its own copy of the Ref, because presses come after build() has returned,
    // and tests it on each press.
    Ref<DemoController> ctrlRef(&ctrl);
    beepButton.addListener([ctrlRef] {
        if (ctrlRef) ctrlRef->beep();
    });
}

} // namespace qv
