#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Rect.h"

namespace torvan {

/// How a canvas's reference size meets the screen.
enum class CanvasScaleMode {
    /// Blends the width ratio and the height ratio in log space by `matchWidthOrHeight` (0
    /// follows the width, 1 the height), so a wider phone keeps the HUD's height and gains room
    /// at the sides.
    MatchWidthOrHeight,
    /// The smaller ratio: the canvas is never smaller than the reference in either direction, so
    /// a layout that fits the reference fits every screen, and the spare room goes to one side.
    Expand,
};

/// The root of a UI tree. Its children are laid out on a reference canvas (1920x1080 unless
/// set) that is scaled to the screen by `scaleMode`. Canvases draw by `sortingOrder`, lowest
/// first; equal orders draw in the order they were enabled. A Canvas below another one is laid
/// out as part of its parent's tree at its parent's scale; it takes its parent's order unless it
/// sets `overrideSorting`, in which case its subtree draws (and takes pointers) as a layer of its
/// own at its own `sortingOrder` — how a modal panel that belongs to the HUD still lies over
/// another canvas drawn above the HUD.
class Canvas : public Component {
public:
    int sortingOrder = 0;
    Vector2 referenceResolution{1920, 1080};
    CanvasScaleMode scaleMode = CanvasScaleMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;
    /// Nested canvases only: draw this subtree as its own layer at `sortingOrder`.
    bool overrideSorting = false;

    /// The drawable size in pixels, from the render layer (1920x1080 headless).
    static Vector2 ScreenSize();
    /// Screen pixels per canvas unit; a nested canvas uses its root's.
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
    /// Whether this canvas is drawn as a layer of its own: a root, or a nested one that
    /// overrides its sorting.
    bool drawsAsLayer() const { return overrideSorting || isRootCanvas(); }
    /// The canvas at the top of this one's tree (itself for a root).
    const Canvas* rootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace torvan
