/*
 * Loads a TrueType font and draws its glyphs on demand, using stb_truetype, into one square atlas
 * image. glyph() looks in its cache first; on a miss it measures the glyph, asks pack() for room,
 * copies the coverage into the atlas and stores the metrics with the texture coordinates. When
 * there is no room, resetAtlas() empties both cache and atlas and raises generation_, so glyphs
 * handed out earlier no longer match the pixels.
 */
#include "engine/ui/Font.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace qv {

namespace {
constexpr int kAtlasSize = 1024;
// Pixels kept free around each glyph, so that smoothed sampling at its edge does not pick up a
// neighbour.
constexpr int kPadding = 1;

// Glyphs are drawn at whole pixel sizes so that near sizes share cache entries: 12.4 becomes 12,
// 12.5 becomes 13, and 300 is held to 256.
int pixelSize(float size) {
    return std::clamp(static_cast<int>(std::lround(size)), 1, 256);
}
} // namespace

// The metrics are in unscaled font units; scale() turns them into pixels for an em of `size`
// pixels. `info` points into the font's data_ bytes, which must therefore stay in place as long as
// this is used.
struct Font::Impl {
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    float scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&info, size); }
};

std::string Font::findDefaultFontFile() {
    namespace fs = std::filesystem;
    const char* known = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Passing an error code keeps the filesystem calls from throwing on unreadable folders.
    std::error_code ec;
    if (fs::is_regular_file(known, ec)) return known;

    // The folders fontconfig searches by default.
    std::vector<fs::path> roots = {"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        roots.emplace_back(fs::path(xdg) / "fonts");
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        roots.emplace_back(fs::path(home) / ".local/share/fonts");
        roots.emplace_back(fs::path(home) / ".fonts");
    }
    std::vector<std::string> found;
    for (const fs::path& root : roots) {
        if (!fs::is_directory(root, ec)) continue;
        for (fs::recursive_directory_iterator
                 it(root, fs::directory_options::skip_permission_denied, ec),
             end;
             it != end; it.increment(ec)) {
            if (ec) break;
            if (!it->is_regular_file(ec)) continue;
            std::string ext = it->path().extension().string();
            // The cast to unsigned char matters: tolower() is undefined for negative values, which
            // a plain char can hold in non-ASCII names.
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (ext != ".ttf") continue;
            if (it->path().filename() == "DejaVuSans.ttf") return it->path().string();
            found.push_back(it->path().string());
        }
    }
    if (found.empty()) return {};
    // Prefer a plain sans face over bold, italic or symbol fonts.
    std::sort(found.begin(), found.end());
    for (const std::string& f : found) {
        std::string name = fs::path(f).filename().string();
        // The hyphen test passes over style variants such as DejaVuSans-Bold.ttf.
        if (name.find("Sans") != std::string::npos && name.find('-') == std::string::npos) return f;
    }
    return found.front();
}

std::shared_ptr<Font> Font::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("cannot open font file {}", path);
        return nullptr;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    std::shared_ptr<Font> font(new Font());
    font->path_ = path;
    // Moved in before stbtt_InitFont, which keeps a pointer to these bytes instead of copying
    // them.
    font->data_ = std::move(data);
    font->impl_ = std::make_unique<Impl>();
    int offset = stbtt_GetFontOffsetForIndex(font->data_.data(), 0);
    if (font->data_.size() < 12 || offset < 0 ||
        !stbtt_InitFont(&font->impl_->info, font->data_.data(), offset)) {
        error = fmt::format("{} is not a TrueType font", path);
        return nullptr;
    }
    stbtt_GetFontVMetrics(&font->impl_->info, &font->impl_->ascent, &font->impl_->descent,
                          &font->impl_->lineGap);
    // White with zero alpha: glyphs are later written into the alpha channel alone.
    font->atlas_ = std::make_shared<Image>(kAtlasSize, kAtlasSize, Color{1, 1, 1, 0});
    return font;
}

std::shared_ptr<Font> Font::loadDefault(std::string& error) {
    std::string path = findDefaultFontFile();
    if (path.empty()) {
        error = "no TrueType font found (install fonts-dejavu-core)";
        return nullptr;
    }
    return load(path, error);
}

// Defined here because destroying impl_ needs the complete Impl type.
Font::~Font() = default;

float Font::ascent(float size) const {
    return impl_->ascent * impl_->scale(size);
}
float Font::descent(float size) const {
    return impl_->descent * impl_->scale(size);
}
// Descent is negative below the baseline, so subtracting it adds height. With ascent 1900, descent
// -500, no gap and 2048 units to the em, size 16 gives 2400 * 16 / 2048 = 18.75.
float Font::lineHeight(float size) const {
    return (impl_->ascent - impl_->descent + impl_->lineGap) * impl_->scale(size);
}

