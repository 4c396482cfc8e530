/*
 * Float vector maths for positions, directions and velocities, built from inline functions that
 * return new vectors, plus a few members that change the vector in place. Lengths and angles come
 * down to Dot and Cross, and operations that divide by a length first handle the case where it is
 * too short to give a direction. Slerp and RotateTowards treat a vector as a unit direction and a
 * length: the private helpers turn the direction, and the length is changed separately. The one
 * state carried between calls is SmoothDamp's velocity, which the caller owns.
 */
#pragma once
#include <cassert>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"

namespace torvan {

/// 3D vector in the left-handed, Y-up, +Z-forward world frame. == is approximate (within 1e-5).
struct Vector3 {
    // Components start at 0, so a default-constructed vector equals zero().
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Length at or below which a vector counts as having no direction. The interpolation functions
    // also use it as the margin for a cosine being close enough to 1 or -1.
    static constexpr float kEpsilon = 0.00001f;
    // Compared in Angle with the product of two lengths, so it has to be far smaller than
    // kEpsilon: two vectors of length 1e-4 give 1e-8 and still have a usable angle.
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
    /// (v.x, v.y, z).
    constexpr explicit Vector3(const Vector2& v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}
    /// Drops z.
    constexpr Vector2 ToVector2() const { return {x, y}; }

