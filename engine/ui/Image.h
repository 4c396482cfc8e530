#pragma once
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

namespace torvan {

/// How a partly filled image shows its fill amount.
enum class FillMethod {
    Horizontal,  ///< origin 0 fills from the left, 1 from the right
    Vertical,    ///< origin 0 fills from the bottom, 1 from the top
    Radial360,   ///< a sweep around the centre starting at origin 0 bottom, 1 right, 2 top, 3 left
};

/// A coloured UI rectangle, shape or icon (see SpriteShape for the `sprite` names). Panels are
/// objects with an Image; gauges are Images whose fill amount shows a fraction.
class Image : public Graphic {
public:
    std::string sprite;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;  ///< radial fills only
    float cornerRadius = 16;    ///< canvas units, for "rounded"
    float outlineWidth = 4;     ///< canvas units, for "ring" and "frame"

    /// 0..1; 1 (the default) shows the whole image.
    float fillAmount() const { return fillAmount_; }
    /// Clamped to 0..1; NaN reads as empty.
    void SetFillAmount(float amount);
    /// The part of `full` a horizontal or vertical fill shows; a radial fill returns `full`
    /// (the drawer sweeps it).
    Rect FilledRect(const Rect& full) const;

private:
    float fillAmount_ = 1;
};

}  // namespace torvan
