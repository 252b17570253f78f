// The title logo as the player sees it on the title: assembled, its eight
// letter blocks stand in the upper part of the view in the word's order,
// side by side; scattered, they are gone from the view.
#include "../../player/PlayerWorld.h"

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/content/ui/TitleLogoModel.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct OnScreen {
    qv::Vec3 min, max; // pixels, y up; z depth
};

// The screen box of a piece's letter blocks.
OnScreen onScreen(PlayerWorld& w, qv::GameObject& piece) {
    qv::Camera* camera = w.main().mainCamera->getComponent<qv::Camera>();
    qv::Transform& eye = camera->transform();
    qv::CameraView view = qv::CameraView::make(eye.position(), eye.rotation(), camera->fieldOfView,
                                               camera->nearClip, camera->farClip, 540.0f / 960.0f);
    const qv::Mesh& mesh = *piece.getComponent<qv::MeshRenderer>()->mesh();
    qv::Mat4 toWorld = piece.transform().localToWorldMatrix();
    OnScreen box{qv::Vec3(1e9f), qv::Vec3(-1e9f)};
    qv::Vec3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
    for (int corner = 0; corner < 8; ++corner) {
        qv::Vec3 p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                   (corner & 4) ? hi.z : lo.z);
        qv::Vec3 s = view.worldToScreen(qv::Vec3(toWorld * qv::Vec4(p, 1)), 540, 960);
        box.min = glm::min(box.min, s);
        box.max = glm::max(box.max, s);
    }
    return box;
}

bool inView(const OnScreen& b) {
    return b.max.x > 0 && b.min.x < 540 && b.max.y > 0 && b.min.y < 960 && b.min.z > 0 &&
           b.max.z < 1;
}

} // namespace

TEST(TitleLogo, AssembledItReadsAsTheNameAtTheTopOfTheViewAndScatteredItIsGone) {
    PlayerWorld w(0);
    ASSERT_TRUE(w.runUntil([&] { return w.main().inGameFlg; }, 10.0f)) << "the title never ran";
    w.tick(150); // every piece home: at most 0.7 s of delay and 1.2 s of move
    auto& pieces = w.main().titleLogo;
    ASSERT_EQ(pieces.size(), 8u);
    float right = -1.0f;
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(std::string(1, TitleLogoModel::kWord[i]));
        EXPECT_EQ(pieces[i]->name(), std::string(1, TitleLogoModel::kWord[i]));
        OnScreen b = onScreen(w, *pieces[i]);
        EXPECT_TRUE(inView(b));
        EXPECT_GT(b.min.x, right) << "after the letter before it, without overlapping";
        right = b.max.x;
        EXPECT_GT(b.min.y, 960.0f * 0.6f) << "in the upper part, clear of the menu";
        EXPECT_GT(b.max.y - b.min.y, 30.0f) << "big enough to read";
    }

    w.main().titleMove(0);
    w.tick(70);
    for (auto& piece : pieces) {
        OnScreen b = onScreen(w, *piece);
        EXPECT_FALSE(inView(b) && b.max.y - b.min.y > 10.0f)
            << piece->name() << " still reads on the screen";
    }
}
