/*
 * Computes the determinant and the general inverse of a 4x4 matrix from one shared routine. Both
 * methods pass their 16 floats to ComputeCofactors, which widens them to double and returns the
 * undivided inverse together with the determinant. determinant() keeps just the latter, while
 * inverse() divides by it and narrows to float at the end. Nothing is cached, so each call repeats
 * the full expansion.
 */
#include "engine/math/Matrix4x4.h"

namespace torvan {

namespace {

// Cofactor expansion in double: projection matrices mix entries of very different magnitude and
// the float cancellation in the determinant would cost most of the result's precision.
struct Cofactors {
    // The adjugate (transposed cofactors) in the same row + 4 * column layout as the input; it
    // becomes the inverse once divided by det.
    double inv[16];
    double det;
};

Cofactors ComputeCofactors(const float* f) {
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = f[i];
    Cofactors c{};
    double* inv = c.inv;
    // Each entry is a signed 3x3 minor, negative where row + column is odd. The transpose is built
    // in: inv[4] sits at row 0, column 1, so it is the cofactor of a[1] and uses no element from
    // row 1 or column 0.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along column 0, reusing the four cofactors that belong to a[0]..a[3]. For Scale(2,
    // 3, 4), inv[0] is 12 and the other three terms vanish, giving 24.
    c.det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    return c;
}

}  // namespace

// Narrowing can flush a tiny value to 0: a uniform scale of 1e-16 has determinant 1e-48, below
// float range, yet inverse() still succeeds on it.
float Matrix4x4::determinant() const { return static_cast<float>(ComputeCofactors(m).det); }

Matrix4x4 Matrix4x4::inverse() const {
    const Cofactors c = ComputeCofactors(m);
    // The test is exact, so a nearly singular matrix is still inverted and yields very large
    // entries. A product of four finite floats fits in a double, so a non-finite det means the
    // input held an infinity or NaN. Callers detect failure by the zero matrix.
    if (c.det == 0.0 || !std::isfinite(c.det)) return zero();
    Matrix4x4 r;
    const double invDet = 1.0 / c.det;
    for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(c.inv[i] * invDet);
    return r;
}

}  // namespace torvan