    // These are functions because a class cannot hold an initialised constexpr static member of
    // its own type while it is still incomplete.
    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }
    // Useful as the starting value of a running Min, since any finite component replaces it;
    // negativeInfinity does the same for Max.
    static constexpr Vector3 positiveInfinity() { return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity}; }
    static constexpr Vector3 negativeInfinity() { return {-Mathf::Infinity, -Mathf::Infinity, -Mathf::Infinity}; }

    // 0 gives x, 1 gives y and 2 gives z. The assert guards the range in debug builds; with NDEBUG
    // set, an index other than 0 or 1 reads z.
    float& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    float operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    // Needs no square root, so prefer it for comparisons against a squared limit. The squares
    // overflow to infinity once a component passes about 1.8e19.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    static constexpr float SqrMagnitude(const Vector3& v) { return v.sqrMagnitude(); }
    static float Magnitude(const Vector3& v) { return v.magnitude(); }
    /// Unit-length copy, or zero when the length is below 1e-5.
    Vector3 normalized() const { return Normalize(*this); }
    /// Makes this unit length, or zero when the length is below 1e-5.
    void Normalize() { *this = Normalize(*this); }
    // Dividing only above kEpsilon keeps a zero vector from becoming NaN. Callers that need a
    // direction must therefore be ready for a zero result.
    static Vector3 Normalize(const Vector3& v) {
        const float mag = v.magnitude();
        if (mag > kEpsilon) return {v.x / mag, v.y / mag, v.z / mag};
        return zero();
    }
    /// Component-wise multiply in place.
    void Scale(const Vector3& s) { x *= s.x; y *= s.y; z *= s.z; }
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    /// a x b with the usual component formula; in this left-handed frame Cross(up, forward) is right.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Works on the raw differences; (1, 2, 0) and (4, 6, 0) differ by 3 and 4, giving 5.
    static float Distance(const Vector3& a, const Vector3& b) {
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    /// t is clamped to [0, 1].
    static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // t outside [0, 1] extrapolates along the same line: from x = 2 to x = 6, t = 1.5 gives 2 + 4
    // * 1.5 = 8.
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    /// Spherical interpolation: direction is rotated, length is interpolated linearly. t is clamped.
    static Vector3 Slerp(const Vector3& a, const Vector3& b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // Splits both inputs into direction and length. Halfway from (2, 0, 0) to (0, 0, 4) the
    // direction has turned 45 degrees and the length is 3, giving about (2.12, 0, 2.12).
    static Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        const float aMag = a.magnitude(), bMag = b.magnitude();
        // A vector this short has no direction to rotate from or to, so a straight blend is used
        // and the divisions below are avoided.
        if (aMag < kEpsilon || bMag < kEpsilon) return LerpUnclamped(a, b, t);
        const float lerpedMag = Mathf::LerpUnclamped(aMag, bMag, t);
        const float dot = Dot(a, b) / (aMag * bMag);
        // Nearly parallel vectors have a cross product too small to give a reliable axis, and at
        // such a tiny angle the straight blend is practically the same.
        if (dot > 1.0f - kEpsilon) return LerpUnclamped(a, b, t);
        const Vector3 aDir{a.x / aMag, a.y / aMag, a.z / aMag};
        if (dot < -1.0f + kEpsilon) {
            // Opposite: any perpendicular axis will do, pick a stable one.
            return RotateAround(aDir, OrthoNormal(aDir), Mathf::PI * t) * lerpedMag;
        }
        const Vector3 axis = Normalize(Cross(a, b));
        // The checks above leave dot strictly between -1 and 1, so acos cannot return NaN here.
        return RotateAround(aDir, axis, std::acos(dot) * t) * lerpedMag;
    }
    /// Moves at most maxDistanceDelta towards target without overshooting.
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
        // A step of 3 from the origin towards (10, 0, 0) gives (3, 0, 0); a step of 12 returns
        // target exactly. A negative step moves away from target.
        const float tx = target.x - current.x, ty = target.y - current.y, tz = target.z - current.z;
        const float sqDist = tx * tx + ty * ty + tz * tz;
        // The zero-distance test also prevents 0 / 0 below. The sign test matters because squaring
        // would make a negative step look like a positive one and jump to target.
        if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) {
            return target;
        }
        const float dist = std::sqrt(sqDist);
        return {current.x + tx / dist * maxDistanceDelta, current.y + ty / dist * maxDistanceDelta,
                current.z + tz / dist * maxDistanceDelta};
    }
    /// Turns current towards target by at most maxRadiansDelta (radians) and changes its length by
    /// at most maxMagnitudeDelta.
    static Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                                 float maxMagnitudeDelta) {
        // Direction and length move independently, each under its own limit, and are multiplied
        // together at the end.
        const float cMag = current.magnitude(), tMag = target.magnitude();
        if (cMag > kEpsilon && tMag > kEpsilon) {
            const Vector3 cDir{current.x / cMag, current.y / cMag, current.z / cMag};
            const Vector3 tDir{target.x / tMag, target.y / tMag, target.z / tMag};
            const float dot = Dot(cDir, tDir);
            // Already aligned, so there is no usable turning axis and only the length is left to
            // change.
            if (dot > 1.0f - kEpsilon) return MoveTowards(current, target, maxMagnitudeDelta);
            // The length heads for target's length: from 2 to 5 with a limit of 1 gives 3, and
            // from 5 to 2 gives 4.
            const float newMag = ClampedMove(cMag, tMag, maxMagnitudeDelta);
            if (dot < -1.0f + kEpsilon) {
                return RotateAround(cDir, OrthoNormal(cDir), maxRadiansDelta) * newMag;
            }
            const float angle = std::acos(dot);
            // Crossing unit directions gives a vector as long as the sine of the angle. Aligned
            // and opposite cases are gone by now, so it is at least about 0.0045, well above the
            // cutoff in Normalize.
            const Vector3 axis = Normalize(Cross(cDir, tDir));
            // Capping the turn at the remaining angle makes it stop on target's direction instead
            // of swinging past it.
            return RotateAround(cDir, axis, Mathf::Min(maxRadiansDelta, angle)) * newMag;
        }
        // At least one vector is too short to have a direction, so the tip moves in a straight
        // line.
        return MoveTowards(current, target, maxMagnitudeDelta);
    }
    // Compares squares first, so a vector within the limit costs no square root. (3, 4, 0) limited
    // to 2 has length 5 and becomes (1.2, 1.6, 0).
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        const float sqrMag = v.sqrMagnitude();
        if (sqrMag > maxLength * maxLength) {
            const float mag = std::sqrt(sqrMag);
            return {v.x / mag * maxLength, v.y / mag * maxLength, v.z / mag * maxLength};
        }
        return v;
    }
    /// Unsigned angle in degrees, [0, 180]; 0 if either vector is (near) zero.
    static float Angle(const Vector3& from, const Vector3& to) {
        // Multiplying the squared lengths before the root gives the product of both lengths with
        // one square root.
        const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denominator < kEpsilonNormalSqrt) return 0.0f;
        // Rounding can push the cosine slightly past 1 for parallel vectors, and acos would then
        // return NaN.
        const float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
        return std::acos(dot) * Mathf::Rad2Deg;
    }
    /// Degrees in [-180, 180]; positive when the turn from `from` to `to` is clockwise seen from the
    /// tip of `axis` (forward -> right about up is +90).
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        // Angle gives the size and the cross product the side: forward to right crosses to up, so
        // about up the sign is positive and about down it is negative.
        return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
    }
    /// Component of v along onNormal (need not be unit); zero for a zero normal.
    static constexpr Vector3 Project(const Vector3& v, const Vector3& onNormal) {
        // Dividing by the squared length is what lets onNormal have any length: (3, 4, 0) onto (2,
        // 0, 0) has dot 6 and squared length 4, so x is 2 * 6 / 4 = 3.
        const float sqrMag = Dot(onNormal, onNormal);
        if (sqrMag < Mathf::Epsilon) return zero();
        const float dot = Dot(v, onNormal);
        return {onNormal.x * dot / sqrMag, onNormal.y * dot / sqrMag, onNormal.z * dot / sqrMag};
    }
    /// v with its component along planeNormal removed; v itself for a zero normal.
    static constexpr Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
        const float sqrMag = Dot(planeNormal, planeNormal);
        if (sqrMag < Mathf::Epsilon) return v;
        const float dot = Dot(v, planeNormal);
        return {v.x - planeNormal.x * dot / sqrMag, v.y - planeNormal.y * dot / sqrMag,
                v.z - planeNormal.z * dot / sqrMag};
    }
    /// Reflects a direction off a surface with the given (unit) normal.
    static constexpr Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal) {
        // Adding minus twice the normal component flips it and keeps the rest: (1, -1, 0) off (0,
        // 1, 0) has factor 2 and becomes (1, 1, 0).
        const float factor = -2.0f * Dot(inNormal, inDirection);
        return {factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y,
                factor * inNormal.z + inDirection.z};
    }
    // Works per component, so the result may equal neither input: (1, 5, 0) and (3, 2, 0) give (1,
    // 2, 0).
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    /// See Mathf::SmoothDamp; the speed limit applies to the vector's length. Seconds, units per second.
    static Vector3 SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime) {
        // The floor keeps the division for omega finite when smoothTime is zero or negative.
        smoothTime = Mathf::Max(0.0001f, smoothTime);
        const float omega = 2.0f / smoothTime;
        const float x = omega * deltaTime;
        const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        Vector3 change{current.x - target.x, current.y - target.y, current.z - target.z};
        // Kept because target is overwritten below, while the overshoot test needs the real goal.
        const Vector3 originalTo = target;
        // Limiting the distance still to cover is how the speed limit acts; it scales the whole
        // offset, so the direction of travel is preserved.
        const float maxChange = maxSpeed * smoothTime;
        const float sqrMag = change.sqrMagnitude();
        if (sqrMag > maxChange * maxChange) {
            const float mag = std::sqrt(sqrMag);
            change = {change.x / mag * maxChange, change.y / mag * maxChange, change.z / mag * maxChange};
        }
        // Pulls the working target in to match the shortened offset; without a cut this leaves it
        // where it was.
        target = {current.x - change.x, current.y - change.y, current.z - change.z};
        const Vector3 temp{(currentVelocity.x + omega * change.x) * deltaTime,
                           (currentVelocity.y + omega * change.y) * deltaTime,
                           (currentVelocity.z + omega * change.z) * deltaTime};
        // Needs temp from the old velocity, so it must follow it. The caller has to pass the same
        // variable back on the next call for the motion to stay smooth.
        currentVelocity = {(currentVelocity.x - omega * temp.x) * exp, (currentVelocity.y - omega * temp.y) * exp,
                           (currentVelocity.z - omega * temp.z) * exp};
        Vector3 output{target.x + (change.x + temp.x) * exp, target.y + (change.y + temp.y) * exp,
                       target.z + (change.z + temp.z) * exp};
        const Vector3 toTarget{originalTo.x - current.x, originalTo.y - current.y, originalTo.z - current.z};
        const Vector3 past{output.x - originalTo.x, output.y - originalTo.y, output.z - originalTo.z};
        // A positive dot means the output lies beyond the goal as seen from current. Snapping to
        // the goal and clearing the velocity prevents oscillation.
        if (Dot(toTarget, past) > 0.0f) {
            output = originalTo;
            currentVelocity = zero();
        }
        return output;
    }

    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // No guard against s being 0; the components then become infinite or NaN.
    constexpr Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

