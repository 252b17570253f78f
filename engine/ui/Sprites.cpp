/*
 * Computes small images pixel by pixel. The white shapes share one path: each public function
 * reduces its size to a formula giving opacity at a point, and coverage() samples that formula at
 * every pixel centre and stores it as alpha. The gradient writes whole colours row by row instead.
 * No state is kept between calls, so each call returns a new image.
 */
#include "engine/ui/Sprites.h"

#include <algorithm>
#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h

namespace qv {

namespace {

// Fills every pixel with white at the coverage `f(px, py)` gives for the
// pixel centre.
template <class F> std::shared_ptr<Image> coverage(int w, int h, F f) {
    // Sizes below 1 become 1, so the loops follow the image's own size, not w and h. Only alpha is
    // written later; the white set here stays.
    auto img = std::make_shared<Image>(std::max(1, w), std::max(1, h), Color{1, 1, 1, 0});
    auto& px = img->mutablePixels();
    for (int y = 0; y < img->height(); ++y) {
        for (int x = 0; x < img->width(); ++x) {
            float a = std::clamp(f(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f),
                                 0.0f, 1.0f);
            px[(static_cast<size_t>(y) * img->width() + x) * 4 + 3] =
                static_cast<uint8_t>(std::lround(a * 255.0f));
        }
    }
    return img;
}

} // namespace

std::shared_ptr<Image> Sprites::circle(int diameter) {
    float r = static_cast<float>(diameter) * 0.5f;
    // The half pixel centres the soft rim on the edge: for diameter 10, distance 4.5 gives 1, 5
    // gives 0.5 and 5.5 gives 0.
    return coverage(diameter, diameter,
                    [r](float x, float y) { return r - std::hypot(x - r, y - r) + 0.5f; });
}

std::shared_ptr<Image> Sprites::ring(int diameter, float thickness) {
    float r = static_cast<float>(diameter) * 0.5f;
    float inner = std::max(0.0f, r - thickness);
    return coverage(diameter, diameter, [r, inner](float x, float y) {
        float d = std::hypot(x - r, y - r);
        // The smaller of the outer and inner edge coverage wins, so a pixel must lie inside one
        // and outside the other.
        return std::min(r - d + 0.5f, d - inner + 0.5f);
    });
}

std::shared_ptr<Image> Sprites::glow(int diameter) {
    float r = static_cast<float>(diameter) * 0.5f;
    return coverage(diameter, diameter, [r](float x, float y) {
        // Squaring makes the falloff steeper: halfway to the rim alpha is 0.25, not 0.5.
        float t = 1.0f - std::hypot(x - r, y - r) / r;
        return t <= 0.0f ? 0.0f : t * t;
    });
}

std::shared_ptr<Image> Sprites::roundedRect(int width, int height, float radius) {
    float w = static_cast<float>(width), h = static_cast<float>(height);
    radius = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
    return coverage(width, height, [w, h, radius](float x, float y) {
        // Distance outside the rectangle shrunk by the radius, minus the radius.
        float qx = std::max(std::fabs(x - w * 0.5f) - (w * 0.5f - radius), 0.0f);
        float qy = std::max(std::fabs(y - h * 0.5f) - (h * 0.5f - radius), 0.0f);
        // For 40x20 with radius 5, the corner pixel (39.5, 19.5) has qx = qy = 4.5, so 5 - 6.36 +
        // 0.5 is negative and it stays clear.
        return radius - std::hypot(qx, qy) + 0.5f;
    });
}

std::shared_ptr<Image> Sprites::verticalGradient(int width, int height, Color top, Color bottom) {
    auto img = std::make_shared<Image>(std::max(1, width), std::max(1, height));
    for (int y = 0; y < img->height(); ++y) {
        // Dividing by height - 1 lets the last row reach `bottom` exactly; a single row would
        // divide by zero, so it takes `top`.
        float t = img->height() > 1 ? static_cast<float>(y) / static_cast<float>(img->height() - 1)
                                    : 0.0f;
        Color c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
        for (int x = 0; x < img->width(); ++x)
            img->setPixel(x, y, c);
    }
    return img;
}

std::shared_ptr<Image> Sprites::streak(int length, int thickness) {
    float l = static_cast<float>(std::max(1, length)),
          t = static_cast<float>(std::max(1, thickness));
    return coverage(length, thickness, [l, t](float x, float y) {
        float along = x / l;                    // 0 at the thick end
        float half = 0.5f * t * (1.0f - along); // tapering half width
        float across = half - std::fabs(y - t * 0.5f) + 0.5f;
        // Capping before the fade keeps the thick middle from staying opaque: halfway along, alpha
        // is at most 0.5.
        return std::min(across, 1.0f) * (1.0f - along);
    });
}

} // namespace qv
