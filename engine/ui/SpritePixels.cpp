/*
 * Turns an image's procedural shape into a small alpha mask, with the borders needed to stretch
 * it. SpriteOf picks the shape from the sprite name, describes it as an inside test on pixel
 * positions and has Rasterise sample that test into a texture that is 255 or 0 per pixel. Rounded
 * corners and frames become the smallest nine-slice that holds their borders, while discs and
 * rings are sampled at full size. Each call builds a new texture, nothing is cached.
 */
#include "engine/ui/SpritePixels.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Image.h"
#include "engine/ui/SpriteShape.h"

namespace torvan {
namespace {

// Calls `inside(x, y)` once per pixel, with y counted up from row 0. Both sizes must be at least
// 1, since an empty alpha array reads as not readable.
template <class Inside>
std::shared_ptr<const SpriteTexture> Rasterise(int width, int height, Inside inside) {
    auto t = std::make_shared<SpriteTexture>();
    t->width = width;
    t->height = height;
    t->alpha.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Sampled at pixel centres: an edge pixel counts as drawn when most of it is.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            t->alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) ? 255 : 0;
    return t;
}

Sprite Simple(std::shared_ptr<const SpriteTexture> texture) {
    Sprite s;
    // Read the size before the pointer is moved into the sprite; after the move `texture` is null.
    s.textureRect = Rect(0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height));
    s.texture = std::move(texture);
    return s;
}

Sprite Sliced(std::shared_ptr<const SpriteTexture> texture, float border) {
    Sprite s = Simple(std::move(texture));
    s.sliced = true;
    s.left = s.bottom = s.right = s.top = border;
    return s;
}

}  // namespace

uint8_t SpriteTexture::AlphaAt(int x, int y) const {
    // Comes before the clamps, which need a width and height of at least 1 to have a valid range.
    if (!readable()) return 0;
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

Sprite SpriteOf(const Image& image, Vector2 size) {
    const float w = std::max(size.x, 0.0f), h = std::max(size.y, 0.0f);
    // The largest radius or outline that fits: beyond half the shorter side, opposite borders
    // would overlap.
    const float half = std::min(w, h) * 0.5f;
    switch (const SpriteShape shape = SpriteShapeOf(image.sprite)) {
        // One opaque pixel is enough, as a plain rectangle looks the same at any stretch.
        case SpriteShape::Rect: return Simple(Rasterise(1, 1, [](float, float) { return true; }));
        case SpriteShape::Rounded:
        case SpriteShape::Frame: {
            // A square of two borders and one stretchable middle pixel.
            const float border = std::clamp(shape == SpriteShape::Rounded ? image.cornerRadius : image.outlineWidth,
                                            0.0f, half);
            // Rounded up so a fractional border fits in whole pixels: 2.5 gives n = 3 and a 7 by 7
            // texture. A border of 0 leaves just the middle pixel.
            const int n = static_cast<int>(std::ceil(border));
            const float side = static_cast<float>(2 * n + 1);
            if (shape == SpriteShape::Frame)
                return Sliced(Rasterise(2 * n + 1, 2 * n + 1,
                                        [=](float x, float y) {
                                            // Distance to the nearest edge. With an outline of 3
                                            // the side is 7 and only the middle pixel, at 3.5,
                                            // stays see-through.
                                            return std::min({x, y, side - x, side - y}) < border;
                                        }),
                              static_cast<float>(n));
            return Sliced(Rasterise(2 * n + 1, 2 * n + 1,
                                    [=](float x, float y) {
                                        // Inside when the nearest point of the inner box is within the radius.
                                        const float cx = std::clamp(x, border, side - border);
                                        // With a radius of 8 the side is 17. The corner pixel at
                                        // (0.5, 0.5) clamps to (8, 8), and its squared distance
                                        // 112.5 exceeds 64, so it is cut off.
                                        const float cy = std::clamp(y, border, side - border);
                                        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= border * border;
                                    }),
                          static_cast<float>(n));
        }
        case SpriteShape::Circle:
        case SpriteShape::Ring: {
            const int tw = std::max(1, static_cast<int>(std::ceil(w)));
            const int th = std::max(1, static_cast<int>(std::ceil(h)));
            // Canvas units per pixel. A width of 100.5 takes 101 pixels, so the scale keeps the
            // circle centred on the real size and not the rounded one.
            const float sx = w / static_cast<float>(tw), sy = h / static_cast<float>(th);
            // Radius of the hole; -1 marks a disc, which has none. An outline as wide as the
            // radius gives 0, which fills the ring.
            const float inner = shape == SpriteShape::Ring ? half - std::clamp(image.outlineWidth, 0.0f, half) : -1;
            return Simple(Rasterise(tw, th, [=](float x, float y) {
                const float dx = x * sx - w * 0.5f, dy = y * sy - h * 0.5f;
                const float d2 = dx * dx + dy * dy;
                return d2 <= half * half && (inner < 0 || d2 >= inner * inner);
            }));
        }
        default: {
            // Icons end here. The alpha array stays empty, which is what makes readable() false,
            // while the 1 by 1 size still gives a valid textureRect.
            auto unreadable = std::make_shared<SpriteTexture>();
            unreadable->width = unreadable->height = 1;
            return Simple(std::move(unreadable));
        }
    }
}

}  // namespace torvan
