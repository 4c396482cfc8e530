#include "engine/ui/RaycastMask.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace torvan {
namespace {

// One axis of the sprite lookup: a point `p` along an element of length `length` to a texel
// along a texture span starting at `origin` of length `span`, with slice borders `low`/`high`.
float Texel(float p, float length, float origin, float span, bool sliced, float low, float high) {
    if (!sliced) return length > 0 ? origin + p * span / length : origin;
    if (p < low) return origin + p;
    if (p > length - high) return origin + span - (length - p);
    // An element no wider than its two borders has no middle to stretch (and nothing to divide by).
    const float middle = length - low - high;
    if (middle <= 0) return origin + low;
    return origin + low + (p - low) / middle * (span - low - high);
}

}  // namespace

void RaycastMask::Start() { _image = gameObject()->GetComponent<Image>(); }

bool RaycastMask::IsRaycastLocationValid(const Vector2& screen) const {
    if (removed_) return false;
    const Image* image = _image.Get();
    if (!image) image = gameObject()->GetComponent<Image>();  // tested before its first frame
    if (!image) return true;  // nothing to read: the hit area stays the rectangle
    const auto* rt = gameObject()->GetComponent<RectTransform>();
    const Canvas* canvas = rt ? rt->canvas() : nullptr;
    const Vector2 p = canvas ? canvas->ScreenToCanvas(screen) : screen;
    const Rect rect = UiRectOf(gameObject());
    // From the rectangle's lower-left corner.
    const float x = p.x - rect.x, y = p.y - rect.y;

    const float key[4] = {rect.width, rect.height, image->cornerRadius, image->outlineWidth};
    if (!_sprite.texture || spriteName_ != image->sprite || key[0] != spriteKey_[0] || key[1] != spriteKey_[1] ||
        key[2] != spriteKey_[2] || key[3] != spriteKey_[3]) {
        _sprite = SpriteOf(*image, Vector2(rect.width, rect.height));
        spriteName_ = image->sprite;
        for (int i = 0; i < 4; ++i) spriteKey_[i] = key[i];
    }
    if (!_sprite.texture->readable()) {
        Log::Error("Mask texture not readable, set your sprite to Texture Type 'Advanced' and check 'Read/Write "
                   "Enabled'");
        removed_ = true;
        // The mask asks too much of this image; it goes, and the image takes taps on its whole box.
        Engine::Current()->Destroy(const_cast<RaycastMask*>(this));
        return false;
    }
    const Sprite& s = _sprite;
    const Rect& t = s.textureRect;
    const int px = static_cast<int>(std::floor(Texel(x, rect.width, t.x, t.width, s.sliced, s.left, s.right)));
    const int py = static_cast<int>(std::floor(Texel(y, rect.height, t.y, t.height, s.sliced, s.bottom, s.top)));
    return s.texture->AlphaAt(px, py) > 0;
}

}  // namespace torvan
