/*
 * Provides inline float arithmetic on x/y pairs: lengths, angles, interpolation, clamping and
 * damped motion. Most static functions leave their arguments alone and return a new value, while
 * the compound operators and the void members change the object in place. Lengths near zero are
 * caught before dividing in normalisation and angles, so those return zero instead of NaN.
 * SmoothDamp is the one function that carries state between calls, and that state lives in the
 * caller's velocity variable.
 */
#pragma once
#include <cassert>
#include <cmath>

#include "engine/math/Mathf.h"

namespace torvan {

/// 2D vector; screen and map-plane coordinates. == is approximate (within 1e-5).
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    // Length at or below which Normalize gives zero. operator== has its own literal, roughly this
    // value squared, so change the two together.
    static constexpr float kEpsilon = 0.00001f;
    // Compared with the product of two lengths in Angle, not with a single length, hence far
    // smaller than kEpsilon.
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }

    // The range is checked by assert alone; with NDEBUG defined, any index other than 0 yields y.
    float& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    float operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    /// Unit-length copy, or zero when the length is below 1e-5.
    Vector2 normalized() const { return Normalize(*this); }
    /// Makes this unit length, or zero when the length is below 1e-5.
    void Normalize() { *this = Normalize(*this); }
    static Vector2 Normalize(const Vector2& v) {
        const float mag = v.magnitude();
        // Written as "greater than" so that a NaN length also falls through to zero. For example
        // (3, 4) has length 5 and becomes (0.6, 0.8).
        if (mag > kEpsilon) return {v.x / mag, v.y / mag};
        return zero();
    }
    /// Component-wise multiply in place.
    void Scale(const Vector2& s) { x *= s.x; y *= s.y; }
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }

    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b) {
        const float dx = a.x - b.x, dy = a.y - b.y;
        return std::sqrt(dx * dx + dy * dy);
    }
    /// t is clamped to [0, 1].
    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        t = Mathf::Clamp01(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Values of t outside [0, 1] extrapolate: from (0, 0) to (10, 0), t = 1.5 gives (15, 0).
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    /// Moves at most maxDistanceDelta towards target without overshooting.
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
        const float tx = target.x - current.x, ty = target.y - current.y;
        const float sqDist = tx * tx + ty * ty;
        // Comparing squares avoids a root on arrival, and the zero test prevents a division by
        // zero below. A negative delta must skip the arrival test, since its square would look
        // like a valid reach; it then moves away from target. From (0, 0) to (3, 4), a delta of
        // 2.5 gives (1.5, 2) and -5 gives (-3, -4).
        if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) {
            return target;
        }
        const float dist = std::sqrt(sqDist);
        return {current.x + tx / dist * maxDistanceDelta, current.y + ty / dist * maxDistanceDelta};
    }
    // Shortens without turning: (6, 8) limited to 5 becomes (3, 4), and shorter vectors come back
    // unchanged. maxLength must not be negative, because the test squares it and the scaling would
    // then reverse the vector.
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
        const float sqrMag = v.sqrMagnitude();
        if (sqrMag > maxLength * maxLength) {
            const float mag = std::sqrt(sqrMag);
            return {v.x / mag * maxLength, v.y / mag * maxLength};
        }
        return v;
    }
    /// Unsigned angle in degrees, [0, 180]; 0 if either vector is (near) zero.
    static float Angle(const Vector2& from, const Vector2& to) {
        // Equals the product of both lengths at the cost of one square root.
        const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denominator < kEpsilonNormalSqrt) return 0.0f;
        // Rounding can push the cosine of parallel vectors slightly past 1, where acos would
        // return NaN.
        const float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
        return std::acos(dot) * Mathf::Rad2Deg;
    }
    /// Degrees, positive counter-clockwise from `from` to `to`.
    static float SignedAngle(const Vector2& from, const Vector2& to) {
        // The 2D cross product supplies the direction: (1, 0) to (0, 1) gives +1 and so +90, and
        // swapping the arguments gives -90. For exactly opposite vectors it is 0, so the sign is
        // whatever Mathf::Sign returns for zero.
        return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
    }
    /// Reflects a direction off a surface with the given (unit) normal.
    static constexpr Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal) {
        // Direction (1, -1) on normal (0, 1) has dot -1 and factor 2, giving (1, 1). The normal
        // enters twice, so flipping it changes nothing, but one of length 2 would make the
        // correction four times too large.
        const float factor = -2.0f * Dot(inNormal, inDirection);
        return {factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y};
    }
    /// Rotated 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
    // Works per component, so the result may equal neither input: (1, 5) and (3, 2) give (1, 2).
    static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    /// See Mathf::SmoothDamp; units per second, seconds.
    static Vector2 SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime) {
        // The floor keeps omega finite when smoothTime is zero or negative.
        smoothTime = Mathf::Max(0.0001f, smoothTime);
        const float omega = 2.0f / smoothTime;
        const float x = omega * deltaTime;
        // Rational approximation of e^-x, the decay over this step. At x = 1 it gives 1 / 2.715,
        // about 0.368.
        const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        float changeX = current.x - target.x;
        float changeY = current.y - target.y;
        // Saved because target is overwritten below with the speed-limited one, while the
        // overshoot test needs the real one.
        const Vector2 originalTo = target;
        // Caps speed by limiting the distance being chased. With maxSpeed 10 and smoothTime 0.5, a
        // target 20 units away is treated as 5 away in the same direction.
        const float maxChange = maxSpeed * smoothTime;
        const float sqrMag = changeX * changeX + changeY * changeY;
        if (sqrMag > maxChange * maxChange) {
            const float mag = std::sqrt(sqrMag);
            changeX = changeX / mag * maxChange;
            changeY = changeY / mag * maxChange;
        }
        target.x = current.x - changeX;
        target.y = current.y - changeY;
        // Both temporaries must be computed from the old velocity before it is replaced; the
        // output uses them as well.
        const float tempX = (currentVelocity.x + omega * changeX) * deltaTime;
        const float tempY = (currentVelocity.y + omega * changeY) * deltaTime;
        currentVelocity.x = (currentVelocity.x - omega * tempX) * exp;
        currentVelocity.y = (currentVelocity.y - omega * tempY) * exp;
        // The remaining offset decays around the limited target. Without a speed limit, going from
        // x = 0 to 10 at rest with smoothTime 1 and deltaTime 0.5 gives x of about 2.63 and
        // velocity 7.37. A deltaTime of 0 leaves the velocity as it was.
        Vector2 output{target.x + (changeX + tempX) * exp, target.y + (changeY + tempY) * exp};
        const float toX = originalTo.x - current.x, toY = originalTo.y - current.y;
        const float pastX = output.x - originalTo.x, pastY = output.y - originalTo.y;
        // A positive dot product means the step went beyond the real target, so it snaps there and
        // drops the velocity to avoid oscillating.
        if (toX * pastX + toY * pastY > 0.0f) {
            output = originalTo;
            currentVelocity = zero();
        }
        return output;
    }

    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr Vector2& operator/=(float s) { x /= s; y /= s; return *this; }

    friend constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
    /// Component-wise.
    friend constexpr Vector2 operator*(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    /// Component-wise.
    friend constexpr Vector2 operator/(const Vector2& a, const Vector2& b) { return {a.x / b.x, a.y / b.y}; }
    friend constexpr Vector2 operator*(const Vector2& v, float s) { return {v.x * s, v.y * s}; }
    friend constexpr Vector2 operator*(float s, const Vector2& v) { return {v.x * s, v.y * s}; }
    // Division is unguarded: a zero divisor gives infinities or NaN.
    friend constexpr Vector2 operator/(const Vector2& v, float s) { return {v.x / s, v.y / s}; }
    /// Approximate: true when the squared distance is below 1e-10.
    friend constexpr bool operator==(const Vector2& a, const Vector2& b) {
        // Tolerance makes equality non-transitive, so it does not suit hashing or ordered keys. A
        // vector containing NaN compares unequal even to itself.
        const float dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy < 9.99999944E-11f;
    }
    friend constexpr bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }
};

}  // namespace torvan
