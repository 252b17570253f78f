#pragma once
// Lays the title logo out from the screen's shape. The logo hangs before the
// camera, a child of it; every frame this sets the logo's place and size so
// that the assembled name fills the band between the top bar (the SOUND
// button) and the tagline pill, or, on a wide screen, the room beside the top
// bar: whole and clear of both from a 9:21 phone to a 21:9 window.
//
// It also keeps the logo a picture rather than a part of the world: the
// letters are drawn over the scene (the title's runner never walks in front
// of them) in their own light, and they come out of the haze as they fly in,
// so that letters resting far off while another menu is up do not hang over
// the scene as specks.
//
// Nothing here changes the game's state: the letters' moves and the random
// draws behind them are the game controller's; only where the picture shows
// them is decided here.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace qv {
class Camera;
}

class TitleLogoLayout : public qv::Component {
public:
    // The title view's layout this keeps clear of, in reference units of the
    // 540 x 960 UI canvas (whose scale shrinks to fit the screen).
    static constexpr float kReferenceWidth = 540.0f, kReferenceHeight = 960.0f;
    static constexpr float kTopBarBottom = 104.0f; // under the SOUND button and its lip
    static constexpr float kTopBarSide = 200.0f;   // from either edge: the SOUND button's width
    static constexpr float kTopMargin = 14.0f;
    static constexpr float kTaglineTop = 262.0f; // the tagline pill's top, less a gap
    static constexpr float kSideMargin = 40.0f;
    static constexpr float kMaxHeight = 100.0f; // the name's height at most
    // The logo's distance before the camera (its letters' faces).
    static constexpr float kDistance = 2.0f;
    // Letters farther than this are not drawn; they are whole from kSolidWithin on.
    static constexpr float kHazeFrom = 50.0f, kSolidWithin = 30.0f;
    // Scattered letters wait inside this share of the picture.
    static constexpr float kScatterShare = 0.8f;

    struct Fit {
        qv::Vec3 position{0, 0, kDistance}; // of the logo, in the camera's frame
        float scale = 1.0f;
        // The picture's half extent at unit distance: (tan of half the
        // horizontal angle, tan of half the vertical one).
        qv::Vec2 halfView{1, 1};
    };
    // Where the logo goes on a screen of width x height pixels seen through
    // a lens of this vertical angle (degrees), for a logo whose assembled
    // letters span `lo`..`hi` in its own frame.
    static Fit fit(float width, float height, float verticalFov, qv::Vec3 lo, qv::Vec3 hi);

    // A scattered letter's spot, drawn by the game controller within
    // +-spread.x, +-spread.y of the logo's axis: drawn in toward the middle as
    // far as the screen's shape needs for the letter to wait, and fly in,
    // inside the picture. Places the logo first.
    qv::Vec3 inPicture(qv::Vec3 drawn, qv::Vec2 spread);

    void lateUpdate() override;

private:
    Fit place();
    qv::Camera* lens();
    bool measured_ = false;
    qv::Vec3 lo_{0}, hi_{0};
};
