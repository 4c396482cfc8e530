/*
 * Turns the UI's draw list into ImGui draw commands, bottom item first, converting canvas units
 * with y up into window coordinates with y down. Draw sets up one mapping per run of items on the
 * same canvas, drops invisible items and passes the rest on as images or text. Images with a
 * partial radial fill take a path of their own; other partial fills draw the whole picture through
 * a clip rectangle. The line buffer is scratch space refilled for each text, while the set of
 * reported sprite names lasts between calls.
 */
#include "engine/ui/imgui/UiDrawer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteShape.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace torvan {

namespace {

constexpr float kPi = 3.14159265358979f;

// Clamped because a colour multiplied by tints may leave the 0 to 1 range that fits eight bits per
// channel.
ImU32 ToImColor(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(Mathf::Clamp01(c.r), Mathf::Clamp01(c.g), Mathf::Clamp01(c.b), Mathf::Clamp01(c.a)));
}

// Where a radial fill starts, in ImGui's angles (y down, so positive turns clockwise on screen).
float RadialStart(int origin) {
    // Zero and unlisted values both start at the bottom. With y down, plus a quarter turn points
    // to the bottom of the screen and minus a quarter turn to the top.
    switch (origin) {
        case 1: return 0;            // right
        case 2: return -kPi * 0.5f;  // top
        case 3: return kPi;          // left
        default: return kPi * 0.5f;  // bottom
    }
}

// A pie slice from a0 to a1, cut into pieces of at most a quarter turn: ImGui fills convex
// shapes only.
void Pie(ImDrawList& list, ImVec2 centre, float radius, float a0, float a1, ImU32 color) {
    const float sweep = a1 - a0;
    // A fill of 0.6 sweeps 216 degrees; divided by 90 that is 2.4, so it becomes three pieces of
    // 72 degrees. The minimum of one keeps the division below valid for a zero sweep.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi * 0.5f))));
    for (int i = 0; i < pieces; ++i) {
        // Both ends are computed from the index instead of being added up, so one piece's end is
        // exactly the next one's start and no gap opens between them.
        const float from = a0 + sweep * static_cast<float>(i) / static_cast<float>(pieces);
        const float to = a0 + sweep * static_cast<float>(i + 1) / static_cast<float>(pieces);
        // The centre comes first and the arc closes back onto it. Filling also clears the path, so
        // the next piece starts from an empty one.
        list.PathLineTo(centre);
        list.PathArcTo(centre, radius, from, to, 12);
        list.PathFillConvex(color);
    }
}

// Icons are drawn in a unit square, u to the right and v down, mapped onto `box`.
struct IconBox {
    // Top-left corner in window coordinates. With a side of 50, u = 0.2 lies 10 to the right of
    // it.
    ImVec2 min;
    float side;
    ImVec2 operator()(float u, float v) const { return ImVec2(min.x + u * side, min.y + v * side); }
    // Radii and stroke widths go through this, so they grow with the icon and its proportions hold
    // at any size.
    float L(float f) const { return f * side; }
};

