#pragma once
#include "engine/math/Vector2.h"

namespace torvan {

/// An axis-aligned rectangle: lower-left corner plus size. UI rectangles are in canvas units
/// with the origin at the canvas's lower-left corner and y pointing up.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    static constexpr Rect MinMax(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 min() const { return {x, y}; }
    constexpr Vector2 max() const { return {x + width, y + height}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    /// Lower and left edges inside, upper and right edges outside, so two rectangles that share
    /// an edge never both claim a point on it.
    constexpr bool Contains(const Vector2& p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    /// Grown by `by` on every side (shrunk when negative).
    constexpr Rect Expanded(float by) const { return {x - by, y - by, width + 2 * by, height + 2 * by}; }

    friend bool operator==(const Rect& a, const Rect& b) {
        return a.min() == b.min() && a.size() == b.size();
    }
};

}  // namespace torvan