private:
    // Rodrigues rotation of v by `radians` about unit `axis`.
    static Vector3 RotateAround(const Vector3& v, const Vector3& axis, float radians) {
        // Adds v * cos, (axis x v) * sin and the part of v along axis. Turning forward a quarter
        // turn about up leaves just the cross product, which is right.
        const float c = std::cos(radians), s = std::sin(radians);
        const Vector3 k = Cross(axis, v);
        const float d = Dot(axis, v) * (1.0f - c);
        return {v.x * c + k.x * s + axis.x * d, v.y * c + k.y * s + axis.y * d, v.z * c + k.z * s + axis.z * d};
    }
    // A unit vector perpendicular to unit n, chosen from whichever plane keeps it well conditioned.
    static Vector3 OrthoNormal(const Vector3& n) {
        // If |z| is above this, y and z together hold over half the squared length; otherwise x
        // and y hold at least half. The root being divided by thus stays near 0.707 or above.
        constexpr float kOneOverSqrt2 = 0.70710678f;
        if (Mathf::Abs(n.z) > kOneOverSqrt2) {
            const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
            return {0.0f, -n.z * k, n.y * k};
        }
        const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
        return {-n.y * k, n.x * k, 0.0f};
    }
    // maxDelta limits the size of the step in both directions, and the result stops at `to`.
    static float ClampedMove(float from, float to, float maxDelta) {
        const float delta = to - from;
        if (delta > 0.0f) return from + Mathf::Min(delta, maxDelta);
        return from - Mathf::Min(-delta, maxDelta);
    }

public:
    // Two vectors have no operator* between them; callers choose Dot or Scale by name.
    friend constexpr Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator*(const Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
    friend constexpr Vector3 operator*(float s, const Vector3& v) { return {v.x * s, v.y * s, v.z * s}; }
    friend constexpr Vector3 operator/(const Vector3& v, float s) { return {v.x / s, v.y / s, v.z / s}; }
    /// Approximate: true when the squared distance is below 1e-10.
    friend constexpr bool operator==(const Vector3& a, const Vector3& b) {
        // The tolerance makes equality non-transitive, so it does not suit hash keys or strict
        // ordering. An x difference of 0.000005 squares to 2.5e-11 and still counts as equal.
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return dx * dx + dy * dy + dz * dz < 9.99999944E-11f;
    }
    friend constexpr bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }
};

}  // namespace torvan