// A shape without a case here draws nothing, so a new icon needs one. The plain shapes (rectangle,
// circle, ring and so on) are handled by DrawImage and never get here.
void DrawIcon(ImDrawList& list, SpriteShape shape, const IconBox& b, ImU32 col) {
    switch (shape) {
        case SpriteShape::Fuel:  // jerry can
            list.AddRectFilled(b(0.2f, 0.28f), b(0.8f, 0.95f), col, b.L(0.08f));
            // AddRect takes rounding, flags and thickness in that order; the 0 is the flags, not
            // the line width.
            list.AddRect(b(0.28f, 0.06f), b(0.56f, 0.24f), col, b.L(0.04f), 0, b.L(0.07f));
            list.AddLine(b(0.66f, 0.3f), b(0.86f, 0.08f), col, b.L(0.09f));
            break;
        case SpriteShape::Oil:  // a drop
            // At v = 0.56 the circle reaches from about 0.23 to 0.77, just wider than the
            // triangle's base, so the base corners stay hidden inside it.
            list.AddCircleFilled(b(0.5f, 0.64f), b.L(0.28f), col, 24);
            list.AddTriangleFilled(b(0.5f, 0.06f), b(0.76f, 0.56f), b(0.24f, 0.56f), col);
            break;
        case SpriteShape::Coolant:  // a thermometer
            // The bulb's top is at 0.61 and the tube ends at 0.72, so the two overlap and read as
            // one shape.
            list.AddCircleFilled(b(0.5f, 0.78f), b.L(0.17f), col, 20);
            list.AddRectFilled(b(0.42f, 0.08f), b(0.58f, 0.72f), col, b.L(0.08f));
            for (float v : {0.2f, 0.35f, 0.5f}) list.AddLine(b(0.64f, v), b(0.8f, v), col, b.L(0.05f));
            break;
        case SpriteShape::Food:  // a drumstick
            list.AddCircleFilled(b(0.4f, 0.4f), b.L(0.27f), col, 24);
            list.AddLine(b(0.55f, 0.55f), b(0.8f, 0.8f), col, b.L(0.1f));
            list.AddCircleFilled(b(0.86f, 0.78f), b.L(0.07f), col, 10);
            list.AddCircleFilled(b(0.78f, 0.86f), b.L(0.07f), col, 10);
            break;
        case SpriteShape::Cash:  // a banknote
            list.AddRect(b(0.06f, 0.26f), b(0.94f, 0.74f), col, b.L(0.04f), 0, b.L(0.06f));
            list.AddCircleFilled(b(0.5f, 0.5f), b.L(0.13f), col, 16);
            break;
        case SpriteShape::Xp: {  // a five-pointed star
            ImVec2 outer[5], inner[5];
            for (int i = 0; i < 5; ++i) {
                // Starts straight up, since v grows downwards, and steps 72 degrees per point. The
                // inner corners sit 36 degrees further on, halfway between two points.
                const float a = -kPi * 0.5f + static_cast<float>(i) * 2 * kPi / 5;
                outer[i] = b(0.5f + 0.46f * std::cos(a), 0.54f + 0.46f * std::sin(a));
                inner[i] = b(0.5f + 0.19f * std::cos(a + kPi / 5), 0.54f + 0.19f * std::sin(a + kPi / 5));
            }
            // Slightly below the middle, because a star reaches higher than it hangs: this leaves
            // about 0.08 free above and 0.09 below.
            const ImVec2 c = b(0.5f, 0.54f);
            for (int i = 0; i < 5; ++i) {
                // A star is not convex, so it is filled as ten triangles around the centre, two
                // per point. (i + 4) % 5 is the previous inner corner: 4 for i = 0.
                list.AddTriangleFilled(c, inner[(i + 4) % 5], outer[i], col);
                list.AddTriangleFilled(c, outer[i], inner[i], col);
            }
            break;
        }
        case SpriteShape::Knife:
            list.AddTriangleFilled(b(0.08f, 0.92f), b(0.56f, 0.32f), b(0.68f, 0.44f), col);
            list.AddLine(b(0.5f, 0.36f), b(0.64f, 0.5f), col, b.L(0.06f));
            list.AddLine(b(0.62f, 0.38f), b(0.9f, 0.1f), col, b.L(0.12f));
            break;
        case SpriteShape::Crosshair:
            list.AddCircle(b(0.5f, 0.5f), b.L(0.3f), col, 32, b.L(0.06f));
            list.AddLine(b(0.5f, 0.04f), b(0.5f, 0.3f), col, b.L(0.06f));
            list.AddLine(b(0.5f, 0.7f), b(0.5f, 0.96f), col, b.L(0.06f));
            list.AddLine(b(0.04f, 0.5f), b(0.3f, 0.5f), col, b.L(0.06f));
            list.AddLine(b(0.7f, 0.5f), b(0.96f, 0.5f), col, b.L(0.06f));
            list.AddCircleFilled(b(0.5f, 0.5f), b.L(0.05f), col, 12);
            break;
        case SpriteShape::ArrowLeft:
            // The points of the three arrows run clockwise on screen, the order ImGui expects for
            // filled shapes; keep it when changing them.
            list.AddTriangleFilled(b(0.15f, 0.5f), b(0.8f, 0.12f), b(0.8f, 0.88f), col);
            break;
        case SpriteShape::ArrowRight:
            list.AddTriangleFilled(b(0.85f, 0.5f), b(0.2f, 0.88f), b(0.2f, 0.12f), col);
            break;
        case SpriteShape::ArrowUp:
            list.AddTriangleFilled(b(0.5f, 0.15f), b(0.88f, 0.8f), b(0.12f, 0.8f), col);
            break;
        case SpriteShape::Close:
            list.AddLine(b(0.2f, 0.2f), b(0.8f, 0.8f), col, b.L(0.12f));
            list.AddLine(b(0.8f, 0.2f), b(0.2f, 0.8f), col, b.L(0.12f));
            break;
        case SpriteShape::Pause:
            list.AddRectFilled(b(0.24f, 0.16f), b(0.42f, 0.84f), col);
            list.AddRectFilled(b(0.58f, 0.16f), b(0.76f, 0.84f), col);
            break;
        case SpriteShape::Pedal:
            list.AddRect(b(0.24f, 0.08f), b(0.76f, 0.92f), col, b.L(0.1f), 0, b.L(0.07f));
            for (float v : {0.3f, 0.5f, 0.7f}) list.AddLine(b(0.34f, v), b(0.66f, v), col, b.L(0.06f));
            break;
        case SpriteShape::Car: {
            // The roof ends at 0.46 and the body starts at 0.44, so no seam shows between them.
            const ImVec2 roof[] = {b(0.28f, 0.24f), b(0.7f, 0.24f), b(0.82f, 0.46f), b(0.18f, 0.46f)};
            list.AddConvexPolyFilled(roof, 4, col);
            list.AddRectFilled(b(0.08f, 0.44f), b(0.92f, 0.72f), col, b.L(0.08f));
            list.AddCircleFilled(b(0.28f, 0.76f), b.L(0.1f), col, 14);
            list.AddCircleFilled(b(0.72f, 0.76f), b.L(0.1f), col, 14);
            break;
        }
        case SpriteShape::Heart:  // two lobes over a point
            list.AddCircleFilled(b(0.32f, 0.36f), b.L(0.2f), col, 20);
            list.AddCircleFilled(b(0.68f, 0.36f), b.L(0.2f), col, 20);
            // At v = 0.44 the lobes' outer edges are near 0.14 and 0.86, which is where the
            // triangle's upper corners have to be for the sides to run on smoothly.
            list.AddTriangleFilled(b(0.13f, 0.44f), b(0.87f, 0.44f), b(0.5f, 0.88f), col);
            break;
        default: break;
    }
}

}  // namespace

