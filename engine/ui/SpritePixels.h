#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/ui/Rect.h"

namespace torvan {

class Image;

/// A procedural sprite laid out as pixels, one per canvas unit, for code that has to know which
/// parts of a picture are see-through. Row 0 is the bottom row. Icons are drawn as paths and
/// have no pixel form: their texture is not readable.
struct SpriteTexture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;  ///< width × height, row by row; empty when not readable

    bool readable() const { return !alpha.empty(); }
    /// Clamped to the texture's edge.
    uint8_t AlphaAt(int x, int y) const;
};

/// An image's picture: its area in the texture and, for a nine-sliced sprite, the borders that
/// keep their size while the middle stretches. Lengths in texture pixels.
struct Sprite {
    std::shared_ptr<const SpriteTexture> texture;
    Rect textureRect;
    bool sliced = false;
    float left = 0, bottom = 0, right = 0, top = 0;
};

/// The sprite `image` shows in a rectangle of `size` canvas units. Rounded rectangles and frames
/// are nine-sliced (their corners keep their size as the image grows); discs and rings are
/// rasterised at the image's own size, so a disc in a wide box stays round, as it is drawn.
Sprite SpriteOf(const Image& image, Vector2 size);

}  // namespace torvan
