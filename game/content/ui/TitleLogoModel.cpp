#include "game/content/ui/TitleLogoModel.h"

#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kColumns = 5, kRows = 7;
constexpr int kPitch = kColumns + 1; // a letter and the gap after it, in cells

struct Glyph {
    char letter;
    const char* rows[kRows];
};

// clang-format off
const Glyph kGlyphs[] = {
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'V', {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
};
// clang-format on

const char* const kEmpty[kRows] = {".....", ".....", ".....", ".....", ".....", ".....", "....."};

// Cream faces on a sunset-orange body set back behind them, the colours of
// the title's buttons. The logo carries its own light, a lamp above and to
// the left of the camera baked into the blocks' sides, so it reads the same
// in any sun and never falls into shadow.
const qv::Color kFace{1.0f, 0.95f, 0.84f, 1.0f};
const qv::Color kBody{0.95f, 0.45f, 0.15f, 1.0f};
const qv::Vec3 kToLamp = glm::normalize(qv::Vec3(-0.4f, 0.7f, -1.0f));

// One block in `colour`, each side as bright as the lamp makes it.
qv::Mesh block(qv::Color colour) {
    qv::Mesh cube = qv::Mesh::box();
    std::vector<qv::Color> shaded;
    for (const qv::Vec3& n : cube.normals()) {
        const float light = 0.62f + 0.38f * std::max(0.0f, glm::dot(n, kToLamp));
        shaded.push_back(qv::Color{colour.r * light, colour.g * light, colour.b * light, 1.0f});
    }
    cube.setColors(std::move(shaded));
    return cube;
}

qv::Mat4 cellAt(qv::Vec3 centre, qv::Vec3 size) {
    qv::Mat4 t(1.0f);
    t[0] *= size.x;
    t[1] *= size.y;
    t[2] *= size.z;
    t[3] = qv::Vec4(centre, 1.0f);
    return t;
}

// The letter's blocks, its lower left corner at `origin`.
qv::Mesh letterMesh(const char* const* rows, qv::Vec3 origin) {
    const float c = TitleLogoModel::kCell;
    static const qv::Mesh face = block(kFace), body = block(kBody);
    qv::Mesh m;
    for (int r = 0; r < kRows; ++r)
        for (int col = 0; col < kColumns; ++col) {
            if (rows[r][col] != '#') continue;
            qv::Vec3 at = origin + qv::Vec3((static_cast<float>(col) + 0.5f) * c,
                                            (static_cast<float>(kRows - 1 - r) + 0.5f) * c, 0);
            m.append(face, cellAt(at, qv::Vec3(c * 0.96f, c * 0.96f, c * 0.8f)));
            // The body, a little down and to the right, reads as depth from the front.
            m.append(body, cellAt(at + qv::Vec3(0.22f * c, -0.22f * c, 0.7f * c),
                                  qv::Vec3(c, c, c * 1.2f)));
        }
    return m;
}

} // namespace

const char* const* TitleLogoModel::glyph(char letter) {
    for (const Glyph& g : kGlyphs)
        if (g.letter == letter) return g.rows;
    return kEmpty;
}

std::vector<qv::Ref<qv::GameObject>> TitleLogoModel::build(qv::GameObject& logo) {
    const int n = static_cast<int>(std::strlen(kWord));
    const float width = static_cast<float>(n * kPitch - 1) * kCell;
    const float height = static_cast<float>(kRows) * kCell;
    qv::Material material;
    material.unlit = true;        // its own light, baked into the blocks
    material.overTheScene = true; // part of the picture: nothing walks in front of it
    std::vector<qv::Ref<qv::GameObject>> pieces;
    for (int i = 0; i < n; ++i) {
        qv::GameObject& piece = logo.createChild(std::string(1, kWord[i]));
        qv::Vec3 origin(-width * 0.5f + static_cast<float>(i * kPitch) * kCell, -height * 0.5f, 0);
        auto mesh = std::make_shared<const qv::Mesh>(letterMesh(glyph(kWord[i]), origin));
        piece.addComponent<qv::MeshRenderer>(mesh, material);
        pieces.emplace_back(&piece);
    }
    return pieces;
}
