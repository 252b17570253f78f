/*
 * Stores colours as four bytes a pixel and converts to and from floats in 0..1 at the accessors.
 * Pixel reads and writes check bounds and then use one offset formula, so rows must stay tightly
 * packed. The PNG functions pass the same byte array to stb, whose implementation is compiled here
 * with static linkage and decodes PNG only. They report failure through the return value and
 * `error`.
 */
#include "engine/render/Image.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace qv {

namespace {
// Clamps before scaling, so 1.7 gives 255 and -0.2 gives 0. Rounding rather than truncating lets a
// byte survive the trip through pixel() and back, and 0.5 becomes 128.
uint8_t toByte(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}
} // namespace

Image::Image(int width, int height, Color fill)
    : width_(std::max(0, width)), height_(std::max(0, height)) {
    // Widening before the multiplication keeps large sizes from overflowing int. A negative size
    // was already raised to 0 and gives an empty array.
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    const uint8_t c[4] = {toByte(fill.r), toByte(fill.g), toByte(fill.b), toByte(fill.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4)
        std::memcpy(&pixels_[i], c, 4);
}

Color Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color{0, 0, 0, 0};
    // In an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
    touch();
}

Color Image::average(int x, int y, int w, int h) const {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    // With x = -2 and w = 5 the columns run from 0 up to but not including 3; the part outside
    // does not count as transparent pixels.
    int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
    if (x1 <= x0 || y1 <= y0) return Color{0, 0, 0, 0};
    double sum[4] = {0, 0, 0, 0};
    for (int yy = y0; yy < y1; ++yy) {
        for (int xx = x0; xx < x1; ++xx) {
            const uint8_t* p = &pixels_[(static_cast<size_t>(yy) * width_ + xx) * 4];
            for (int k = 0; k < 4; ++k)
                sum[k] += p[k];
        }
    }
    // Folds the pixel count and the byte scale into one divisor: two pixels with red 255 and 0
    // give 255 / 510 = 0.5. Channels are averaged separately, so colour is not weighted by alpha.
    double n = static_cast<double>(x1 - x0) * (y1 - y0) * 255.0;
    return Color{static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
                 static_cast<float>(sum[2] / n), static_cast<float>(sum[3] / n)};
}

bool Image::writePng(const std::string& path, std::string& error) const {
    if (empty()) {
        error = fmt::format("cannot write {}: the image is empty", path);
        return false;
    }
    // The last argument is the row stride in bytes. stb reads height * stride bytes, so code that
    // uses mutablePixels() must not shorten the array.
    if (!stbi_write_png(path.c_str(), width_, height_, 4, pixels_.data(), width_ * 4)) {
        error = fmt::format("cannot write {}", path);
        return false;
    }
    return true;
}

bool Image::encodePng(std::string& out, std::string& error) const {
    if (empty()) {
        error = "the image is empty";
        return false;
    }
    std::string bytes;
    // Captures nothing, so that it converts to the plain function pointer stb expects; the target
    // string travels through `context`. The pieces are gathered in a local, which leaves `out`
    // untouched on failure.
    auto add = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(add, &bytes, width_, height_, 4, pixels_.data(), width_ * 4)) {
        error = "the PNG encoder failed";
        return false;
    }
    out = std::move(bytes);
    return true;
}

bool Image::readPng(const std::string& path, Image& out, std::string& error) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb expand any file to RGBA, which the copy below relies on; `n` only
    // receives the file's own channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        error = fmt::format("cannot read {}: {}", path, stbi_failure_reason());
        return false;
    }
    Image img(w, h);
    std::memcpy(img.pixels_.data(), data, static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    out = std::move(img);
    out.touch();
    return true;
}

} // namespace qv
