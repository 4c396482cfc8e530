/*
 * Keeps an image's fill amount within 0..1 and cuts a rectangle down to the share a straight fill
 * shows.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace torvan {

void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount); }

// For x 10, width 200 and a fill of 0.25, origin 0 spans 10 to 60 and origin 1 spans 160 to 210.
Rect Image::FilledRect(const Rect& full) const {
    switch (fillMethod) {
        case FillMethod::Horizontal: {
            const float w = full.width * fillAmount_;
            return fillOrigin == 1 ? Rect(full.xMax() - w, full.y, w, full.height)
                                   : Rect(full.x, full.y, w, full.height);
        }
        case FillMethod::Vertical: {
            const float h = full.height * fillAmount_;
            return fillOrigin == 1 ? Rect(full.x, full.yMax() - h, full.width, h)
                                   : Rect(full.x, full.y, full.width, h);
        }
        case FillMethod::Radial360: break;
    }
    return full;
}

}  // namespace torvan
