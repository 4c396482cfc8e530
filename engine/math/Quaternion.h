#pragma once
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace torvan {

/// Unit quaternion rotation in the left-handed, Y-up, +Z-forward frame. Angles are degrees.
/// Euler angles apply roll about Z, then pitch about X, then yaw about Y:
/// Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
/// Positive pitch tilts forward downwards, positive yaw turns forward towards right.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    /// Dot products above 1 - kEpsilon count as the same rotation.
    static constexpr float kEpsilon = 0.000001f;

    /// Identity.
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    /// Rotation of `degrees` about `axis` (need not be unit; a zero axis gives identity).
    static Quaternion AngleAxis(float degrees, const Vector3& axis) {
        const float mag = axis.magnitude();
        if (!(mag > 0.000001f)) return identity();
        const float half = degrees * Mathf::Deg2Rad * 0.5f;
        const float s = std::sin(half) / mag;
        return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
    }

    /// Degrees; roll z first, then pitch x, then yaw y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
        const float hx = xDeg * Mathf::Deg2Rad * 0.5f;
        const float hy = yDeg * Mathf::Deg2Rad * 0.5f;
        const float hz = zDeg * Mathf::Deg2Rad * 0.5f;
        const Quaternion qx{std::sin(hx), 0.0f, 0.0f, std::cos(hx)};
        const Quaternion qy{0.0f, std::sin(hy), 0.0f, std::cos(hy)};
        const Quaternion qz{0.0f, 0.0f, std::sin(hz), std::cos(hz)};
        return (qy * qx) * qz;
    }
    static Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

    /// The Euler angles (degrees, each in [0, 360)) that Euler() turns back into this rotation.
    /// Within about 0.1 degrees of straight up or down, yaw and roll cannot be told apart; the whole
    /// turn is then reported as yaw and roll is 0.
    Vector3 eulerAngles() const {
        // The terms are rotation-matrix entries in homogeneous form, so a slightly denormalised
        // quaternion still decomposes cleanly. Pitch comes from atan2 rather than asin(sin pitch):
        // asin loses most of its precision near 90 degrees, exactly where vehicles flip over.
        const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
        const float pitchTerm = y * z - x * w;
        const float rollSin = 2.0f * (x * y + z * w);
        const float rollCos = yy - zz - xx + ww;
        const float pitch = std::atan2(-2.0f * pitchTerm, std::sqrt(rollSin * rollSin + rollCos * rollCos));
        float yaw;
        float roll;
        if (Mathf::Abs(pitchTerm) < 0.499999f) {
            yaw = std::atan2(2.0f * (x * z + y * w), zz - xx - yy + ww);
            roll = std::atan2(rollSin, rollCos);
        } else {
            const float a = x * y + z * w;
            const float b = x * w - y * z;
            const float c = x * y - z * w;
            const float e = y * z + x * w;
            yaw = std::atan2(a * e + b * c, b * e - a * c);
            roll = 0.0f;
        }
        return {PositiveDegrees(pitch * Mathf::Rad2Deg), PositiveDegrees(yaw * Mathf::Rad2Deg),
                PositiveDegrees(roll * Mathf::Rad2Deg)};
    }

    /// Rotation whose forward (+Z) points along `forward` and whose up is as close to `upwards` as
    /// possible. Falls back to the shortest turn from +Z when the two are parallel; identity for a
    /// zero forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up()) {
        const float fMag = forward.magnitude();
        if (fMag < Vector3::kEpsilon) return identity();
        const Vector3 zAxis = forward / fMag;
        Vector3 xAxis = Vector3::Cross(upwards, zAxis);
        const float xMag = xAxis.magnitude();
        if (xMag < Vector3::kEpsilon) return FromToRotation(Vector3::forward(), zAxis);
        xAxis /= xMag;
        const Vector3 yAxis = Vector3::Cross(zAxis, xAxis);
        Basis b;
        b.m[0][0] = xAxis.x; b.m[0][1] = yAxis.x; b.m[0][2] = zAxis.x;
        b.m[1][0] = xAxis.y; b.m[1][1] = yAxis.y; b.m[1][2] = zAxis.y;
        b.m[2][0] = xAxis.z; b.m[2][1] = yAxis.z; b.m[2][2] = zAxis.z;
        return FromBasis(b);
    }

    /// Shortest rotation turning direction `from` onto direction `to`; identity if either is zero.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
        const float fMag = from.magnitude(), tMag = to.magnitude();
        if (fMag < Vector3::kEpsilon || tMag < Vector3::kEpsilon) return identity();
        return FromBasis(FromToBasis(from / fMag, to / tMag));
    }

    /// The conjugate; equals the inverse for the unit quaternions everything here produces.
    static constexpr Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

    /// Degrees in [0, 180] between two rotations.
    static float Angle(const Quaternion& a, const Quaternion& b) {
        const float dot = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
        return dot > 1.0f - kEpsilon ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
    }

    /// t is clamped to [0, 1]; takes the short way round.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
        return SlerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
        float dot = Dot(a, b);
        Quaternion target = b;
        if (dot < 0.0f) {
            dot = -dot;
            target = {-b.x, -b.y, -b.z, -b.w};
        }
        // Close rotations: sin(angle) gets tiny, so normalised lerp is both cheaper and steadier.
        if (!(dot < 0.95f)) return LerpUnclamped(a, target, t);
        const float angle = std::acos(dot);
        const float invSin = 1.0f / std::sin(angle);
        const float wa = std::sin(angle * (1.0f - t)) * invSin;
        const float wb = std::sin(angle * t) * invSin;
        return {a.x * wa + target.x * wb, a.y * wa + target.y * wb, a.z * wa + target.z * wb,
                a.w * wa + target.w * wb};
    }
    /// Normalised linear interpolation, short way round; t is clamped to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
        const float s = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
        return Normalize({a.x + t * (s * b.x - a.x), a.y + t * (s * b.y - a.y), a.z + t * (s * b.z - a.z),
                          a.w + t * (s * b.w - a.w)});
    }
    /// Turns from towards to by at most maxDegreesDelta degrees.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
        const float angle = Angle(from, to);
        if (angle == 0.0f) return to;
        return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
    }

    /// Unit-length copy; identity for a zero quaternion.
    static Quaternion Normalize(const Quaternion& q) {
        const float mag = std::sqrt(Dot(q, q));
        if (mag < Mathf::Epsilon) return identity();
        return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
    }
    Quaternion normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }

    /// Angle in degrees [0, 360] and unit axis; axis is +X for (near) identity.
    void ToAngleAxis(float& angle, Vector3& axis) const {
        const Quaternion q = Normalize(*this);
        const float cw = Mathf::Clamp(q.w, -1.0f, 1.0f);
        const float radians = 2.0f * std::acos(cw);
        angle = radians * Mathf::Rad2Deg;
        const float sinSq = 1.0f - cw * cw;
        if (Mathf::Abs(radians) <= 0.000001f || !(sinSq > 0.0f)) {
            axis = Vector3::right();
            return;
        }
        const float div = 1.0f / std::sqrt(sinSq);
        axis = {q.x * div, q.y * div, q.z * div};
    }

    /// Hamilton product: applies b first, then a.
    friend constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    Quaternion& operator*=(const Quaternion& o) { return *this = *this * o; }
    /// Rotates a vector.
    friend constexpr Vector3 operator*(const Quaternion& q, const Vector3& p) {
        const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
        const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
        const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
        const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
        return {(1.0f - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
                (xy + wz) * p.x + (1.0f - (xx + zz)) * p.y + (yz - wx) * p.z,
                (xz - wy) * p.x + (yz + wx) * p.y + (1.0f - (xx + yy)) * p.z};
    }
    /// Same rotation within a dot product of 1e-6. q and -q compare unequal, as the tuned code expects.
    friend constexpr bool operator==(const Quaternion& a, const Quaternion& b) { return Dot(a, b) > 1.0f - kEpsilon; }
    friend constexpr bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }

