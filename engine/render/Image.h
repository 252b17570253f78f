#pragma once
// An RGBA image in memory, 8 bits per channel, rows stored top to bottom.
// Used for screen captures, generated sprites and the font atlas; the
// renderer uploads an image as a texture and again after it changed.
#include "engine/math/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class Image {
public:
    Image() = default;
    Image(int width, int height, Color fill = Color{0, 0, 0, 0});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    // Row-major RGBA bytes, top row first.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& mutablePixels() {
        touch();
        return pixels_;
    }

    // Pixel access with (0, 0) at the top left; out-of-range reads give
    // transparent black and writes are ignored.
    Color pixel(int x, int y) const;
    void setPixel(int x, int y, Color c);
    // Average colour of a rectangle (clipped to the image), top-left origin.
    Color average(int x, int y, int w, int h) const;

    // PNG files, through stb. Both return false with a reason in `error`.
    bool writePng(const std::string& path, std::string& error) const;
    // The PNG file's bytes, for a caller that writes them itself.
    bool encodePng(std::string& out, std::string& error) const;
    static bool readPng(const std::string& path, Image& out, std::string& error);

    // Bumped by every change; the renderer re-uploads when it moves.
    uint64_t revision() const { return revision_; }
    void touch() { ++revision_; }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t revision_ = 1;
};

} // namespace qv