// Goes from canvas units to drawable pixels, flips y there, then goes to window units. With a
// canvas scale of 2, ratios of 0.5 and an originY of 2160, the point (100, 100) becomes (100,
// 980).
ImVec2 UiDrawer::Mapping::operator()(float x, float y) const {
    return ImVec2(x * canvasScale * kx, (originY - y * canvasScale) * ky);
}

void UiDrawer::Draw(UISystem& ui, ImDrawList& list, const UiViewport& viewport, ImFont* font) {
    // Also keeps the divisions below away from zero.
    if (viewport.drawableWidth <= 0 || viewport.drawableHeight <= 0) return;
    if (!font) font = ImGui::GetFont();
    // ImGui works in window units, which differ from drawable pixels on high-density displays.
    const float kx = viewport.windowWidth / viewport.drawableWidth;
    const float ky = viewport.windowHeight / viewport.drawableHeight;
    const Canvas* canvas = nullptr;
    Mapping m;
    for (const UiDrawItem& item : ui.CollectDrawItems()) {
        // Items arrive grouped by canvas, so the mapping changes only at a boundary. Starting from
        // null makes the first item set it.
        if (item.canvas != canvas) {
            canvas = item.canvas;
            m.canvasScale = canvas->scaleFactor();
            m.kx = kx;
            m.ky = ky;
            m.originY = viewport.drawableHeight;
            // For lengths without a direction, such as outlines, corner radii and font sizes; they
            // use the horizontal ratio.
            m.scale = m.canvasScale * kx;
        }
        if (item.color.a <= 0 || item.rect.width <= 0 || item.rect.height <= 0) continue;
        const ImU32 color = ToImColor(item.color);
        // A graphic that is neither an image nor text is passed over without a message.
        if (const auto* image = dynamic_cast<const Image*>(item.graphic)) {
            DrawImage(list, *image, item.rect, color, m);
        } else if (const auto* text = dynamic_cast<const Text*>(item.graphic)) {
            DrawText(list, *text, item.rect, color, m, font);
        }
    }
}

