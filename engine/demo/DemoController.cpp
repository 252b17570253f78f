/*
 * Reacts to input in two ways: beep() is called from outside, while update() draws two
 * immediate-mode buttons and handles their clicks in the same pass. The flags here drive the
 * spinners and the render settings, and both sky looks go through setDusk().
 */
#include "engine/demo/DemoController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/demo/DemoSpinner.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"

namespace qv {

void DemoController::beep() {
    ++beeps_;
    // Each Ref is tested separately, so a press still counts and logs with no speaker, lamp or
    // counter set.
    if (speaker) speaker->play();
    if (lamp) lamp->color = Color{0.2f, 0.95f, 0.35f, 1};
    if (counter) counter->text = fmt::format("beeps: {}", beeps_);
    world().log().infof("demo: beep {}", beeps_);
}

void DemoController::update() {
    ImmediateGui& gui = world().system<UiSystem>().gui();
    // The label is chosen before the click is handled, so the new state shows from the next
    // update.
    if (gui.button(10, 10, 150, 40, spinning_ ? "Spin: on" : "Spin: off")) {
        spinning_ = !spinning_;
        for (Ref<DemoSpinner>& s : spinners)
            if (s) s->spinning = spinning_;
        world().log().infof("demo: spin {}", spinning_ ? "on" : "off");
    }
    if (gui.button(170, 10, 150, 40, dusk_ ? "Sky: dusk" : "Sky: day")) {
        setDusk(!dusk_);
        world().log().infof("demo: sky {}", dusk_ ? "dusk" : "day");
    }
}

void DemoController::setDusk(bool dusk) {
    dusk_ = dusk;
    RenderSettings& rs = world().system<RenderSystem>().settings();
    if (dusk) {
        // The low sun in front of the camera, its disc in view.
        rs.sky = SkyMaterial::gradient(Color{0.2f, 0.18f, 0.45f, 1}, Color{0.98f, 0.6f, 0.38f, 1},
                                       Color{0.35f, 0.25f, 0.3f, 1});
        // These fields must follow the gradient() assignment, which replaces the whole sky.
        rs.sky.exponent = 2.2f;
        rs.sky.sunDisc = true;
        rs.sky.sunSizeDegrees = 1.3f;
        rs.sky.sunColor = Color{1.0f, 0.9f, 0.7f, 1};
        // The vector points the way the light travels: negative z comes towards a camera looking
        // along +z, and y of -0.242 puts the sun about 14 degrees up.
        rs.sunDirection = Vec3(0.235f, -0.242f, -0.941f);
        rs.sunColor = Color{1.0f, 0.7f, 0.45f, 1};
        rs.ambient = Color{0.42f, 0.36f, 0.48f, 1};
    } else {
        rs.sky = SkyMaterial::gradient(Color{0.16f, 0.34f, 0.74f, 1}, Color{0.74f, 0.84f, 0.94f, 1},
                                       Color{0.45f, 0.5f, 0.45f, 1});
        rs.sky.exponent = 1.6f;
        // The sun is behind the camera by day; its disc is there all the same.
        rs.sky.sunDisc = true;
        rs.sky.sunSizeDegrees = 1.5f;
        rs.sunDirection = Vec3(-0.5f, -0.6f, 0.62f);
        rs.sunColor = Color{1.0f, 0.95f, 0.85f, 1};
        rs.ambient = Color{0.5f, 0.52f, 0.6f, 1};
    }
    // Taken after either branch has replaced the sky, so the fog matches the new horizon.
    rs.fog.color = rs.sky.horizon;
}

} // namespace qv
