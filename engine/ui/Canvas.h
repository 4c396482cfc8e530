#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Rect.h"

namespace torvan {

/// The root of a UI tree. Its children are laid out on a reference canvas (1920x1080 unless
/// set) that is scaled to the screen: the scale blends the width ratio and the height ratio in
/// log space by `matchWidthOrHeight` (0 follows the width, 1 the height), so a wider phone keeps
/// the HUD's height and gains room at the sides. Canvases draw by `sortingOrder`, lowest first;
/// equal orders draw in the order they were enabled. A Canvas below another one is laid out as
/// part of its parent's tree and takes its parent's order.
class Canvas : public Component {
public:
    int sortingOrder = 0;
    Vector2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;

    /// The drawable size in pixels, from the render layer (1920x1080 headless).
    static Vector2 ScreenSize();
    /// Screen pixels per canvas unit.
    float scaleFactor() const;
    /// The canvas's size in canvas units.
    Vector2 size() const;
    /// (0, 0) to size(): the rectangle the canvas's children are laid out in.
    Rect rect() const { return Rect(0, 0, size().x, size().y); }
    /// Screen pixels (origin lower-left, y up) to canvas units, and back.
    Vector2 ScreenToCanvas(const Vector2& screen) const;
    Vector2 CanvasToScreen(const Vector2& canvas) const;
    /// True when no Canvas sits above this one.
    bool isRootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace torvan