void UiDrawer::DrawImage(ImDrawList& list, const Image& image, const Rect& r, ImU32 color, const Mapping& m) {
    const float fill = image.fillAmount();
    if (fill <= 0) return;
    const SpriteShape shape = SpriteShapeOf(image.sprite);
    // A misspelt sprite draws as a plain rectangle; say so once rather than leave it a mystery.
    if (shape == SpriteShape::Rect && !IsKnownSprite(image.sprite) && !warnedSprites_.contains(image.sprite)) {
        // Remembered by sprite name, so the log names the first object that used it and stays
        // quiet about later ones.
        warnedSprites_.insert(image.sprite);
        Log::Warning("UI sprite \"" + image.sprite + "\" on " + image.gameObject()->name +
                     " is not one of the built-in shapes; drawing a rectangle");
    }
    // The flip makes the rect's yMax the top edge on screen. At scale 1 in a drawable 1080 high, y
    // from 100 to 300 becomes 780 to 980.
    const ImVec2 min = m(r.xMin(), r.yMax());
    const ImVec2 max = m(r.xMax(), r.yMin());
    const ImVec2 centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    const float w = max.x - min.x, h = max.y - min.y;
    const float radius = std::min(w, h) * 0.5f;
    // A full radial fill needs no slicing and is drawn by the ordinary path below.
    const bool radial = image.fillMethod == FillMethod::Radial360 && fill < 1;

    if (radial) {
        const float a0 = RadialStart(image.fillOrigin);
        // Starting at the top, clockwise with a fill of 0.25, this runs from -90 to 0 degrees: the
        // upper right quarter.
        const float a1 = a0 + (image.fillClockwise ? 1.0f : -1.0f) * 2 * kPi * fill;
        switch (shape) {
            case SpriteShape::Circle: Pie(list, centre, radius, a0, a1, color); return;
            case SpriteShape::Ring: {
                // A ring gauge: the arc itself, along the middle of the outline.
                const float thickness = std::min(image.outlineWidth * m.scale, radius);
                // A stroke is centred on its path, so the arc moves in by half the thickness:
                // radius 50 with outline 10 strokes at 45 and covers 40 to 50. The ends are put in
                // ascending order because only the covered range matters, not the direction.
                list.PathArcTo(centre, radius - thickness * 0.5f, std::min(a0, a1), std::max(a0, a1), 48);
                list.PathStroke(color, 0, thickness);
                return;
            }
            default:
                // Any other shape: a pie big enough to reach the corners, cut to the rectangle.
                list.PushClipRect(min, max, true);
                // Half the diagonal is the distance from centre to corner: 50 for a rectangle of
                // 60 by 80.
                Pie(list, centre, std::sqrt(w * w + h * h) * 0.5f, a0, a1, color);
                list.PopClipRect();
                return;
        }
    }

    // Straight fills cut the picture to the filled part.
    const bool cut = fill < 1;
    // Clipping leaves the shape at its full size, so circles and rounded corners are cut off
    // rather than squashed as the fill drops. Passing true intersects with the current clip, so an
    // outer one still holds.
    if (cut) {
        const Rect part = image.FilledRect(r);
        list.PushClipRect(m(part.xMin(), part.yMax()), m(part.xMax(), part.yMin()), true);
    }
    switch (shape) {
        case SpriteShape::Rect: list.AddRectFilled(min, max, color); break;
        case SpriteShape::Rounded:
            list.AddRectFilled(min, max, color, std::min(image.cornerRadius * m.scale, radius));
            break;
        case SpriteShape::Circle: list.AddCircleFilled(centre, radius, color, 48); break;
        case SpriteShape::Ring: {
            const float thickness = std::min(image.outlineWidth * m.scale, radius);
            list.AddCircle(centre, radius - thickness * 0.5f, color, 48, thickness);
            break;
        }
        case SpriteShape::Frame: {
            // Half the thickness is taken off each side so the stroke stays inside the rect: an
            // outline of 4 moves the path in by 2. Limiting it to the radius stops opposite sides
            // from crossing.
            const float t = std::min(image.outlineWidth * m.scale, radius);
            const ImVec2 in(t * 0.5f, t * 0.5f);
            list.AddRect(ImVec2(min.x + in.x, min.y + in.y), ImVec2(max.x - in.x, max.y - in.y), color,
                         std::min(image.cornerRadius * m.scale, radius), 0, t);
            break;
        }
        default: {
            // Icons keep their proportions: a rect of 100 by 40 gets a square of 40, with 30 free
            // on either side.
            const float side = std::min(w, h);
            DrawIcon(list, shape, IconBox{ImVec2(centre.x - side * 0.5f, centre.y - side * 0.5f), side},
                     color);
            break;
        }
    }
    // Has to match the push above, so the switch must leave by break and not by return.
    if (cut) list.PopClipRect();
}

