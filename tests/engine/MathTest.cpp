/*
 * Pins down the numeric behaviour of the math types: scalar helpers, vectors, quaternions,
 * colours, gradients and matrices. Most tests walk a table of inputs and expected results, with
 * edge rows for zero lengths, clamped parameters and wrapped angles. Vectors are often compared
 * with their own approximate equality; where more rounding error builds up, the helpers at the top
 * take an explicit tolerance and print both values on failure. Expected directions assume a
 * left-handed frame with x right, y up and z forward.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/math/MathTypes.h"

namespace torvan {

// Readable failure messages; found by gtest through argument-dependent lookup.
void PrintTo(const Vector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
void PrintTo(const Vector3Int& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
void PrintTo(const Color& c, std::ostream* os) { *os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")"; }

namespace {

::testing::AssertionResult VecNear(const Vector3& actual, const Vector3& expected, float tol) {
    // Each axis is judged on its own, so all three may be off by the full tolerance at once. A NaN
    // component fails, because comparing NaN is false.
    if (std::fabs(actual.x - expected.x) <= tol && std::fabs(actual.y - expected.y) <= tol &&
        std::fabs(actual.z - expected.z) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") vs expected (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ")";
}

::testing::AssertionResult ColorNear(const Color& actual, const Color& expected, float tol) {
    // Alpha is held to the same tolerance as the colour channels, so a wrong opacity fails even
    // when the colour is right.
    if (std::fabs(actual.r - expected.r) <= tol && std::fabs(actual.g - expected.g) <= tol &&
        std::fabs(actual.b - expected.b) <= tol && std::fabs(actual.a - expected.a) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", "
                                         << actual.a << ") vs expected (" << expected.r << ", " << expected.g
                                         << ", " << expected.b << ", " << expected.a << ")";
}

// Same rotation, allowing for q and -q.
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tolDeg = 0.01f) {
    // q and -q give dots of opposite sign, so the absolute value makes them equal. Normalising
    // first makes the dot the cosine of half the angle between the rotations.
    const float dot = std::fabs(Quaternion::Dot(a.normalized(), b.normalized()));
    // Rounding can push the dot just above 1, where acos would return NaN, hence the cap. Doubling
    // undoes the half angle: a dot of 0.7071 gives 45, so 90 degrees.
    const float angle = 2.0f * std::acos(std::fmin(dot, 1.0f)) * Mathf::Rad2Deg;
    if (angle <= tolDeg) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees: (" << a.x << ", " << a.y
                                         << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y << ", "
                                         << b.z << ", " << b.w << ")";
}

// Difference between two angles in degrees, ignoring whole turns.
float AngleGap(float a, float b) { return std::fabs(Mathf::DeltaAngle(a, b)); }

// ---------------------------------------------------------------- Mathf

struct RoundCase {
    // Doubles, because several inputs, such as 4503599627370495.5, can't be held by a float.
    double in;
    double expected;
};

// Ties go to the even neighbour: 2.5 to 2, but 3.5 to 4. The last entry is the largest double with
// a fraction, half below 2^52, and its even neighbour is 2^52 itself. Negative inputs that round
// to zero keep their sign.
const RoundCase kRoundCases[] = {
    {0.5, 0.0},   {1.5, 2.0},   {2.5, 2.0},     {3.5, 4.0},   {-0.5, -0.0},  {-1.5, -2.0},
    {-2.5, -2.0}, {-3.5, -4.0}, {2.4999, 2.0},  {2.5001, 3.0}, {-2.5001, -3.0}, {0.0, 0.0},
    {7.0, 7.0},   {-7.0, -7.0}, {1e15 + 0.5, 1e15}, {4503599627370495.5, 4503599627370496.0},
};

TEST(MathfRound, HalfEvenUnderEveryRoundingMode) {
    const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    // The rounding mode belongs to the thread, not to this function, so it has to be put back at
    // the end.
    const int saved = std::fegetround();
    for (int mode : modes) {
        ASSERT_EQ(std::fesetround(mode), 0);
        for (const auto& c : kRoundCases) {
            // volatile keeps the compiler from folding the call under the default mode.
            volatile double in = c.in;
            const double got = Mathf::RoundHalfEven(in);
            EXPECT_EQ(got, c.expected) << "in " << c.in << " mode " << mode;
            // -0.0 == 0.0 is true, so the comparison above can't see a lost sign.
            EXPECT_EQ(std::signbit(got), std::signbit(c.expected)) << "sign of zero for " << c.in;
            // Larger expected values, such as 1e15, don't fit an int, and casting them here would
            // be undefined; 2e9 is still below INT_MAX, 2147483647.
            if (std::fabs(c.expected) < 2e9) {
                EXPECT_EQ(Mathf::RoundHalfEvenToInt(in), static_cast<int>(c.expected)) << "in " << c.in;
            }
        }
    }
    // Without this, later tests would compute in the last mode of the list, rounding toward zero.
    std::fesetround(saved);
}

TEST(MathfRound, FloatVariantsAndEdges) {
    // The negative rows separate the functions: -2.5 rounds to -2 (even), floors to -3 and has a
    // ceiling of -2.
    const struct {
        float in;
        float rounded;
        int roundedInt;
        int floorInt;
        int ceilInt;
    } cases[] = {
        {0.5f, 0.0f, 0, 0, 1},     {1.5f, 2.0f, 2, 1, 2},     {2.5f, 2.0f, 2, 2, 3},
        {-2.5f, -2.0f, -2, -3, -2}, {-0.4f, -0.0f, 0, -1, 0}, {3.7f, 4.0f, 4, 3, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::Round(c.in), c.rounded) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.roundedInt) << c.in;
        EXPECT_EQ(Mathf::FloorToInt(c.in), c.floorInt) << c.in;
        EXPECT_EQ(Mathf::CeilToInt(c.in), c.ceilInt) << c.in;
    }
    // Values an int cannot hold must not be undefined behaviour.
    EXPECT_EQ(Mathf::RoundToInt(std::nanf("")), INT_MIN);
    // 3e9 is too large, yet it also reads INT_MIN: the value marks a number that doesn't fit and
    // is not a clamp to the nearest end.
    EXPECT_EQ(Mathf::RoundToInt(3e9f), INT_MIN);
    EXPECT_EQ(Mathf::FloorToInt(-Mathf::Infinity), INT_MIN);
}

TEST(Mathf, AngleHelpers) {
    // The result is a plus a share of the shorter turn, and is not wrapped: from 720 to 10 the
    // turn is +10, giving 730, and from 0 to 270 it is -90, so halfway is -45. The share is
    // clamped to 0..1, so 2 gives 90 and -1 gives 0.
    const struct {
        float a, b, t, lerpAngle;
    } lerpCases[] = {
        {350.0f, 10.0f, 0.5f, 360.0f},  // goes up through 360, not down through 180
        {10.0f, 350.0f, 0.5f, 0.0f},    {0.0f, 270.0f, 0.5f, -45.0f}, {0.0f, 90.0f, 0.5f, 45.0f},
        {0.0f, 90.0f, 2.0f, 90.0f},     {0.0f, 90.0f, -1.0f, 0.0f},   {720.0f, 10.0f, 1.0f, 730.0f},
    };
    for (const auto& c : lerpCases) {
        EXPECT_NEAR(Mathf::LerpAngle(c.a, c.b, c.t), c.lerpAngle, 1e-4f) << c.a << " -> " << c.b << " @ " << c.t;
    }

    // Results lie above -180 and up to 180. A half turn therefore reads +180 whichever way it was
    // written, while 181 becomes -179.
    const struct {
        float current, target, delta;
    } deltaCases[] = {
        {10.0f, 350.0f, -20.0f}, {350.0f, 10.0f, 20.0f}, {0.0f, 180.0f, 180.0f}, {0.0f, -180.0f, 180.0f},
        {0.0f, 181.0f, -179.0f}, {1080.0f, 90.0f, 90.0f}, {-45.0f, 45.0f, 90.0f}, {30.0f, 30.0f, 0.0f},
    };
    for (const auto& c : deltaCases) {
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.delta, 1e-4f) << c.current << " -> " << c.target;
    }

    // Whether the target is in reach depends on the wrapped gap: 350 to 10 is 20 degrees, so a
    // step of 5 falls short and a step of 30 arrives.
    const struct {
        float current, target, maxDelta, expected;
    } moveAngleCases[] = {
        {350.0f, 10.0f, 5.0f, 355.0f},  // shorter way is upwards through 360
        {350.0f, 10.0f, 30.0f, 10.0f},  // close enough: lands exactly on the target value
        {10.0f, 350.0f, 5.0f, 5.0f},
        {0.0f, 90.0f, 100.0f, 90.0f},
    };
    for (const auto& c : moveAngleCases) {
        EXPECT_NEAR(Mathf::MoveTowardsAngle(c.current, c.target, c.maxDelta), c.expected, 1e-4f)
            << c.current << " -> " << c.target;
    }
}

TEST(Mathf, MoveTowardsNeverOvershoots) {
    // The last row fixes the meaning of a negative step: it moves away from the target, here from
    // 0 to -3, and is not clamped.
    const struct {
        float current, target, maxDelta, expected;
    } cases[] = {
        {0.0f, 10.0f, 3.0f, 3.0f},   {0.0f, 10.0f, 20.0f, 10.0f}, {10.0f, 0.0f, 3.0f, 7.0f},
        {10.0f, 0.0f, 10.0f, 0.0f},  {5.0f, 5.0f, 1.0f, 5.0f},    {0.0f, 10.0f, -3.0f, -3.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected)
            << c.current << " -> " << c.target << " by " << c.maxDelta;
    }
}

TEST(Mathf, RepeatAndPingPong) {
    // Repeat wraps upwards for negative t, so -1 with length 3 gives 2. PingPong has a period of
    // twice the length: t = 4 has gone 1 past the top at 3 and is back at 2, and -4.5 with length
    // 2 wraps to 3.5, which mirrors to 4 - 3.5 = 0.5.
    const struct {
        float t, length, repeat, pingPong;
    } cases[] = {
        {0.0f, 3.0f, 0.0f, 0.0f},  {1.0f, 3.0f, 1.0f, 1.0f},  {3.0f, 3.0f, 0.0f, 3.0f},
        {4.0f, 3.0f, 1.0f, 2.0f},  {7.0f, 3.0f, 1.0f, 1.0f},  {-1.0f, 3.0f, 2.0f, 1.0f},
        {6.0f, 3.0f, 0.0f, 0.0f},  {5.5f, 2.0f, 1.5f, 1.5f},  {-4.5f, 2.0f, 1.5f, 0.5f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-5f) << "Repeat " << c.t << ", " << c.length;
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-5f) << "PingPong " << c.t << ", " << c.length;
    }
}

TEST(Mathf, InterpolationAndClamping) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 3.0f), 4.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, -3.0f), 2.0f);
    // Past the end the line simply goes on: 2 + (4 - 2) * 3 = 8, where the clamped version stops
    // at 4.
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 3.0f), 8.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 3.5f), 0.75f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 9.0f), 1.0f);
    // Equal ends leave no range to divide by; the answer is 0, not infinity or NaN.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(3.0f, 3.0f, 9.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    // The curve is 3t^2 - 2t^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625, scaled by 10.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 4.0f), 10.0f);

    // Zero counts as positive, whichever sign it carries, so the result is never 0.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
    EXPECT_EQ(Mathf::Clamp(7, 0, 5), 5);
    EXPECT_EQ(Mathf::Clamp(-7, 0, 5), 0);
    EXPECT_FLOAT_EQ(Mathf::Clamp(0.75f, 0, 1), 0.75f);
    EXPECT_FLOAT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Max({3.0f, -1.0f, 8.0f, 2.0f}), 8.0f);
    EXPECT_EQ(Mathf::Min({3.0f, -1.0f, 8.0f, 2.0f}), -1.0f);
    // An empty list gives 0 and does not read a first element that isn't there.
    EXPECT_EQ(Mathf::Max({}), 0.0f);
    // Integer arguments keep integer arithmetic; mixed ones fall back to float instead of failing to compile.
    static_assert(std::is_same_v<decltype(Mathf::Clamp(1, 0, 2)), int>);
    static_assert(std::is_same_v<decltype(Mathf::Clamp(0.5f, 0, 1)), float>);
    static_assert(std::is_same_v<decltype(Mathf::Max(2, 3)), int>);
    static_assert(std::is_same_v<decltype(Mathf::Max(2.0f, 3)), float>);

    // The allowance grows with the size of the values: a gap of 0.0005 passes at 1000, while one
    // of 0.00001 fails at 1.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Mathf::Approximately(1000.0f, 1000.0005f));
    // Next to zero a relative allowance would vanish, so a tiny absolute one remains: it admits
    // 1e-45, the smallest float, but not 1e-40.
    EXPECT_TRUE(Mathf::Approximately(0.0f, 1e-45f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-40f));
}

TEST(Mathf, SmoothDampSettlesWithoutOvershoot) {
    const struct {
        float from, to, smoothTime, maxSpeed, dt;
    } cases[] = {
        {0.0f, 10.0f, 0.3f, Mathf::Infinity, 1.0f / 60.0f},
        {5.0f, -5.0f, 1.0f, Mathf::Infinity, 0.1f},
        {0.0f, 100.0f, 0.5f, 4.0f, 0.05f},
        {0.0f, 1.0f, 0.0f, Mathf::Infinity, 0.02f},  // smoothTime is floored, not divided by zero
    };
    for (const auto& c : cases) {
        float value = c.from;
        float velocity = 0.0f;
        float previous = value;
        // Multiplying by the direction lets the same two checks serve a rising and a falling case.
        const float dir = c.to > c.from ? 1.0f : -1.0f;
        // The speed-limited case needs this many: 100 units at about 4 per second, in steps of
        // 0.05 s, take some 500 steps before it even slows down.
        for (int i = 0; i < 4000; ++i) {
            // The velocity is passed by reference and carries the motion from one call to the
            // next; resetting it each step would change the curve.
            value = Mathf::SmoothDamp(value, c.to, velocity, c.smoothTime, c.maxSpeed, c.dt);
            ASSERT_GE((value - previous) * dir, 0.0f) << "moved backwards at step " << i;
            ASSERT_LE((value - c.to) * dir, 0.0f) << "overshot at step " << i;
            // An infinite limit gives no bound to check. For the limited case the bound is 4 * 0.5
            // = 2 units per call.
            if (std::isfinite(c.maxSpeed)) {
                // The change is capped at maxSpeed * smoothTime per call before the spring acts.
                ASSERT_LE(std::fabs(value - previous), c.maxSpeed * c.smoothTime + 1e-4f);
            }
            previous = value;
        }
        EXPECT_NEAR(value, c.to, 1e-3f);
        EXPECT_NEAR(velocity, 0.0f, 1e-2f);
    }

    float velocity = 0.0f;
    EXPECT_EQ(Mathf::SmoothDamp(3.0f, 3.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 3.0f);
    EXPECT_EQ(velocity, 0.0f);  // a paused frame on target must not produce NaN
    velocity = 2.0f;
    // No time passes while off target: the value stays and the stored velocity survives, so motion
    // resumes after a pause where it left off.
    EXPECT_EQ(Mathf::SmoothDamp(1.0f, 3.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 1.0f);
    EXPECT_EQ(velocity, 2.0f);
}

// ---------------------------------------------------------------- vectors

TEST(Vector3, EqualityIsApproximate) {
    // 0.000005 apart is equal and 0.00002 apart is not, on whichever axis it lies. EXPECT_EQ on
    // vectors uses this operator, so those checks elsewhere have the same slack.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000005f));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.00002f));
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2.00002f, 3));
    EXPECT_TRUE(Vector2(1, 2) == Vector2(1.000005f, 2));
    EXPECT_FALSE(Vector2(1, 2) == Vector2(1.00002f, 2));
}

TEST(Vector3, BasisAndCrossFollowLeftHandedFrame) {
    // The products run in a cycle, right, up, forward; swapping the two operands would flip the
    // sign of the result.
    EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
    EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_EQ(Vector3::Cross(Vector3::forward(), Vector3::right()), Vector3::up());
    // Component by component: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
    EXPECT_EQ(Vector3::Cross({1, 2, 3}, {4, 5, 6}), Vector3(-3, 6, -3));
    EXPECT_FLOAT_EQ(Vector3::Dot({1, 2, 3}, {4, -5, 6}), 12.0f);
    EXPECT_EQ(Vector3::left(), -Vector3::right());
    EXPECT_EQ(Vector3::back(), -Vector3::forward());
    EXPECT_EQ(Vector3::down(), -Vector3::up());
    Vector3 v{1, 2, 3};
    // The index must give a reference into the vector, not a copy, so that the write shows up in
    // y.
    v[1] = 7;
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v.y, 7.0f);
    EXPECT_EQ(v[2], 3.0f);
    // Going up from two dimensions fills z with 0; going back down drops z.
    EXPECT_EQ(Vector3(Vector2(4, 5)), Vector3(4, 5, 0));
    EXPECT_EQ(Vector3(4, 5, 6).ToVector2(), Vector2(4, 5));
}

TEST(Vector3, LengthAndNormalize) {
    EXPECT_FLOAT_EQ(Vector3(2, 3, 6).magnitude(), 7.0f);
    EXPECT_FLOAT_EQ(Vector3(2, 3, 6).sqrMagnitude(), 49.0f);
    EXPECT_EQ(Vector3(0, 0, 5).normalized(), Vector3::forward());
    // The zero vector comes back, so callers get no NaN, but also no unit vector, for tiny input.
    EXPECT_EQ(Vector3(0, 0, 5e-6f).normalized(), Vector3::zero());  // below 1e-5 length counts as zero
    Vector3 v{3, 0, 4};
    v.Normalize();
    EXPECT_EQ(v, Vector3(0.6f, 0, 0.8f));
    EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {3, 4, 7}), 7.0f);
    // The length is 50, so everything is scaled by 5 / 50. The next case, of length 5 under a
    // limit of 10, must come back unscaled.
    EXPECT_EQ(Vector3::ClampMagnitude({0, 30, 40}, 5), Vector3(0, 3, 4));
    EXPECT_EQ(Vector3::ClampMagnitude({0, 3, 4}, 10), Vector3(0, 3, 4));
    EXPECT_EQ(Vector3::Scale({1, 2, 3}, {2, 3, 4}), Vector3(2, 6, 12));
    EXPECT_EQ(Vector3::Min({1, 5, 3}, {2, 4, 3}), Vector3(1, 4, 3));
    EXPECT_EQ(Vector3::Max({1, 5, 3}, {2, 4, 3}), Vector3(2, 5, 3));
}

TEST(Vector3, Angles) {
    // The axis only decides the sign: the same pair reads 45 about up and -45 about down. Exactly
    // opposite vectors have no turning side and read +180, and a zero vector reads 0. Length plays
    // no part, as the row with z = 9 shows.
    const struct {
        Vector3 from, to, axis;
        float angle, signedAngle;
    } cases[] = {
        {Vector3::forward(), Vector3::right(), Vector3::up(), 90.0f, 90.0f},
        {Vector3::forward(), Vector3::left(), Vector3::up(), 90.0f, -90.0f},
        {Vector3::forward(), Vector3::back(), Vector3::up(), 180.0f, 180.0f},
        {Vector3::forward(), Vector3(0, 0, 9), Vector3::up(), 0.0f, 0.0f},
        {Vector3::forward(), Vector3(1, 0, 1), Vector3::up(), 45.0f, 45.0f},
        {Vector3::forward(), Vector3(1, 0, 1), Vector3::down(), 45.0f, -45.0f},
        {Vector3::zero(), Vector3::right(), Vector3::up(), 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-3f);
        EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.signedAngle, 1e-3f);
    }
    EXPECT_NEAR(Vector2::Angle({1, 0}, {0, 1}), 90.0f, 1e-4f);
    // In two dimensions counter-clockwise is positive, so x to y is +90 and x to minus y is -90.
    EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, 1}), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, -1}), -90.0f, 1e-4f);
    EXPECT_EQ(Vector2::Perpendicular(Vector2::right()), Vector2::up());
}

TEST(Vector3, ProjectionAndReflection) {
    // The second vector need not have unit length: the dot is 8 and its squared length 4, so twice
    // (0, 2, 0) gives (0, 4, 0).
    EXPECT_EQ(Vector3::Project({3, 4, 5}, {0, 2, 0}), Vector3(0, 4, 0));
    EXPECT_EQ(Vector3::Project({3, 4, 5}, Vector3::zero()), Vector3::zero());
    EXPECT_EQ(Vector3::ProjectOnPlane({3, 4, 5}, {0, 2, 0}), Vector3(3, 0, 5));
    // A zero normal defines no plane, so the vector comes back whole, matching the zero projection
    // two lines up.
    EXPECT_EQ(Vector3::ProjectOnPlane({3, 4, 5}, Vector3::zero()), Vector3(3, 4, 5));
    // v - 2(v.n)n with v.n = -1 adds twice the normal: (1, -1, 0) becomes (1, 1, 0).
    EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::up()), Vector3(1, 1, 0));
    EXPECT_EQ(Vector2::Reflect({1, -1}, Vector2::up()), Vector2(1, 1));
}

TEST(Vector3, MoveTowardsStopsAtTarget) {
    // The third row covers a distance of 5, so 2.5 is half way. Start equal to target must not
    // divide by the zero distance, and a negative step moves away from the target.
    const struct {
        Vector3 current, target;
        float maxDelta;
        Vector3 expected;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 10}, 4.0f, {0, 0, 4}},
        {{0, 0, 0}, {0, 0, 10}, 40.0f, {0, 0, 10}},
        {{1, 1, 1}, {4, 5, 1}, 2.5f, {2.5f, 3.0f, 1.0f}},
        {{1, 1, 1}, {1, 1, 1}, 2.0f, {1, 1, 1}},
        {{0, 0, 0}, {0, 0, 10}, -1.0f, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Vector3::MoveTowards(c.current, c.target, c.maxDelta), c.expected);
    }
    EXPECT_EQ(Vector2::MoveTowards({0, 0}, {3, 4}, 2.5f), Vector2(1.5f, 2.0f));
    EXPECT_EQ(Vector2::MoveTowards({0, 0}, {3, 4}, 6.0f), Vector2(3, 4));
}

TEST(Vector3, SlerpRotatesDirectionAndLerpsLength) {
    // Sine and cosine of 45 degrees, the components of a unit vector half way between forward and
    // right.
    const float h = std::sqrt(0.5f);
    EXPECT_TRUE(VecNear(Vector3::Slerp(Vector3::forward(), Vector3::right(), 0.5f), {h, 0, h}, 1e-5f));
    // Direction and length are blended apart: 45 degrees of turn, and a length half way between 1
    // and 3, that is 2.
    const Vector3 mixed = Vector3::Slerp(Vector3::forward(), Vector3::right() * 3.0f, 0.5f);
    EXPECT_TRUE(VecNear(mixed, Vector3(h, 0, h) * 2.0f, 1e-5f));
    EXPECT_TRUE(VecNear(Vector3::Slerp(Vector3::forward(), Vector3::right(), 2.0f), Vector3::right(), 1e-5f));
    // Twice the 90 degree turn makes 180, so the direction goes past right and ends at back.
    EXPECT_TRUE(VecNear(Vector3::SlerpUnclamped(Vector3::forward(), Vector3::right(), 2.0f), Vector3::back(), 1e-5f));
    // Opposite directions: any perpendicular midpoint is right, but it must be unit length and perpendicular.
    const Vector3 flip = Vector3::Slerp(Vector3::forward(), Vector3::back(), 0.5f);
    EXPECT_NEAR(flip.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(flip, Vector3::forward()), 0.0f, 1e-5f);

    // The turn limit is in radians, here 45 degrees, and the last argument limits the change of
    // length: from 1 towards 4 by at most 1 gives 2.
    const Vector3 turned = Vector3::RotateTowards(Vector3::forward(), Vector3::right() * 4.0f, Mathf::PI / 4.0f, 1.0f);
    EXPECT_TRUE(VecNear(turned, Vector3(h, 0, h) * 2.0f, 1e-5f));
    // 10 radians is far more than the quarter turn needed, so it stops at the target and does not
    // spin past.
    EXPECT_TRUE(VecNear(Vector3::RotateTowards(Vector3::forward(), Vector3::right(), 10.0f, 0.0f), Vector3::right(),
                        1e-5f));
}

TEST(Vector3, SmoothDampReachesTarget) {
    Vector3 pos{0, 0, 0};
    Vector3 vel;
    const Vector3 target{3, -4, 12};
    float previousDistance = Vector3::Distance(pos, target);
    // 600 steps of 1/60 s are 10 s, or 40 smoothing times, ample for settling within 0.001.
    for (int i = 0; i < 600; ++i) {
        pos = Vector3::SmoothDamp(pos, target, vel, 0.25f, Mathf::Infinity, 1.0f / 60.0f);
        const float d = Vector3::Distance(pos, target);
        // The distance may not grow from one step to the next, which rules out overshoot in any
        // direction; the slack covers float noise once it has settled.
        ASSERT_LE(d, previousDistance + 1e-6f) << "step " << i;
        previousDistance = d;
    }
    EXPECT_TRUE(VecNear(pos, target, 1e-3f));
    EXPECT_LT(vel.magnitude(), 1e-2f);

    Vector2 p2{0, 0};
    Vector2 v2;
    // Capped at 2 units per second, the distance of about 7.07 takes roughly 3.5 s, well inside
    // the 10 s simulated.
    for (int i = 0; i < 600; ++i) p2 = Vector2::SmoothDamp(p2, {5, 5}, v2, 0.25f, 2.0f, 1.0f / 60.0f);
    EXPECT_NEAR(p2.x, 5.0f, 1e-3f);
    EXPECT_NEAR(p2.y, 5.0f, 1e-3f);
}

TEST(Vector3Int, RoundingAndArithmetic) {
    // Each component follows the tie rule separately: 2.5 goes down to 2, 3.5 up to 4 and -2.5 to
    // -2.
    EXPECT_EQ(Vector3Int::RoundToInt({2.5f, 3.5f, -2.5f}), Vector3Int(2, 4, -2));
    EXPECT_EQ(Vector3Int::RoundToInt({0.5f, 1.5f, -0.6f}), Vector3Int(0, 2, -1));
    // Rounds towards minus infinity, so -0.5 becomes -1; a plain cast to int would give 0.
    EXPECT_EQ(Vector3Int::FloorToInt({-0.5f, 1.9f, -2.0f}), Vector3Int(-1, 1, -2));
    EXPECT_EQ(Vector3Int::CeilToInt({-0.5f, 1.1f, 2.0f}), Vector3Int(0, 2, 2));
    EXPECT_EQ(Vector3Int(1, 2, 3) + Vector3Int(4, 5, 6), Vector3Int(5, 7, 9));
    EXPECT_EQ(Vector3Int(1, 2, 3) - Vector3Int(4, 5, 6), Vector3Int(-3, -3, -3));
    EXPECT_EQ(Vector3Int(1, 2, 3) * 3, Vector3Int(3, 6, 9));
    EXPECT_NE(Vector3Int(1, 2, 3), Vector3Int(1, 2, 4));
    EXPECT_EQ(static_cast<Vector3>(Vector3Int(1, -2, 3)), Vector3(1, -2, 3));
    static_assert(!std::is_convertible_v<Vector3Int, Vector3>, "conversion to Vector3 must be spelled out");
}

// ---------------------------------------------------------------- Quaternion

TEST(Quaternion, EulerAxesMatchTheLeftHandedFrame) {
    // The three angles are pitch about x, yaw about y and roll about z, in degrees. Each row turns
    // one vector, and the rows with several angles fix the order in which they apply.
    const struct {
        Vector3 euler;
        Vector3 in;
        Vector3 out;
    } cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},   // yaw right
        {{0, -90, 0}, Vector3::forward(), Vector3::left()},
        {{-90, 0, 0}, Vector3::forward(), Vector3::up()},     // negative pitch looks up
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},
        {{0, 0, 90}, Vector3::right(), Vector3::up()},        // roll
        {{0, 0, 90}, Vector3::forward(), Vector3::forward()},
        {{0, 180, 0}, Vector3(1, 2, 3), Vector3(-1, 2, -3)},
        // Roll first, then pitch, then yaw: right rolls to up, pitches to up, yaws to up.
        {{0, 90, 90}, Vector3::right(), Vector3::up()},
        // ...while forward stays forward under roll, pitches down, and yaw leaves down alone.
        {{90, 90, 90}, Vector3::forward(), Vector3::down()},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(VecNear(Quaternion::Euler(c.euler) * c.in, c.out, 1e-5f))
            << "Euler(" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")";
    }
}

TEST(Quaternion, EulerComposesZThenXThenY) {
    // The row near 89 degrees pitch comes close to where yaw and roll merge, and whole turns such
    // as 720 must act as no rotation.
    const Vector3 triples[] = {{30, 200, 10}, {10, 20, 30}, {-45, 60, 170}, {89, 1, -89}, {0, 0, 0}, {360, 720, -360}};
    for (const auto& e : triples) {
        // The rightmost factor acts first, so roll about z is applied, then pitch about x, then
        // yaw about y.
        const Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::up()) *
                                    Quaternion::AngleAxis(e.x, Vector3::right()) *
                                    Quaternion::AngleAxis(e.z, Vector3::forward());
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), composed)) << e.x << ", " << e.y << ", " << e.z;
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e.x, e.y, e.z), Quaternion::Euler(e)));
    }
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    // Angles are reported from 0 up to 360, so -30 reads 330. At a pitch of 90, yaw and roll turn
    // about the same line and only their difference counts: 30 - 20 = 10. At -90 they add up: 45 +
    // 15 = 60. In both cases roll is reported as 0.
    const struct {
        Vector3 in;
        Vector3 expected;  // what eulerAngles reports
    } cases[] = {
        {{30, 200, 10}, {30, 200, 10}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-30, -20, -10}, {330, 340, 350}},
        {{45, 370, 0}, {45, 10, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{359.99f, 0, 0}, {359.99f, 0, 0}},
        {{80, 123, 321}, {80, 123, 321}},
        // Pitch beyond 90 is reported as the equivalent pitch below 90 with yaw and roll flipped.
        {{120, 0, 0}, {60, 180, 180}},
        {{180, 0, 0}, {0, 180, 180}},
        // Straight up or down: roll folds into yaw.
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 45, 0}, {270, 45, 0}},
        {{-90, 45, 15}, {270, 60, 0}},
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::Euler(c.in);
        const Vector3 e = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            // 360 itself is excluded: a full turn has to read 0, so that each angle has one form.
            EXPECT_LT(e[i], 360.0f);
            // Compared as a gap between angles, so 0.001 and 359.999 pass as neighbours; the range
            // is checked separately above.
            EXPECT_LT(AngleGap(e[i], c.expected[i]), 0.01f)
                << "component " << i << " of Euler(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ") -> ("
                << e.x << ", " << e.y << ", " << e.z << ")";
        }
        // Even where the reported angles differ from the input, they must rebuild the same
        // rotation. The wider 0.05 allows for the error of going to angles and back.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 0.05f));
    }
}

TEST(Quaternion, EulerAnglesNeverReportsTinyNegatives) {
    // Rounding noise around zero must read as 0, not as 359.99 or as a negative angle.
    for (float a : {1e-6f, -1e-6f, 1e-4f, -1e-4f, 0.0f}) {
        const Vector3 e = Quaternion::Euler(a, a, a).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            // A plain comparison on purpose: an angle gap would let 359.99 pass as close to zero.
            EXPECT_LT(e[i], 0.01f) << "component " << i << " for " << a;
        }
    }
}

TEST(Quaternion, LookRotation) {
    // Mostly not of unit length, since the function has to normalise by itself. None is vertical;
    // that case is tested separately below.
    const Vector3 directions[] = {{1, 2, 3}, {0, 0, -1}, {-3, 0.1f, 0}, {0.2f, -0.9f, 0.1f}, {0, 0, 1}};
    for (const auto& d : directions) {
        const Quaternion q = Quaternion::LookRotation(d);
        EXPECT_TRUE(VecNear(q * Vector3::forward(), d.normalized(), 1e-5f));
        const Vector3 up = q * Vector3::up();
        EXPECT_NEAR(Vector3::Dot(up, d.normalized()), 0.0f, 1e-5f);
        // Up leans with the view but stays above the horizon, so the result is never upside down.
        EXPECT_GT(up.y, 0.0f);
        // Right stays horizontal when up is world up.
        EXPECT_NEAR((q * Vector3::right()).y, 0.0f, 1e-5f);
    }
    // Rebuilding a rotation from its own forward and up gives it back.
    const Vector3 eulers[] = {{30, 200, 10}, {-60, 45, 170}, {10, 20, 30}, {0, 270, 0}};
    for (const auto& e : eulers) {
        const Quaternion q = Quaternion::Euler(e);
        // Forward and up together fix all three degrees of freedom, so roll comes back as well,
        // such as the 170 of the second row.
        EXPECT_TRUE(SameRotation(Quaternion::LookRotation(q * Vector3::forward(), q * Vector3::up()), q));
    }
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0)));
    // Looking straight up needs another up vector. With back as the top of the view the answer is
    // a plain pitch of -90.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::up(), Vector3::back()), Quaternion::Euler(-90, 0, 0)));
    // Degenerate input: forward along up still faces forward; zero forward is identity.
    EXPECT_TRUE(VecNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up(), 1e-5f));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity()));
}

TEST(Quaternion, FromToRotation) {
    // Opposite pairs are the hard rows: their cross product is zero, so a perpendicular axis has
    // to be found some other way. The last row differs in length alone and must give no turn.
    const struct {
        Vector3 from, to;
    } cases[] = {
        {Vector3::forward(), Vector3::right()}, {Vector3::up(), {1, 1, 1}},    {{1, 2, 3}, {-3, 0.5f, 2}},
        {Vector3::forward(), Vector3::back()},  {Vector3::right(), Vector3::left()}, {{1, 1, 0}, {-1, -1, 0}},
        {{0, 3, 0}, {0, 5, 0}},
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-5f);
        // Both sides are normalised, because a rotation keeps length and could not turn (0, 3, 0)
        // into (0, 5, 0).
        EXPECT_TRUE(VecNear(q * c.from.normalized(), c.to.normalized(), 1e-5f));
        // Shortest arc: the turn is exactly the angle between the vectors.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), Vector3::Angle(c.from, c.to), 0.05f);
    }
    EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity()));
}

TEST(Quaternion, AngleAxisInverseAndAngle) {
    // The axis has length 1.414; it must be normalised inside, or the quaternion would not be a
    // pure rotation and the angle would not come back as 70.
    const Quaternion q = Quaternion::AngleAxis(70.0f, {1, 1, 0});
    float angle = 0.0f;
    Vector3 axis;
    q.ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.0f, 1e-3f);
    EXPECT_TRUE(VecNear(axis, Vector3(1, 1, 0).normalized(), 1e-5f));
    Quaternion::identity().ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 0.0f, 1e-3f);
    // No turn has no axis of its own, so a fixed one, right, is returned in place of a zero vector
    // or NaN.
    EXPECT_EQ(axis, Vector3::right());
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(30.0f, Vector3::zero()), Quaternion::identity()));

    const Quaternion r = Quaternion::Euler(30, 200, 10);
    EXPECT_TRUE(r * Quaternion::Inverse(r) == Quaternion::identity());
    EXPECT_TRUE(VecNear(Quaternion::Inverse(r) * (r * Vector3(1, 2, 3)), Vector3(1, 2, 3), 1e-5f));

    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::AngleAxis(30, {0, 1, 1})), 30.0f, 1e-3f);
    // Across zero, 10 and 350 are 20 apart, not 340.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0)), 20.0f, 1e-3f);
    const Quaternion negated{-r.x, -r.y, -r.z, -r.w};
    // Angle ignores the sign of the dot, so q and -q are 0 degrees apart even though they compare
    // unequal below.
    EXPECT_NEAR(Quaternion::Angle(r, negated), 0.0f, 1e-3f);
    // == compares the 4D dot, so the sign-flipped quaternion does not compare equal.
    EXPECT_FALSE(r == negated);
    // A nudge of 0.00001 in one component still counts as equal, while one degree of yaw in the
    // next line does not.
    EXPECT_TRUE(r == Quaternion::Normalize({r.x + 1e-5f, r.y, r.z, r.w}));
    EXPECT_FALSE(r == Quaternion::Euler(30, 201, 10));
    // A zero quaternion can't be scaled to unit length, so it falls back to no rotation.
    EXPECT_TRUE(SameRotation(Quaternion::Normalize({0, 0, 0, 0}), Quaternion::identity()));
    EXPECT_NEAR((Quaternion{1, 2, 3, 4}.normalized().w), 4.0f / std::sqrt(30.0f), 1e-6f);
}

TEST(Quaternion, Interpolation) {
    const Quaternion a = Quaternion::identity();
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 22.5f, 0)));
    // The parameter is clamped to 1, so it ends at b; the unclamped version below goes on to twice
    // the turn, 180.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 3.0f), b));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0)));
    // Close rotations take the normalised-lerp path; still lands halfway.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, Quaternion::Euler(0, 10, 0), 0.5f), Quaternion::Euler(0, 5, 0)));
    // Short way round even when handed the negated form of the target.
    const Quaternion far = Quaternion::Euler(0, 300, 0);
    const Quaternion farNegated{-far.x, -far.y, -far.z, -far.w};
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, far, 0.5f), Quaternion::Euler(0, 330, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, farNegated, 0.5f), Quaternion::Euler(0, 330, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, farNegated, 0.5f), Quaternion::Euler(0, 330, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, -1.0f), a));
    // Blending components alone gives a quaternion shorter than 1, so the result has to be
    // normalised again.
    const Quaternion lerped = Quaternion::LerpUnclamped(a, b, 0.3f);
    EXPECT_NEAR(Quaternion::Dot(lerped, lerped), 1.0f, 1e-5f);

    // The limit is in degrees here, unlike the one of Vector3::RotateTowards, which takes radians.
    const Quaternion step = Quaternion::RotateTowards(a, b, 30.0f);
    EXPECT_NEAR(Quaternion::Angle(a, step), 30.0f, 1e-2f);
    EXPECT_TRUE(SameRotation(step, Quaternion::Euler(0, 30, 0)));
    // 200 is more than the 90 between them, so it stops exactly at b.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 200.0f), b));
}

// ---------------------------------------------------------------- Color / Gradient

TEST(Color, ArithmeticAndNamedColours) {
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f, 0.4f) + Color(0.1f, 0.1f, 0.1f, 0.1f), Color(0.2f, 0.3f, 0.4f, 0.5f));
    EXPECT_EQ(Color(0.5f, 0.5f, 1, 1) * Color(0.5f, 1, 0.5f, 0.5f), Color(0.25f, 0.5f, 0.5f, 0.5f));
    // Scaling does not clamp, and it includes alpha, so channels above 1 survive.
    EXPECT_EQ(Color(0.5f, 0.5f, 1, 1) * 2.0f, Color(1, 1, 2, 2));
    EXPECT_EQ(Color(0.5f, 0.5f, 1, 1) / 2.0f, Color(0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_EQ(Color(1, 1, 1).a, 1.0f);
    EXPECT_EQ(Color::clear().a, 0.0f);
    // The named yellow is not pure (1, 1, 0): its green is a little under 1 and its blue a little
    // above 0.
    EXPECT_TRUE(ColorNear(Color::yellow(), {1.0f, 0.921568632f, 0.0156862754f, 1.0f}, 1e-6f));
    EXPECT_EQ(Color::grey(), Color::gray());
    EXPECT_FLOAT_EQ(Color::white().grayscale(), 1.0f);
    // Red alone contributes 0.299, and white gives 1, so the channel weights sum to 1.
    EXPECT_FLOAT_EQ(Color::red().grayscale(), 0.299f);
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.25f), Color(0.25f, 0.25f, 0.25f, 1));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 4.0f), Color::white());
    // Clear is zero in all channels, so going twice as far doubles the target, alpha included.
    EXPECT_EQ(Color::LerpUnclamped(Color::clear(), Color(0.5f, 0, 0, 0.5f), 2.0f), Color(1, 0, 0, 1));
}

TEST(Color, HsvKnownValuesAndRoundTrip) {
    const struct {
        // For (0.2, 0.6, 0.4) the spread is 0.4: saturation is 0.4 / 0.6 = 2/3, and with green
        // largest the hue is (2 + (0.4 - 0.2) / 0.4) / 6 = 5/12. Greys have no hue and report 0,
        // and black does not divide by its zero value.
        Color rgb;
        float h, s, v;
    } cases[] = {
        {Color::red(), 0.0f, 1.0f, 1.0f},
        {Color::green(), 1.0f / 3.0f, 1.0f, 1.0f},
        {Color::blue(), 2.0f / 3.0f, 1.0f, 1.0f},
        {Color::magenta(), 5.0f / 6.0f, 1.0f, 1.0f},
        {Color(0.5f, 0.25f, 0.25f), 0.0f, 0.5f, 0.5f},
        {Color(0.2f, 0.6f, 0.4f), 5.0f / 12.0f, 2.0f / 3.0f, 0.6f},
        {Color::gray(), 0.0f, 0.0f, 0.5f},
        {Color::black(), 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // Out of range on purpose, so an output that is never written fails the checks.
        float h = -1, s = -1, v = -1;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-5f) << c.rgb.r << ", " << c.rgb.g << ", " << c.rgb.b;
        EXPECT_NEAR(s, c.s, 1e-5f);
        EXPECT_NEAR(v, c.v, 1e-5f);
        EXPECT_TRUE(ColorNear(Color::HSVToRGB(h, s, v), c.rgb, 1e-5f));
    }
    // A sweep of hues, including values that hit sector boundaries.
    for (int i = 0; i <= 24; ++i) {
        const float hue = static_cast<float>(i) / 24.0f;
        const Color rgb = Color::HSVToRGB(hue, 0.7f, 0.9f);
        float h, s, v;
        Color::RGBToHSV(rgb, h, s, v);
        // Compared as angles, because the last hue, 1, is the same as 0 and may come back as
        // either.
        EXPECT_LT(std::fabs(Mathf::DeltaAngle(h * 360.0f, hue * 360.0f)), 1e-3f) << "hue " << hue;
        EXPECT_NEAR(s, 0.7f, 1e-5f);
        EXPECT_NEAR(v, 0.9f, 1e-5f);
    }
    EXPECT_TRUE(ColorNear(Color::HSVToRGB(1.0f, 1.0f, 1.0f), Color::red(), 1e-6f));
    // The last argument lets values above 1 through. Without it the finished channels are clamped:
    // (2, 1, 1) becomes white, whereas clamping the value first would have given (1, 0.5, 0.5).
    EXPECT_TRUE(ColorNear(Color::HSVToRGB(0.0f, 0.5f, 2.0f, true), {2.0f, 1.0f, 1.0f, 1.0f}, 1e-6f));
    EXPECT_TRUE(ColorNear(Color::HSVToRGB(0.0f, 0.5f, 2.0f, false), {1.0f, 1.0f, 1.0f, 1.0f}, 1e-6f));
}

TEST(Color, FromHex) {
    // In the short forms each digit is doubled: 8 becomes 88, which is 136. Without alpha digits
    // the colour is opaque. The leading # is required, and only 3, 4, 6 or 8 digits are accepted.
    const struct {
        const char* text;
        bool ok;
        Color expected;
    } cases[] = {
        {"#FF8000", true, {1.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
        {"#ff800080", true, {1.0f, 128.0f / 255.0f, 0.0f, 128.0f / 255.0f}},
        {"#000000", true, {0, 0, 0, 1}},
        {"#F80", true, {1.0f, 136.0f / 255.0f, 0.0f, 1.0f}},
        {"#F808", true, {1.0f, 136.0f / 255.0f, 0.0f, 136.0f / 255.0f}},
        {"FF8000", false, {}},
        {"#GG0000", false, {}},
        {"#12345", false, {}},
        {"#1234567", false, {}},
        {"#", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        const auto parsed = Color::FromHex(c.text);
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        if (parsed) {
            EXPECT_TRUE(ColorNear(*parsed, c.expected, 1e-6f)) << c.text;
        }
    }
}

TEST(Gradient, DefaultIsOpaqueWhite) {
    const Gradient g;
    EXPECT_EQ(g.mode, GradientMode::Blend);
    ASSERT_EQ(g.colorKeys().size(), 2u);
    ASSERT_EQ(g.alphaKeys().size(), 2u);
    // Times outside 0 to 1 are included, so the default must hold beyond its keys too.
    for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f}) EXPECT_EQ(g.Evaluate(t), Color::white()) << t;
}

TEST(Gradient, EvaluateBlendAndFixed) {
    Gradient g;
    // Colour and alpha have their own key lists with their own times. Here alpha falls from 1 to 0
    // by 0.5, while the colours change at 0.2, 0.6 and 1.
    g.SetKeys({{Color::red(), 0.2f}, {Color::green(), 0.6f}, {Color::blue(), 1.0f}},
              {{1.0f, 0.0f}, {0.0f, 0.5f}});
    // At 0.25 the blend is 0.05 / 0.4 = 0.125 of the way from red to green, and alpha is half way
    // down. Fixed mode takes the first key at or after t: green for 0.25, but still red at exactly
    // 0.2.
    const struct {
        float t;
        Color blend;
        Color fixed;
    } cases[] = {
        {-5.0f, {1, 0, 0, 1}, {1, 0, 0, 1}},           // clamped to 0: before the first keys
        {0.0f, {1, 0, 0, 1}, {1, 0, 0, 1}},
        {0.2f, {1, 0, 0, 0.6f}, {1, 0, 0, 0}},         // exactly on a colour key
        {0.25f, {0.875f, 0.125f, 0, 0.5f}, {0, 1, 0, 0}},
        {0.4f, {0.5f, 0.5f, 0, 0.2f}, {0, 1, 0, 0}},
        {0.5f, {0.25f, 0.75f, 0, 0.0f}, {0, 1, 0, 0}},
        {0.6f, {0, 1, 0, 0}, {0, 1, 0, 0}},
        {0.7f, {0, 0.75f, 0.25f, 0}, {0, 0, 1, 0}},   // alpha after its last key holds it
        {1.0f, {0, 0, 1, 0}, {0, 0, 1, 0}},
        {7.0f, {0, 0, 1, 0}, {0, 0, 1, 0}},            // clamped to 1
    };
    for (const auto& c : cases) {
        // The mode is switched on the same gradient without setting the keys again, so it must be
        // read at each evaluation.
        g.mode = GradientMode::Blend;
        EXPECT_TRUE(ColorNear(g.Evaluate(c.t), c.blend, 1e-5f)) << "blend t=" << c.t;
        g.mode = GradientMode::Fixed;
        EXPECT_TRUE(ColorNear(g.Evaluate(c.t), c.fixed, 1e-5f)) << "fixed t=" << c.t;
    }
}

TEST(Gradient, SetKeysSortsAndClampsTimes) {
    Gradient g;
    // Given out of order and out of range: 1.5 is clamped to 1 and -0.5 to 0, and then blue ends
    // up last.
    g.SetKeys({{Color::blue(), 1.5f}, {Color::red(), -0.5f}, {Color::green(), 0.5f}}, {{0.5f, 0.3f}});
    ASSERT_EQ(g.colorKeys().size(), 3u);
    EXPECT_EQ(g.colorKeys()[0].time, 0.0f);
    EXPECT_EQ(g.colorKeys()[0].color, Color::red());
    EXPECT_EQ(g.colorKeys()[2].time, 1.0f);
    EXPECT_EQ(g.colorKeys()[2].color, Color::blue());
    // Half way between red at 0 and green at 0.5. The single alpha key applies at all times, not
    // only at its own.
    EXPECT_TRUE(ColorNear(g.Evaluate(0.25f), {0.5f, 0.5f, 0, 0.5f}, 1e-5f));

    // Two keys at the same time make a hard edge.
    g.SetKeys({{Color::black(), 0.0f}, {Color::red(), 0.5f}, {Color::blue(), 0.5f}, {Color::white(), 1.0f}}, {});
    // Just before the edge it is 0.49 / 0.5 = 0.98 of red, and just after it is 0.02 from blue
    // towards white. With no alpha keys, alpha is 1.
    EXPECT_TRUE(ColorNear(g.Evaluate(0.49f), {0.98f, 0, 0, 1}, 1e-5f));
    EXPECT_TRUE(ColorNear(g.Evaluate(0.51f), {0.02f, 0.02f, 1, 1}, 1e-5f));

    // With no keys at all there is nothing to blend, and the result is opaque white.
    g.SetKeys({}, {});
    EXPECT_EQ(g.Evaluate(0.5f), Color::white());
}

// ---------------------------------------------------------------- Matrix4x4

TEST(Matrix4x4, TrsMatchesScaleRotateTranslate) {
    // The last row has a negative scale, which mirrors y, so the order of scale and rotation shows
    // in the result.
    const struct {
        Vector3 pos;
        Vector3 euler;
        Vector3 scale;
    } transforms[] = {
        {{1, 2, 3}, {30, 200, 10}, {2, 3, 4}},
        {{-5, 0, 12}, {0, 90, 0}, {1, 1, 1}},
        {{0, 0, 0}, {-60, 10, 80}, {0.5f, -1, 2}},
    };
    const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0.5f, -2, 7}, {-3, 4, -1}};
    for (const auto& t : transforms) {
        const Quaternion rot = Quaternion::Euler(t.euler);
        const Matrix4x4 m = Matrix4x4::TRS(t.pos, rot, t.scale);
        // The rightmost matrix acts first: scale, then rotate, then translate. Another order would
        // turn or stretch the offset as well.
        EXPECT_TRUE(m == Matrix4x4::Translate(t.pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(t.scale));
        for (const auto& p : points) {
            const Vector3 expected = rot * Vector3::Scale(t.scale, p) + t.pos;
            EXPECT_TRUE(VecNear(m.MultiplyPoint(p), expected, 1e-4f));
            EXPECT_TRUE(VecNear(m.MultiplyPoint3x4(p), expected, 1e-4f));
            // A vector has direction but no place, so the expected value leaves out the
            // translation.
            EXPECT_TRUE(VecNear(m.MultiplyVector(p), rot * Vector3::Scale(t.scale, p), 1e-4f));
        }
    }
}

TEST(Matrix4x4, InverseAndTranspose) {
    // Covers an affine transform, both projections and a full view-projection product, whose z
    // flip turns a forward of +z into the -z that the projections look along.
    const Matrix4x4 matrices[] = {
        Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(30, 200, 10), {2, 3, 4}),
        Matrix4x4::Perspective(60.0f, 16.0f / 9.0f, 0.1f, 1000.0f),
        Matrix4x4::Ortho(-10, 10, -5, 5, 0.5f, 100),
        Matrix4x4::Perspective(75.0f, 1.5f, 0.3f, 500.0f) *
            Matrix4x4::TRS({4, 5, 6}, Quaternion::Euler(-20, 45, 5), {1, 1, -1}).inverse(),
    };
    for (const auto& m : matrices) {
        // Multiplied from both sides, because matrix products depend on order and a faulty inverse
        // might pass on one side.
        const Matrix4x4 a = m.inverse() * m;
        const Matrix4x4 b = m * m.inverse();
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(a(r, c), r == c ? 1.0f : 0.0f, 1e-4f) << r << "," << c;
                EXPECT_NEAR(b(r, c), r == c ? 1.0f : 0.0f, 1e-4f) << r << "," << c;
                // Compared exactly, since transposing only moves elements and does no arithmetic.
                EXPECT_EQ(m.transpose()(c, r), m(r, c));
            }
        }
    }
    EXPECT_FLOAT_EQ(Matrix4x4::Scale({2, 3, 4}).determinant(), 24.0f);
    const Matrix4x4 singular = Matrix4x4::Scale({1, 0, 1});
    // A scale of 0 flattens y and can't be undone. The zero matrix is the answer, so a caller can
    // recognise it instead of getting infinities.
    EXPECT_TRUE(singular.inverse() == Matrix4x4::zero());
    EXPECT_FALSE(Matrix4x4::identity() == Matrix4x4::zero());
}

TEST(Matrix4x4, LayoutAndProjections) {
    // Column-major: translation sits in elements 12..14 for a direct GL upload.
    const Matrix4x4 t = Matrix4x4::Translate({7, 8, 9});
    EXPECT_EQ(t.data()[12], 7.0f);
    EXPECT_EQ(t.data()[13], 8.0f);
    EXPECT_EQ(t.data()[14], 9.0f);
    // The arguments are row, then column, so this is the same element as data()[12]: column 3 * 4
    // + row 0.
    EXPECT_EQ(t(0, 3), 7.0f);
    EXPECT_EQ(t.GetPosition(), Vector3(7, 8, 9));

    const float nearZ = 0.5f, farZ = 200.0f;
    const Matrix4x4 p = Matrix4x4::Perspective(90.0f, 2.0f, nearZ, farZ);
    // The camera looks along -z, and depth runs from -1 at the near plane to 1 at the far plane.
    // Getting these values needs the divide by w inside MultiplyPoint.
    EXPECT_NEAR(p.MultiplyPoint({0, 0, -nearZ}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, -farZ}).z, 1.0f, 1e-4f);
    // 90 degree vertical fov: a point at 45 degrees up lands on the top edge; aspect 2 halves x.
    EXPECT_TRUE(VecNear(p.MultiplyPoint({4, 4, -4}), {0.5f, 1.0f, p.MultiplyPoint({0, 0, -4}).z}, 1e-5f));

    const Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 1, 11);
    // Opposite corners of the box must land on opposite corners of the unit cube; near and far are
    // distances, so they lie at z = -1 and z = -11.
    EXPECT_TRUE(VecNear(o.MultiplyPoint({4, 2, -1}), {1, 1, -1}, 1e-5f));
    EXPECT_TRUE(VecNear(o.MultiplyPoint({-4, -2, -11}), {-1, -1, 1}, 1e-5f));

    // This places an object at the first point with its forward towards the second; it is not a
    // view matrix, which would be the inverse. Facing +z needs no turn, so only the translation is
    // left.
    const Matrix4x4 look = Matrix4x4::LookAt({1, 2, 3}, {1, 2, 13}, Vector3::up());
    EXPECT_TRUE(look == Matrix4x4::Translate({1, 2, 3}));
    // Looking along x turns forward to right, and up must stay up.
    const Matrix4x4 look2 = Matrix4x4::LookAt({0, 0, 0}, {5, 0, 0}, Vector3::up());
    EXPECT_TRUE(VecNear(look2.MultiplyVector(Vector3::forward()), Vector3::right(), 1e-5f));
    EXPECT_TRUE(VecNear(look2.MultiplyVector(Vector3::up()), Vector3::up(), 1e-5f));
}

}  // namespace
}  // namespace torvan
