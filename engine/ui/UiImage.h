#pragma once
// A coloured rectangle on the UI: plain, with rounded corners, or showing a
// sprite tinted by the colour. A button on the same object tints it further
// for its pressed and disabled looks.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/Image.h"

#include <memory>

namespace qv {

class UiImage : public Component {
public:
    Color color{1, 1, 1, 1};
    std::shared_ptr<const Image> sprite; // none: a solid rectangle
    float cornerRadius = 0.0f;           // reference units; for solid rectangles
    // Catches presses so that buttons underneath do not get them (a dialog's
    // dimmed backdrop).
    bool blocksInput = false;
};

} // namespace qv
