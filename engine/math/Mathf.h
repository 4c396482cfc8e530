#pragma once
#include <cmath>
#include <concepts>
#include <initializer_list>
#include <limits>

namespace torvan {

/// Scalar helpers with the conventions the gameplay code was tuned against:
/// angles in degrees unless a name says otherwise, Lerp clamps t, Round is half-to-even.
struct Mathf {
    static constexpr float PI = 3.14159274f;
    static constexpr float Deg2Rad = PI * 2.0f / 360.0f;
    static constexpr float Rad2Deg = 1.0f / Deg2Rad;
    /// Smallest positive (denormal) float, not a general-purpose tolerance.
    static constexpr float Epsilon = 1.401298e-45f;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    static constexpr float Abs(float f) { return f < 0.0f ? -f : f; }
    static constexpr int Abs(int i) { return i < 0 ? -i : i; }
    /// 1 for zero and positive values, -1 otherwise (NaN included).
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    // Constrained so mixed calls such as Min(speed, 0) pick the float overload instead of
    // being ambiguous; only an all-int call lands here.
    template <std::same_as<int> I>
    static constexpr int Min(I a, I b) { return a < b ? a : b; }
    template <std::same_as<int> I>
    static constexpr int Max(I a, I b) { return a > b ? a : b; }
    /// 0 for an empty list.
    static constexpr float Min(std::initializer_list<float> values) {
        if (values.size() == 0) return 0.0f;
        float m = *values.begin();
        for (float v : values) if (v < m) m = v;
        return m;
    }
    /// 0 for an empty list.
    static constexpr float Max(std::initializer_list<float> values) {
        if (values.size() == 0) return 0.0f;
        float m = *values.begin();
        for (float v : values) if (v > m) m = v;
        return m;
    }

    static constexpr float Clamp(float value, float min, float max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    // Template for the same reason as Min: Clamp(someFloat, 0, 1) stays a float clamp.
    template <std::same_as<int> I>
    static constexpr int Clamp(I value, I min, I max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    /// t is clamped to [0, 1].
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    /// Where value sits between a and b, clamped to [0, 1]; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }

    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float p) { return std::exp(p); }
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float base) { return std::log(f) / std::log(base); }
    static float Log10(float f) { return std::log10(f); }
    /// Radians.
    static float Sin(float f) { return std::sin(f); }
    static float Cos(float f) { return std::cos(f); }
    static float Tan(float f) { return std::tan(f); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }

    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    static int FloorToInt(float f) { return ToIntUnchecked(std::floor(static_cast<double>(f))); }
    static int CeilToInt(float f) { return ToIntUnchecked(std::ceil(static_cast<double>(f))); }

    /// Nearest integer, ties to even (2.5 -> 2, 3.5 -> 4), whatever the FPU rounding mode is.
    static double RoundHalfEven(double v) {
        if (!std::isfinite(v)) return v;
        const double down = std::floor(v);
        // Exact: the fractional part of a double is always representable.
        const double frac = v - down;
        double r;
        if (frac < 0.5) {
            r = down;
        } else if (frac > 0.5) {
            r = down + 1.0;
        } else {
            r = std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
        }
        // Keep -0.4 -> -0 rather than +0, as a rounding of a negative number should.
        return r == 0.0 ? std::copysign(0.0, v) : r;
    }
    /// RoundHalfEven as an int; NaN and out-of-range values give INT_MIN.
    static int RoundHalfEvenToInt(double v) { return ToIntUnchecked(RoundHalfEven(v)); }
    /// Ties to even.
    static float Round(float f) { return static_cast<float>(RoundHalfEven(f)); }
    /// Ties to even.
    static int RoundToInt(float f) { return RoundHalfEvenToInt(f); }

    /// Loops t into [0, length].
    static float Repeat(float t, float length) {
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    /// Bounces t between 0 and length.
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - Abs(t - length);
    }
    /// Shortest signed difference target - current in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target) {
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return delta;
    }
    /// Degrees; goes the shorter way round, so the result may leave [0, 360) (350 -> 10 ends at 370).
    static float LerpAngle(float a, float b, float t) {
        float delta = Repeat(b - a, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return a + delta * Clamp01(t);
    }
    /// Steps current towards target by at most maxDelta without overshooting; a negative maxDelta pushes away.
    static float MoveTowards(float current, float target, float maxDelta) {
        if (Abs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }
    /// MoveTowards for degrees, wrapping at 360.
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        const float deltaAngle = DeltaAngle(current, target);
        if (-maxDelta < deltaAngle && deltaAngle < maxDelta) return target;
        target = current + deltaAngle;
        return MoveTowards(current, target, maxDelta);
    }
    /// Hermite ease between from and to; t is clamped.
    static constexpr float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }
    /// Critically damped spring towards target. smoothTime and deltaTime in seconds, maxSpeed in
    /// units per second; currentVelocity carries state between calls.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
        smoothTime = Max(0.0001f, smoothTime);
        const float omega = 2.0f / smoothTime;
        const float x = omega * deltaTime;
        const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        float change = current - target;
        const float originalTo = target;
        const float maxChange = maxSpeed * smoothTime;
        change = Clamp(change, -maxChange, maxChange);
        target = current - change;
        const float temp = (currentVelocity + omega * change) * deltaTime;
        currentVelocity = (currentVelocity - omega * temp) * exp;
        float output = target + (change + temp) * exp;
        if ((originalTo - current > 0.0f) == (output > originalTo)) {
            // Overshot: land exactly and stop. (The velocity is (output - originalTo) / deltaTime,
            // which is 0 except at deltaTime == 0 where it would be NaN.)
            output = originalTo;
            currentVelocity = 0.0f;
        }
        return output;
    }
    /// Equal within a relative 1e-6 (or a few denormals near zero).
    static bool Approximately(float a, float b) {
        return Abs(b - a) < Max(0.000001f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
    }

private:
    // NaN and out-of-range values map to INT_MIN, what an unchecked float-to-int conversion gives
    // on x86, instead of undefined behaviour.
    static int ToIntUnchecked(double v) {
        if (!(v >= -2147483648.0 && v < 2147483648.0)) return std::numeric_limits<int>::min();
        return static_cast<int>(v);
    }
};

}  // namespace torvan
