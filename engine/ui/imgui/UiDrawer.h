#pragma once
#include <imgui.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Rect.h"

namespace torvan {

class Canvas;
class Image;
class Text;
class UISystem;

/// How the screen the canvases are scaled to lies in ImGui's coordinates. The canvases scale
/// to the drawable size in pixels; ImGui works in window coordinates, which differ from pixels
/// on a high-density display.
struct UiViewport {
    float windowWidth = 1920;
    float windowHeight = 1080;
    float drawableWidth = 1920;
    float drawableHeight = 1080;
};

/// Draws the UI with ImGui draw lists: every enabled canvas, in the UI system's order, so what
/// the hierarchy puts later lies on top. Images become filled rectangles, rounded rectangles,
/// discs, outlines or icons (see SpriteShape); fills cut them (horizontal, vertical) or sweep
/// them (radial); text is DejaVu Sans, bold by a doubled stroke.
class UiDrawer {
public:
    /// Needs an ImGui frame in progress; `font` null uses ImGui's current font.
    void Draw(UISystem& ui, ImDrawList& list, const UiViewport& viewport, ImFont* font);

private:
    struct Mapping {
        float scale = 1;  // ImGui units per canvas unit
        float originY = 0;
        float kx = 1;
        float ky = 1;
        float canvasScale = 1;
        ImVec2 operator()(float x, float y) const;
    };
    void DrawImage(ImDrawList& list, const Image& image, const Rect& rect, ImU32 color, const Mapping& m);
    void DrawText(ImDrawList& list, const Text& text, const Rect& rect, ImU32 color, const Mapping& m,
                  ImFont* font);

    std::vector<std::pair<const char*, const char*>> lines_;
    std::set<std::string, std::less<>> warnedSprites_;
};

}  // namespace torvan
