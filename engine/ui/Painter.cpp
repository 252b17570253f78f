#include "engine/ui/Painter.h"

#include "engine/ui/Utf8.h"

#include <algorithm>
#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h
#include <vector>

namespace qv {

namespace {

constexpr float kPi = 3.14159265358979f;

// Code points split into lines at '\n' ("\r\n" counts as one break).
std::vector<std::vector<uint32_t>> splitLines(std::string_view text) {
    // Starts with one empty line, so the result is never empty and callers can use size() - 1. A
    // trailing '\n' adds an empty last line.
    std::vector<std::vector<uint32_t>> lines(1);
    for (uint32_t cp : decodeUtf8(text)) {
        if (cp == '\n') {
            lines.emplace_back();
        } else if (cp != '\r') {
            lines.back().push_back(cp);
        }
    }
    return lines;
}

// Adds up the same advances and kerning as the pen in text(). The two must agree, or centred and
// right-aligned lines would sit off their place.
float lineWidth(Font& font, const std::vector<uint32_t>& line, float size) {
    float w = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        w += font.glyph(line[i], size).advance;
        if (i + 1 < line.size()) w += font.kerning(line[i], line[i + 1], size);
    }
    return w;
}

// The unit directions of a rounded outline with `steps` steps a corner, the
// four corners' arcs one after another: worked out once for every step count.
const std::vector<Vec2>& cornerDirections(int steps) {
    static const std::vector<std::vector<Vec2>> table = [] {
        std::vector<std::vector<Vec2>> t(17);
        for (int n = 3; n <= 16; ++n) {
            for (int c = 0; c < 4; ++c) {
                float start = -0.5f * kPi + static_cast<float>(c) * 0.5f * kPi;
                for (int s = 0; s <= n; ++s) {
                    float a = start + 0.5f * kPi * static_cast<float>(s) / static_cast<float>(n);
                    t[static_cast<size_t>(n)].push_back(Vec2(std::cos(a), std::sin(a)));
                }
            }
        }
        return t;
    }();
    return table[static_cast<size_t>(steps)];
}

} // namespace

void Painter::rect(const Rect& r, Color color) {
    if (r.width <= 0 || r.height <= 0 || color.a <= 0) return;
    list_->addQuad(Vec2(r.x, r.y), Vec2(r.xMax(), r.yMax()), color);
}

void Painter::roundedRect(const Rect& r, float radius, Color color) {
    if (r.width <= 0 || r.height <= 0 || color.a <= 0) return;
    radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
    if (radius < 0.5f) {
        rect(r, color);
        return;
    }
    // The outline, corner arcs anticlockwise from the bottom-right corner.
    const int steps = std::clamp(static_cast<int>(radius / 2.0f), 3, 16);
    const Vec2 centers[4] = {{r.xMax() - radius, r.y + radius},
                             {r.xMax() - radius, r.yMax() - radius},
                             {r.x + radius, r.yMax() - radius},
                             {r.x + radius, r.y + radius}};
    const std::vector<Vec2>& dirs = cornerDirections(steps);
    const auto n = static_cast<uint32_t>(dirs.size());
    // A fan for the body, inset half a pixel, and a fringe that fades to
    // nothing half a pixel outside: a smooth edge without multisampling.
    // (Into lists kept from call to call: the UI is painted every frame.)
    const Vec2 mid = r.center();
    Color clear = color;
    clear.a = 0;
    static thread_local std::vector<DrawList2D::Vertex> v;
    static thread_local std::vector<uint32_t> idx;
    v.assign(2 * n + 1, DrawList2D::Vertex{mid, Vec2(0), color});
    idx.clear();
    for (uint32_t i = 0; i < n; ++i) {
        const Vec2 at = centers[i / static_cast<uint32_t>(steps + 1)] + dirs[i] * radius;
        v[1 + i].pos = at - dirs[i] * 0.5f;
        v[1 + n + i] = {at + dirs[i] * 0.5f, Vec2(0), clear};
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t j = (i + 1) % n;
        idx.insert(idx.end(), {0, 1 + i, 1 + j});
        uint32_t ai = 1 + i, aj = 1 + j, bi = 1 + n + i, bj = 1 + n + j;
        idx.insert(idx.end(), {ai, bi, bj, ai, bj, aj});
    }
    list_->add(v.data(), v.size(), idx.data(), idx.size());
}

