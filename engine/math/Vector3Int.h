/*
 * Exact integer counterpart of Vector3, for coordinates that must compare and add without
 * rounding. Float positions enter through RoundToInt, FloorToInt or CeilToInt, which fix the
 * rounding rule at the call site, and leave through ToVector3 or an explicit cast. Arithmetic is
 * plain int arithmetic with no overflow checks, so callers must keep values within range.
 */
#pragma once
#include <cassert>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace torvan {

/// Integer 3D vector for grid cells (terrain chunks, inventory slots). == is exact.
struct Vector3Int {
    // Default construction gives the origin cell (0, 0, 0).
    int x = 0;
    int y = 0;
    int z = 0;

    constexpr Vector3Int() = default;
    constexpr Vector3Int(int x_, int y_, int z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3Int zero() { return {0, 0, 0}; }
    static constexpr Vector3Int one() { return {1, 1, 1}; }
    static constexpr Vector3Int up() { return {0, 1, 0}; }
    static constexpr Vector3Int down() { return {0, -1, 0}; }
    static constexpr Vector3Int left() { return {-1, 0, 0}; }
    static constexpr Vector3Int right() { return {1, 0, 0}; }
    static constexpr Vector3Int forward() { return {0, 0, 1}; }
    static constexpr Vector3Int back() { return {0, 0, -1}; }

    // Same index rule as Vector3: 0 is x, 1 is y, 2 is z, with the range checked by the assert.
    int& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    int operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    /// Each component rounded to nearest, ties to even.
    static Vector3Int RoundToInt(const Vector3& v) {
        return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
    }
    // Flooring suits mapping a position to its cell, because -0.25 belongs to cell -1, whereas
    // truncation would merge it into cell 0.
    static Vector3Int FloorToInt(const Vector3& v) {
        return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
    }
    static Vector3Int CeilToInt(const Vector3& v) {
        return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)};
    }

    // The sum must fit in an int: a single component of 46341 already squares past 2147483647, and
    // signed overflow is undefined. magnitude() and Distance() share this limit.
    constexpr int sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(static_cast<float>(sqrMagnitude())); }
    // Subtracts in integers and converts once for the root, so (0, 0, 0) to (3, 4, 0) is the root
    // of 25, which is 5.
    static float Distance(const Vector3Int& a, const Vector3Int& b) { return (a - b).magnitude(); }
    // Per component; together with Max it gives the corners of the box around two cells.
    static constexpr Vector3Int Min(const Vector3Int& a, const Vector3Int& b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr Vector3Int Max(const Vector3Int& a, const Vector3Int& b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }
    static constexpr Vector3Int Scale(const Vector3Int& a, const Vector3Int& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }

    // Exact up to 16777216 in size; beyond that float cannot represent every integer and the value
    // is rounded.
    constexpr Vector3 ToVector3() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }
    // Explicit, so an integer vector does not slip unnoticed into Vector3's approximate
    // comparison.
    constexpr explicit operator Vector3() const { return ToVector3(); }

    constexpr Vector3Int operator-() const { return {-x, -y, -z}; }
    constexpr Vector3Int& operator+=(const Vector3Int& o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3Int& operator-=(const Vector3Int& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vector3Int& operator*=(int s) { x *= s; y *= s; z *= s; return *this; }

    friend constexpr Vector3Int operator+(const Vector3Int& a, const Vector3Int& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend constexpr Vector3Int operator-(const Vector3Int& a, const Vector3Int& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    /// Component-wise.
    friend constexpr Vector3Int operator*(const Vector3Int& a, const Vector3Int& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    // Scales uniformly; the overload taking two vectors multiplies matching components instead.
    friend constexpr Vector3Int operator*(const Vector3Int& v, int s) { return {v.x * s, v.y * s, v.z * s}; }
    friend constexpr Vector3Int operator*(int s, const Vector3Int& v) { return {v.x * s, v.y * s, v.z * s}; }
    friend constexpr bool operator==(const Vector3Int& a, const Vector3Int& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    friend constexpr bool operator!=(const Vector3Int& a, const Vector3Int& b) { return !(a == b); }
};

}  // namespace torvan
