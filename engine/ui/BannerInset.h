#pragma once
// Keeps a screen-edge block (a HUD column, a menu's title) clear of the ad banners on screen.
// Put it on an object anchored to the top or the bottom edge: while a banner strip at that edge
// lies across the object's span, the object moves in past the strip, and it goes back to its own
// place when the strip goes. It only moves the object when the strips' rects change.
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Rect.h"

namespace torvan {

class BannerInset : public Component {
public:
    /// Canvas units kept clear either side of a strip (the banner's backdrop reaches past it).
    float sideMargin = 16;

    void LateUpdate() override;
    void OnDisable() override;

    /// How far the object is moved in now, in its canvas's units.
    float inset() const { return inset_; }

    /// How far a block spanning [xMin, xMax] of a canvas `canvasHeight` high, at the top edge
    /// (or the bottom), must move in to clear `strips` (in the same canvas units).
    static float InsetFor(float xMin, float xMax, float canvasHeight, bool top, const Rect* strips, int count,
                          float sideMargin);

private:
    void Apply(float inset);

    Vector2 home_{0, 0};
    float inset_ = 0;
    bool moved_ = false;
};

}  // namespace torvan
