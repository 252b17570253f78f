#pragma once
// The title logo in the world: the game's name as eight chunky letter
// blocks, Q U O R V A N E, one per piece of the game controller's logo.
// Every piece stands at the logo's origin and carries its letter at the
// letter's place in the word, so that pieces brought home to (0, 0, 0) with
// no turn read as the name, and scattered pieces take their letters with
// them. The word faces -Z (the camera the logo hangs in front of) and is
// centred on the origin.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <vector>

class TitleLogoModel {
public:
    static constexpr const char* kWord = "QUORVANE";
    static constexpr float kCell = 0.0225f; // edge of one block, world units

    // Builds the eight pieces under `logo`, in the word's order.
    static std::vector<qv::Ref<qv::GameObject>> build(qv::GameObject& logo);
    // Which cells of the 5 x 7 letter are filled, rows from the top; empty
    // rows for a letter the logo has no glyph for.
    static const char* const* glyph(char letter);
};
