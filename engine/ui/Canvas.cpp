/*
 * Converts between screen pixels and canvas units and finds the canvas at the top of a nested
 * tree. The scale is worked out from the current screen size at each call and nothing is cached.
 * size() and both conversions go through scaleFactor(), which defers to the root, so a nested
 * canvas agrees with its root.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"

namespace torvan {

Vector2 Canvas::ScreenSize() {
    RenderSystem& r = RenderSystem::Get();
    return Vector2(static_cast<float>(r.screenWidth()), static_cast<float>(r.screenHeight()));
}

float Canvas::scaleFactor() const {
    // The root finds itself here, so the recursion goes one level deep; a nested canvas's own
    // reference size and scale mode are ignored.
    if (const Canvas* root = rootCanvas(); root != this) return root->scaleFactor();
    const Vector2 screen = ScreenSize();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    if (scaleMode == CanvasScaleMode::Expand)
        return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
    // Blending in log space makes 0.5 the geometric mean, so doubling the width and halving the
    // height leaves the scale alone.
    const float logWidth = std::log2(screen.x / referenceResolution.x);
    const float logHeight = std::log2(screen.y / referenceResolution.y);
    // With a 1920x1080 reference, a 3840x1080 screen gives logs 1 and 0; at 0.5 they blend to 0.5,
    // a scale of about 1.41.
    return std::exp2(Mathf::Lerp(logWidth, logHeight, matchWidthOrHeight));
}

Vector2 Canvas::size() const { return ScreenSize() / scaleFactor(); }

Vector2 Canvas::ScreenToCanvas(const Vector2& screen) const { return screen / scaleFactor(); }

Vector2 Canvas::CanvasToScreen(const Vector2& canvas) const { return canvas * scaleFactor(); }

// The climb goes on past the first canvas it meets, so the last one found, the highest, wins.
const Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (const Transform* t = transform()->parent(); t; t = t->parent())
        if (const auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    return root;
}

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::OnEnable() { UISystem::Get().Register(this); }

void Canvas::OnDisable() { UISystem::Get().Unregister(this); }

}  // namespace torvan
