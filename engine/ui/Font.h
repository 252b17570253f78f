#pragma once
// A TrueType font, rasterised on demand into one shared atlas image. Glyphs
// are baked per pixel size the first time they are drawn at that size; a code
// point the font lacks draws as the font's "missing" glyph.
#include "engine/math/Math.h"
#include "engine/render/Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

class Font {
public:
    struct Glyph {
        // Quad relative to the pen on the baseline, pixels, y up.
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        Vec2 uv0{0, 0}, uv1{0, 0}; // atlas corners: uv0 top left, uv1 bottom right
        float advance = 0;
        bool visible = false; // false for spaces and the like
        bool missing = false; // the font has no glyph for the code point
    };

    // The font file the engine uses when nobody names one: DejaVu Sans from
    // Debian's fonts-dejavu-core, else the first usable TrueType font in the
    // usual font folders. Empty when there is none.
    static std::string findDefaultFontFile();
    static std::shared_ptr<Font> load(const std::string& path, std::string& error);
    static std::shared_ptr<Font> loadDefault(std::string& error);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& path() const { return path_; }

    // Metrics at a pixel size (the em size, like a UI font size).
    float ascent(float size) const;
    float descent(float size) const; // negative: below the baseline
    float lineHeight(float size) const;
    float kerning(uint32_t left, uint32_t right, float size) const;
    bool hasGlyph(uint32_t codepoint) const;

    // The glyph at a size (rounded to whole pixels, 1..256), baked on first use.
    Glyph glyph(uint32_t codepoint, float size);
    const std::shared_ptr<Image>& atlas() const { return atlas_; }
    // Bumped when the atlas was emptied to make room (quads made earlier are stale).
    int atlasGeneration() const { return generation_; }

private:
    Font() = default;
    struct Impl;
    bool pack(int w, int h, int& x, int& y);
    void resetAtlas();

    std::string path_;
    std::vector<unsigned char> data_;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<Image> atlas_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    mutable std::unordered_map<uint64_t, int> kerns_; // the font units between two letters
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    int generation_ = 0;
};

} // namespace qv