void Painter::image(const Rect& r, const std::shared_ptr<const Image>& img, Color tint) {
    if (r.width <= 0 || r.height <= 0 || tint.a <= 0) return;
    // Image rows run top to bottom, so the bottom edge samples v = 1.
    list_->addQuad(Vec2(r.x, r.y), Vec2(r.xMax(), r.yMax()), tint, img, Vec2(0, 1), Vec2(1, 0));
}

Vec2 Painter::measureText(Font& font, std::string_view text, float size, float lineSpacing) {
    auto lines = splitLines(text);
    float w = 0;
    for (const auto& line : lines)
        w = std::max(w, lineWidth(font, line, size));
    float lh = font.lineHeight(size) * lineSpacing;
    // The first line counts from ascent to descent and each further one adds a line height. Three
    // lines with a line height of 20, ascent 15 and descent -4 give 40 + 19 = 59.
    float h = lh * static_cast<float>(lines.size() - 1) + font.ascent(size) - font.descent(size);
    return Vec2(w, h);
}

// The box only positions the text: long lines are neither wrapped nor cut off at its edges.
void Painter::text(Font& font, std::string_view text, const Rect& box, const TextStyle& style) {
    if (text.empty() || style.color.a <= 0 || style.size <= 0) return;
    const auto lines = splitLines(text);
    // Baking a glyph can empty a full atlas, which spoils quads made before it
    // in this call; lay the text out again if that happened.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int generation = font.atlasGeneration();
        // Quads collect here first, so an abandoned attempt leaves nothing in the real draw list.
        DrawList2D local;
        const float size = style.size;
        const float lh = font.lineHeight(size) * style.lineSpacing;
        const float blockH =
            lh * static_cast<float>(lines.size() - 1) + font.ascent(size) - font.descent(size);
        float top = box.yMax();
        if (style.verticalAlign == TextVerticalAlign::Middle) {
            top = box.y + box.height * 0.5f + blockH * 0.5f;
        } else if (style.verticalAlign == TextVerticalAlign::Bottom) {
            top = box.y + blockH;
        }
        // Whole-pixel baselines keep the baked bitmaps aligned with the screen rows. A box from y
        // = 0 with height 40, centred around a block of 19, has its top at 29.5; an ascent of 15
        // then gives 14.5, rounded to 15.
        float baseline = std::round(top - font.ascent(size));
        const auto atlas = std::static_pointer_cast<const Image>(font.atlas());
        for (const auto& line : lines) {
            float w = lineWidth(font, line, size);
            float pen = box.x;
            if (style.align == TextAlign::Center) pen = box.x + (box.width - w) * 0.5f;
            if (style.align == TextAlign::Right) pen = box.xMax() - w;
            pen = std::round(pen);
            for (size_t i = 0; i < line.size(); ++i) {
                Font::Glyph g = font.glyph(line[i], size);
                if (g.visible) {
                    // The quad's lower left corner takes the left u and the bottom v, since atlas
                    // rows run downwards while screen y runs up.
                    local.addQuad(Vec2(pen + g.x0, baseline + g.y0),
                                  Vec2(pen + g.x1, baseline + g.y1), style.color, atlas,
                                  Vec2(g.uv0.x, g.uv1.y), Vec2(g.uv1.x, g.uv0.y));
                }
                pen += g.advance;
                if (i + 1 < line.size()) pen += font.kerning(line[i], line[i + 1], size);
            }
            // The step is rounded too, so later baselines also stay on whole pixels.
            baseline -= std::round(lh);
        }
        // Only the first attempt is repeated. The second is drawn whatever happens, so text with
        // more glyphs than the atlas can hold does not loop for ever.
        if (font.atlasGeneration() != generation && attempt == 0) continue;
        for (const auto& c : local.commands()) {
            // A command's indices count from the start of the local vertex array, so the whole
            // array is passed along with each index range.
            list_->add(local.vertices().data(), local.vertices().size(),
                       local.indices().data() + c.firstIndex, c.indexCount, c.texture);
        }
        return;
    }
}

} // namespace qv
