#pragma once
#include <cstdint>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace torvan {

/// xoshiro128** generator: small, fast, and the same sequence on every platform and compiler
/// (unlike the standard distributions), so a seed replays a run exactly.
class RandomState {
public:
    explicit RandomState(uint64_t seed = 0) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    /// Uniform in [0, 1].
    float Value();
    /// Uniform in [min, max] (floats: both ends included, as game code expects).
    float Range(float min, float max);
    /// Uniform in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);

private:
    uint32_t s_[4]{};
};

/// Static view of the current engine's random source.
class Random {
public:
    static void InitState(int seed);
    static float value();
    static float Range(float min, float max);
    static int Range(int min, int maxExclusive);
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
};

}  // namespace torvan
