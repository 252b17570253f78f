// The title logo as the player sees it on every screen shape, from a 9:21
// phone to a 21:9 window: assembled, the name is whole in the picture, above
// the tagline pill and clear of the SOUND button; flying in, no letter is
// ever outside the picture.
#include "../player/PlayerWorld.h"

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Box {
    qv::Vec3 min{1e9f}, max{-1e9f}; // pixels, y up; z depth
    void add(const Box& b) {
        min = glm::min(min, b.min);
        max = glm::max(max, b.max);
    }
};

// The screen box of a piece's letter blocks, as the camera shows them now.
Box onScreen(PlayerWorld& w, qv::GameObject& piece) {
    const qv::Input& in = w.world.input();
    const float width = static_cast<float>(in.screenWidth());
    const float height = static_cast<float>(in.screenHeight());
    qv::Camera* camera = w.main().mainCamera->getComponent<qv::Camera>();
    qv::CameraView view = camera->view(width / height);
    const qv::Mesh& mesh = *piece.getComponent<qv::MeshRenderer>()->mesh();
    qv::Mat4 toWorld = piece.transform().localToWorldMatrix();
    Box box;
    qv::Vec3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
    for (int corner = 0; corner < 8; ++corner) {
        qv::Vec3 p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                   (corner & 4) ? hi.z : lo.z);
        qv::Vec3 s = view.worldToScreen(qv::Vec3(toWorld * qv::Vec4(p, 1)), width, height);
        box.min = glm::min(box.min, s);
        box.max = glm::max(box.max, s);
    }
    return box;
}

bool drawn(qv::GameObject& piece) {
    const qv::MeshRenderer* r = piece.getComponent<qv::MeshRenderer>();
    return piece.activeInHierarchy() && r && r->enabled() && r->material.baseColor.a > 0.0f;
}

qv::Rect uiRect(PlayerWorld& w, const std::string& name) {
    for (qv::UiImage* img : w.world.findObjectsOfType<qv::UiImage>())
        if (img->gameObject().name() == name)
            return w.world.system<qv::UiSystem>().screenRect(img->gameObject());
    ADD_FAILURE() << "no UI element " << name;
    return {};
}

bool overlaps(const Box& b, const qv::Rect& r) {
    return b.max.x > r.x && b.min.x < r.xMax() && b.max.y > r.y && b.min.y < r.yMax();
}

} // namespace

TEST(TitleLogoLayout, WholeAboveTheTaglineOnEveryScreenShapeAndFliesInInsideThePicture) {
    PlayerWorld w(0);
    ASSERT_TRUE(w.runUntil([&] { return w.main().inGameFlg; }, 10.0f)) << "the title never ran";
    w.tick(150);
    auto& pieces = w.main().titleLogo;
    ASSERT_EQ(pieces.size(), 8u);

    struct Screen {
        int width, height;
    };
    // 9:21, 9:20, 9:19.5, phones at 2.625 and 1, 9:16, square, 16:9, 21:9.
    const Screen screens[] = {{900, 2100}, {360, 800}, {412, 915}, {390, 844}, {1080, 2400},
                              {540, 960},  {800, 800}, {960, 540}, {2100, 900}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(fmt::format("{}x{}", s.width, s.height));
        const float width = static_cast<float>(s.width), height = static_cast<float>(s.height);
        w.world.input().setScreenSize(s.width, s.height);
        w.main().titleMove(0);
        w.tick(70); // scattered: the move takes 1.0 s

        // The fly-in: at most 0.7 s of delay and 1.2 s of move.
        w.main().titleMove(1);
        float worst = 1e9f; // the nearest any drawn letter came to an edge, pixels
        for (int frame = 0; frame < 120; ++frame) {
            w.tick();
            for (auto& piece : pieces) {
                if (!piece->activeInHierarchy()) continue;
                Box b = onScreen(w, *piece);
                ASSERT_GT(b.min.z, 0.0f)
                    << piece->name() << " behind the near plane, frame " << frame;
                worst = std::min({worst, b.min.x, b.min.y, width - b.max.x, height - b.max.y});
            }
        }
        EXPECT_GE(worst, 0.0f) << "a letter left the picture while it flew in";

        // Assembled: whole, in the word's order, readable, above the tagline
        // pill and clear of the SOUND button (and its lip).
        Box logo;
        float right = -1.0f;
        for (auto& piece : pieces) {
            ASSERT_TRUE(drawn(*piece)) << piece->name();
            Box b = onScreen(w, *piece);
            EXPECT_GT(b.min.x, right) << piece->name() << " after the letter before it";
            right = b.max.x;
            logo.add(b);
        }
        EXPECT_GE(logo.min.x, 0.0f);
        EXPECT_LE(logo.max.x, width);
        EXPECT_LE(logo.max.y, height);
        const qv::Rect pill = uiRect(w, "Tagline Panel");
        EXPECT_GT(logo.min.y, pill.yMax()) << "on or under the tagline pill";
        EXPECT_FALSE(overlaps(logo, uiRect(w, "Sound Button")));
        EXPECT_FALSE(overlaps(logo, uiRect(w, "Sound Button Lip")));
        EXPECT_GE(logo.max.y - logo.min.y, 30.0f) << "too small to read";
        EXPECT_GE(logo.max.x - logo.min.x, 0.25f * width) << "too small to read";
    }
}