void UiDrawer::DrawText(ImDrawList& list, const Text& text, const Rect& r, ImU32 color, const Mapping& m,
                        ImFont* font) {
    if (text.text.empty() || !font) return;
    const float size = static_cast<float>(text.fontSize) * m.scale;
    if (size < 1) return;
    const ImVec2 min = m(r.xMin(), r.yMax());
    const ImVec2 max = m(r.xMax(), r.yMin());
    const float width = max.x - min.x;
    // Word wrapping takes a factor relative to the font's own size, while measuring and drawing
    // take the size itself. A font of 40 drawn at 20 gives 0.5.
    const float fontScale = size / font->FontSize;

    // Lines: at each line break, and (when wrapping) where the next word would overrun.
    lines_.clear();
    const char* s = text.text.data();
    const char* end = s + text.text.size();
    while (s < end) {
        const char* lineEnd = std::find(s, end, '\n');
        const char* cut = text.wrap ? font->CalcWordWrapPositionA(fontScale, s, lineEnd, width) : lineEnd;
        if (cut == s && s < lineEnd) ++cut;  // a word wider than the box still has to go somewhere
        // Lines are pointer pairs into the text's own buffer, not copies, so they hold only while
        // the string is unchanged.
        lines_.emplace_back(s, cut);
        s = cut;
        if (s < lineEnd) {
            while (s < lineEnd && *s == ' ') ++s;
        } else {
            // Steps over the line break itself. Two breaks in a row leave an empty line between
            // them, so "a\n\nb" makes three lines.
            s = lineEnd + 1;
        }
    }
    // The loop stops once it has passed a final break, so the empty line after it is added here:
    // "a\n" counts as two lines, which matters when the block is centred or set at the bottom.
    if (!text.text.empty() && text.text.back() == '\n') lines_.emplace_back(end, end);

    const int align = static_cast<int>(text.alignment);
    // Relies on the anchors being numbered row by row, three to a row: 5 gives column 2 and row 1,
    // so right and middle.
    const int column = align % 3, row = align / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    const float lineHeight = size;
    // Text taller than its box is not clipped here. Three lines of 20 centred in a box of 40 start
    // 10 above it and end 10 below.
    const float blockHeight = lineHeight * static_cast<float>(lines_.size());
    float y = min.y;
    if (row == 1) y = (min.y + max.y - blockHeight) * 0.5f;
    if (row == 2) y = max.y - blockHeight;
    // Bold is a second copy drawn slightly to the right, at least one unit away so it shows at
    // small sizes; a size of 56 shifts it by 2.
    const float bold = text.bold ? std::max(1.0f, size / 28) : 0;
    for (const auto& [from, to] : lines_) {
        // Measured line by line so that each aligns on its own. FLT_MAX and 0 turn off the width
        // limit and wrapping, since the lines are already cut.
        const float lineWidth = font->CalcTextSizeA(size, FLT_MAX, 0, from, to).x;
        float x = min.x;
        if (column == 1) x = (min.x + max.x - lineWidth) * 0.5f;
        if (column == 2) x = max.x - lineWidth;
        list.AddText(font, size, ImVec2(x, y), color, from, to);
        if (bold > 0) list.AddText(font, size, ImVec2(x + bold, y), color, from, to);
        y += lineHeight;
    }
}

}  // namespace torvan
