#pragma once
#include "engine/math/Vector3.h"

namespace torvan {

/// An axis-aligned box in world metres, as a centre and half-size.
struct Bounds {
    Vector3 center;
    Vector3 extents;  ///< half the size

    constexpr Bounds() = default;
    constexpr Bounds(const Vector3& center_, const Vector3& size)
        : center(center_), extents(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f) {}

    constexpr Vector3 size() const { return {extents.x * 2, extents.y * 2, extents.z * 2}; }
    constexpr Vector3 min() const { return {center.x - extents.x, center.y - extents.y, center.z - extents.z}; }
    constexpr Vector3 max() const { return {center.x + extents.x, center.y + extents.y, center.z + extents.z}; }
    /// Sets the box from its two corners.
    constexpr void SetMinMax(const Vector3& lo, const Vector3& hi) {
        center = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
        extents = {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f};
    }
    /// Inclusive of the faces.
    constexpr bool Contains(const Vector3& p) const {
        const Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    constexpr bool Intersects(const Bounds& o) const {
        const Vector3 a = min(), b = max(), c = o.min(), d = o.max();
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
    /// Grows the box to take in `p`.
    constexpr void Encapsulate(const Vector3& p) {
        const Vector3 lo = min(), hi = max();
        SetMinMax({p.x < lo.x ? p.x : lo.x, p.y < lo.y ? p.y : lo.y, p.z < lo.z ? p.z : lo.z},
                  {p.x > hi.x ? p.x : hi.x, p.y > hi.y ? p.y : hi.y, p.z > hi.z ? p.z : hi.z});
    }
    /// Grows the box to take in all of `o`.
    constexpr void Encapsulate(const Bounds& o) {
        Encapsulate(o.min());
        Encapsulate(o.max());
    }
};

}  // namespace torvan