float Font::kerning(uint32_t left, uint32_t right, float size) const {
    // Looked up once a pair: text is laid out every frame, and the font's
    // tables are searched for both letters and then the pair.
    const uint64_t key = (static_cast<uint64_t>(left) << 32) | right;
    // The cached value is in font units, so one entry serves every size.
    auto it = kerns_.find(key);
    if (it == kerns_.end())
        it = kerns_
                 .emplace(key, stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left),
                                                             static_cast<int>(right)))
                 .first;
    // Scaled by the rounded size, as glyph() does, so kerning agrees with the advances.
    return static_cast<float>(it->second) * impl_->scale(static_cast<float>(pixelSize(size)));
}

// Index 0 is the font's own "missing" glyph.
bool Font::hasGlyph(uint32_t codepoint) const {
    return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint)) != 0;
}

// Kerning values stay, since they do not depend on the atlas.
void Font::resetAtlas() {
    glyphs_.clear();
    shelfX_ = shelfY_ = kPadding;
    shelfH_ = 0;
    auto& px = atlas_->mutablePixels();
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = px[i + 1] = px[i + 2] = 255;
        px[i + 3] = 0;
    }
    ++generation_;
}

// Shelf packing: left to right along a row, a new row when it is full.
bool Font::pack(int w, int h, int& x, int& y) {
    // A glyph wider or higher than 1022 pixels can never fit, even in an empty atlas.
    if (w + 2 * kPadding > kAtlasSize || h + 2 * kPadding > kAtlasSize) return false;
    // With shelfX_ at 1000, a glyph 30 wide would need 1031, so a row begins: from shelfY_ 1 and a
    // tallest glyph of 20, the next starts at 1 + 20 + 1 = 22.
    if (shelfX_ + w + kPadding > kAtlasSize) {
        shelfX_ = kPadding;
        shelfY_ += shelfH_ + kPadding;
        shelfH_ = 0;
    }
    if (shelfY_ + h + kPadding > kAtlasSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + kPadding;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

Font::Glyph Font::glyph(uint32_t codepoint, float size) {
    const int px = pixelSize(size);
    // Pixel size in the upper half, codepoint in the lower, so the same letter at two sizes takes
    // two entries.
    const uint64_t key = (static_cast<uint64_t>(px) << 32) | codepoint;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    const stbtt_fontinfo* info = &impl_->info;
    int index = stbtt_FindGlyphIndex(info, static_cast<int>(codepoint));
    Glyph g;
    // A missing character is still drawn, with the font's glyph 0.
    g.missing = index == 0;
    const float scale = impl_->scale(static_cast<float>(px));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info, index, &advance, &bearing);
    g.advance = advance * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(info, index, scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    // A space has no outline: it takes no atlas room but is cached with its advance.
    if (w > 0 && h > 0 && !stbtt_IsGlyphEmpty(info, index)) {
        int ax = 0, ay = 0;
        if (!pack(w, h, ax, ay)) {
            // Full: start the atlas afresh (text drawn this frame before the
            // reset shows wrong letters for one frame at most).
            resetAtlas();
            // Still no room in an empty atlas means the glyph is too large. Caching it without a
            // picture keeps the next request from clearing the atlas again.
            if (!pack(w, h, ax, ay)) return glyphs_[key] = g;
        }
        std::vector<unsigned char> bitmap(static_cast<size_t>(w) * h);
        stbtt_MakeGlyphBitmap(info, bitmap.data(), w, h, w, scale, scale, index);
        auto& pixels = atlas_->mutablePixels();
        for (int yy = 0; yy < h; ++yy) {
            for (int xx = 0; xx < w; ++xx) {
                // Four bytes a pixel, alpha last: the corner of a glyph packed at (1, 1) is at
                // (1024 + 1) * 4 = 4100, its alpha at 4103.
                size_t at = (static_cast<size_t>(ay + yy) * kAtlasSize + (ax + xx)) * 4;
                pixels[at + 3] = bitmap[static_cast<size_t>(yy) * w + xx];
            }
        }
        // stb's box has y growing downward from the baseline; ours grows up.
        g.x0 = static_cast<float>(x0);
        g.x1 = static_cast<float>(x1);
        // Negating swaps the two ends: a stb box from -12 to 3 becomes y0 = -3 and y1 = 12.
        g.y0 = static_cast<float>(-y1);
        g.y1 = static_cast<float>(-y0);
        const float inv = 1.0f / kAtlasSize;
        // Atlas rows run downward, so uv0 is the top left corner and its y belongs with g.y1, not
        // g.y0.
        g.uv0 = Vec2(ax * inv, ay * inv);
        g.uv1 = Vec2((ax + w) * inv, (ay + h) * inv);
        g.visible = true;
    }
    return glyphs_[key] = g;
}

} // namespace qv
