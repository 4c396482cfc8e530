#include "engine/ui/BannerInset.h"

#include <algorithm>
#include <array>

#include "engine/core/GameObject.h"
#include "engine/ui/AdOverlay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace torvan {

float BannerInset::InsetFor(float xMin, float xMax, float canvasHeight, bool top, const Rect* strips, int count,
                            float sideMargin) {
    float inset = 0;
    for (int i = 0; i < count; ++i) {
        const Rect& s = strips[i];
        if (s.xMax() + sideMargin <= xMin || s.xMin() - sideMargin >= xMax) continue;
        // Only a strip that sits on this edge pushes; one in the middle of the screen has no
        // side to be cleared from.
        constexpr float kTouch = 1.0f;
        if (top && s.yMax() >= canvasHeight - kTouch) inset = std::max(inset, canvasHeight - s.yMin());
        if (!top && s.yMin() <= kTouch) inset = std::max(inset, s.yMax());
    }
    return inset;
}

void BannerInset::Apply(float inset) {
    auto* rt = gameObject()->GetComponent<RectTransform>();
    if (!rt) return;
    if (!moved_) home_ = rt->anchoredPosition;
    const bool top = rt->anchorMin.y >= 0.5f;
    rt->anchoredPosition = home_ + Vector2(0, top ? -inset : inset);
    moved_ = inset != 0;
    inset_ = inset;
}

void BannerInset::LateUpdate() {
    auto* rt = gameObject()->GetComponent<RectTransform>();
    if (!rt) return;
    const Canvas* canvas = rt->canvas();
    if (!canvas) return;
    // The overlay comes with the ads; with none there is nothing to clear.
    const AdOverlay* overlay = AdOverlay::Current();
    std::array<Rect, 3> strips{};
    int count = 0;
    if (overlay && overlay->gameObject()->activeInHierarchy()) {
        const auto* overlayCanvas = overlay->gameObject()->GetComponent<Canvas>();
        // Strips are in the overlay's units; screen pixels take them to this canvas's.
        const float toHere = overlayCanvas ? overlayCanvas->scaleFactor() / canvas->scaleFactor() : 1.0f;
        for (int i = 0; i < static_cast<int>(strips.size()); ++i) {
            float x = 0, y = 0, w = 0, h = 0;
            if (!overlay->BannerRect(i, x, y, w, h)) break;
            strips[static_cast<std::size_t>(count++)] = Rect(x * toHere, y * toHere, w * toHere, h * toHere);
        }
    }
    const bool top = rt->anchorMin.y >= 0.5f;
    const Rect mine = rt->WorldRect();
    const float inset = InsetFor(mine.xMin(), mine.xMax(), canvas->size().y, top, strips.data(), count, sideMargin);
    if (inset != inset_) Apply(inset);
}

void BannerInset::OnDisable() {
    if (inset_ != 0) Apply(0);
}

}  // namespace torvan
