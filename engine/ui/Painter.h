#pragma once
// Immediate 2D drawing into a DrawList2D: rectangles (plain or rounded, with
// a one-pixel soft edge), images and text. Coordinates are screen pixels,
// origin bottom left, y up.
#include "engine/render/DrawList2D.h"
#include "engine/ui/Font.h"
#include "engine/ui/Rect.h"
#include "engine/ui/TextStyle.h"

#include <memory>
#include <string_view>

namespace qv {

class Painter {
public:
    explicit Painter(DrawList2D& list) : list_(&list) {}

    void rect(const Rect& r, Color color);
    // Corners rounded with `radius` pixels (clamped to half the shorter side).
    void roundedRect(const Rect& r, float radius, Color color);
    // The whole image stretched over `r`, multiplied by `tint`.
    void image(const Rect& r, const std::shared_ptr<const Image>& image, Color tint = {1, 1, 1, 1});
    // Text laid out in `box`: "\n" starts a new line; each line is aligned on
    // its own, the block as a whole vertically.
    void text(Font& font, std::string_view text, const Rect& box, const TextStyle& style);

    // Width of the widest line and height of the block, in pixels.
    static Vec2 measureText(Font& font, std::string_view text, float size,
                            float lineSpacing = 1.0f);

    DrawList2D& list() { return *list_; }

private:
    DrawList2D* list_;
};

} // namespace qv