private:
    // Row-major 3x3 rotation matrix acting on column vectors.
    struct Basis {
        float m[3][3];
    };

    // Shoemake's trace method, picking the largest component to divide by.
    static Quaternion FromBasis(const Basis& b) {
        const auto& m = b.m;
        const float trace = m[0][0] + m[1][1] + m[2][2];
        Quaternion q;
        if (trace > 0.0f) {
            float root = std::sqrt(trace + 1.0f);
            q.w = 0.5f * root;
            root = 0.5f / root;
            q.x = (m[2][1] - m[1][2]) * root;
            q.y = (m[0][2] - m[2][0]) * root;
            q.z = (m[1][0] - m[0][1]) * root;
        } else {
            constexpr int next[3] = {1, 2, 0};
            int i = 0;
            if (m[1][1] > m[0][0]) i = 1;
            if (m[2][2] > m[i][i]) i = 2;
            const int j = next[i];
            const int k = next[j];
            float root = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
            float v[3];
            v[i] = 0.5f * root;
            root = 0.5f / root;
            q.w = (m[k][j] - m[j][k]) * root;
            v[j] = (m[j][i] + m[i][j]) * root;
            v[k] = (m[k][i] + m[i][k]) * root;
            q.x = v[0];
            q.y = v[1];
            q.z = v[2];
        }
        return Normalize(q);
    }

    // Moller & Hughes, "Efficiently building a matrix to rotate one vector to another"; both unit.
    static Basis FromToBasis(const Vector3& from, const Vector3& to) {
        Basis b{};
        auto& m = b.m;
        const Vector3 v = Vector3::Cross(from, to);
        const float e = Vector3::Dot(from, to);
        if (Mathf::Abs(e) > 1.0f - 0.000001f) {
            // Nearly parallel or opposite: reflect through the coordinate axis most orthogonal to from.
            const float ax = Mathf::Abs(from.x), ay = Mathf::Abs(from.y), az = Mathf::Abs(from.z);
            Vector3 axis;
            if (ax < ay) {
                axis = ax < az ? Vector3{1.0f, 0.0f, 0.0f} : Vector3{0.0f, 0.0f, 1.0f};
            } else {
                axis = ay < az ? Vector3{0.0f, 1.0f, 0.0f} : Vector3{0.0f, 0.0f, 1.0f};
            }
            const float u[3] = {axis.x - from.x, axis.y - from.y, axis.z - from.z};
            const float w[3] = {axis.x - to.x, axis.y - to.y, axis.z - to.z};
            const float c1 = 2.0f / (u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
            const float c2 = 2.0f / (w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
            const float c3 = c1 * c2 * (u[0] * w[0] + u[1] * w[1] + u[2] * w[2]);
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    m[i][j] = -c1 * u[i] * u[j] - c2 * w[i] * w[j] + c3 * w[i] * u[j];
                }
                m[i][i] += 1.0f;
            }
            return b;
        }
        const float h = 1.0f / (1.0f + e);
        const float hvx = h * v.x, hvz = h * v.z;
        const float hvxy = hvx * v.y, hvxz = hvx * v.z, hvyz = hvz * v.y;
        m[0][0] = e + hvx * v.x;
        m[0][1] = hvxy - v.z;
        m[0][2] = hvxz + v.y;
        m[1][0] = hvxy + v.z;
        m[1][1] = e + h * v.y * v.y;
        m[1][2] = hvyz - v.x;
        m[2][0] = hvxz - v.y;
        m[2][1] = hvyz + v.x;
        m[2][2] = e + hvz * v.z;
        return b;
    }

    // Wraps into [0, 360). Values a hair below 0 (within 0.0001 rad) are rounding noise around 0
    // rather than a turn to 359.99, so they become 0; likewise a hair below 360.
    static float PositiveDegrees(float deg) {
        constexpr float kFlip = -0.0001f * Mathf::Rad2Deg;
        if (deg < kFlip) {
            deg += 360.0f;
        } else if (deg > 360.0f + kFlip) {
            deg -= 360.0f;
        }
        if (deg <= 0.0f || deg >= 360.0f) deg = 0.0f;
        return deg;
    }
};

}  // namespace torvan
