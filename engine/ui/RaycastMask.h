#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/SpritePixels.h"

namespace torvan {

class Image;

/// Lets taps through the see-through parts of the Image on the same object, so a round button
/// only takes taps on its disc and the corners of its box reach what lies behind.
class RaycastMask : public Component, public IRaycastFilter {
public:
    void Start() override;
    bool IsRaycastLocationValid(const Vector2& screen) const override;

private:
    Ref<Image> _image;
    // The sprite at the last test, kept while the image keeps its look and size.
    mutable Sprite _sprite;
    mutable std::string spriteName_;
    mutable float spriteKey_[4] = {-1, -1, -1, -1};
    mutable bool removed_ = false;
};

}  // namespace torvan
