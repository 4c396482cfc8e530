#pragma once
#include <cassert>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace torvan {

/// 4x4 float matrix acting on column vectors (p' = M * p), stored column-major so data() can go
/// straight to glUniformMatrix4fv with transpose = GL_FALSE.
struct Matrix4x4 {
    /// m[row + 4 * column].
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    /// Identity.
    constexpr Matrix4x4() = default;

    static constexpr Matrix4x4 identity() { return {}; }
    static constexpr Matrix4x4 zero() {
        Matrix4x4 r;
        for (float& v : r.m) v = 0.0f;
        return r;
    }

    constexpr float& operator()(int row, int column) {
        assert(row >= 0 && row < 4 && column >= 0 && column < 4);
        return m[row + 4 * column];
    }
    constexpr float operator()(int row, int column) const {
        assert(row >= 0 && row < 4 && column >= 0 && column < 4);
        return m[row + 4 * column];
    }
    const float* data() const { return m; }
    float* data() { return m; }

    /// Translation part (column 3).
    constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    /// First three rows of a column (0 = x axis, 1 = y axis, 2 = z axis, 3 = translation).
    constexpr Vector3 GetColumn3(int column) const {
        return {(*this)(0, column), (*this)(1, column), (*this)(2, column)};
    }

    static constexpr Matrix4x4 Translate(const Vector3& v) {
        Matrix4x4 r;
        r.m[12] = v.x;
        r.m[13] = v.y;
        r.m[14] = v.z;
        return r;
    }
    static constexpr Matrix4x4 Scale(const Vector3& v) {
        Matrix4x4 r;
        r.m[0] = v.x;
        r.m[5] = v.y;
        r.m[10] = v.z;
        return r;
    }
    static constexpr Matrix4x4 Rotate(const Quaternion& q) { return TRS(Vector3::zero(), q, Vector3::one()); }
    /// Translate(pos) * Rotate(rot) * Scale(scale): scales first, then rotates, then moves.
    static constexpr Matrix4x4 TRS(const Vector3& pos, const Quaternion& q, const Vector3& scale) {
        const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
        const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
        const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
        const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
        Matrix4x4 r;
        r.m[0] = (1.0f - (yy + zz)) * scale.x;
        r.m[1] = (xy + wz) * scale.x;
        r.m[2] = (xz - wy) * scale.x;
        r.m[3] = 0.0f;
        r.m[4] = (xy - wz) * scale.y;
        r.m[5] = (1.0f - (xx + zz)) * scale.y;
        r.m[6] = (yz + wx) * scale.y;
        r.m[7] = 0.0f;
        r.m[8] = (xz + wy) * scale.z;
        r.m[9] = (yz - wx) * scale.z;
        r.m[10] = (1.0f - (xx + yy)) * scale.z;
        r.m[11] = 0.0f;
        r.m[12] = pos.x;
        r.m[13] = pos.y;
        r.m[14] = pos.z;
        r.m[15] = 1.0f;
        return r;
    }

    /// OpenGL-style projection: the view space looks down -Z and depth maps to clip z in [-1, 1].
    /// Field of view is vertical, in degrees. The world is left-handed, so a view matrix built from
    /// a camera transform must flip Z before this is applied.
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
        const float cotangent = 1.0f / std::tan(fovDegrees * Mathf::Deg2Rad * 0.5f);
        const float deltaZ = zNear - zFar;
        Matrix4x4 r = zero();
        r(0, 0) = cotangent / aspect;
        r(1, 1) = cotangent;
        r(2, 2) = (zFar + zNear) / deltaZ;
        r(2, 3) = 2.0f * zNear * zFar / deltaZ;
        r(3, 2) = -1.0f;
        return r;
    }
    /// OpenGL-style orthographic projection (view space looks down -Z, clip z in [-1, 1]).
    static constexpr Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
        Matrix4x4 r;
        r(0, 0) = 2.0f / (right - left);
        r(1, 1) = 2.0f / (top - bottom);
        r(2, 2) = -2.0f / (zFar - zNear);
        r(0, 3) = -(right + left) / (right - left);
        r(1, 3) = -(top + bottom) / (top - bottom);
        r(2, 3) = -(zFar + zNear) / (zFar - zNear);
        return r;
    }
    /// Placement of an object at `from` facing `to` (+Z towards the target, +Y as close to `up` as
    /// possible). This is object-to-world, not a view matrix: invert it (and flip Z) for a camera.
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
        return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
    }

    constexpr Matrix4x4 transpose() const {
        Matrix4x4 r;
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) r(col, row) = (*this)(row, col);
        }
        return r;
    }
    float determinant() const;
    /// General inverse; the zero matrix if this one is singular.
    Matrix4x4 inverse() const;
    static Matrix4x4 Inverse(const Matrix4x4& a) { return a.inverse(); }
    static Matrix4x4 Transpose(const Matrix4x4& a) { return a.transpose(); }

    /// Full projective transform of a point, dividing by w.
    constexpr Vector3 MultiplyPoint(const Vector3& p) const {
        const Vector3 v = MultiplyPoint3x4(p);
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        const float inv = 1.0f / w;
        return {v.x * inv, v.y * inv, v.z * inv};
    }
    /// Affine transform of a point (ignores the projective row); the fast path for TRS matrices.
    constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    /// Transforms a direction: no translation.
    constexpr Vector3 MultiplyVector(const Vector3& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    friend constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
        Matrix4x4 r;
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k) sum += a(row, k) * b(k, col);
                r(row, col) = sum;
            }
        }
        return r;
    }
    Matrix4x4& operator*=(const Matrix4x4& o) { return *this = *this * o; }
    /// Approximate: each column within 1e-5 (squared distance below 1e-10).
    friend constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
        for (int col = 0; col < 4; ++col) {
            float sq = 0.0f;
            for (int row = 0; row < 4; ++row) {
                const float d = a(row, col) - b(row, col);
                sq += d * d;
            }
            if (!(sq < 9.99999944E-11f)) return false;
        }
        return true;
    }
    friend constexpr bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }
};

}  // namespace torvan
