/*
 * Produces a repeatable stream of random numbers and shapes it into floats, integers and points.
 * The Random functions share the current engine's RandomState, so both the order and the number of
 * draws decide what later calls return. The circle and sphere functions redraw until a point fits,
 * and so use up a varying number of draws.
 */
#include "engine/core/Random.h"

#include <cassert>
#include <cmath>

#include "engine/core/Engine.h"

namespace torvan {
namespace {

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must be 1 to 31; at 0 the right shift would be by 32, which is undefined.
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

RandomState& R() {
    Engine* e = Engine::Current();
    assert(e && "Random needs an engine");
    return e->random();
}

}  // namespace

void RandomState::Seed(uint64_t seed) {
    uint64_t x = seed;
    // Two 64-bit outputs fill the four words. SplitMix never gives zero twice running, so even
    // seed 0 avoids the all-zero state, from which the generator would return only zeros.
    for (int i = 0; i < 4; i += 2) {
        const uint64_t v = SplitMix(x);
        s_[i] = static_cast<uint32_t>(v);
        s_[i + 1] = static_cast<uint32_t>(v >> 32);
    }
}

uint32_t RandomState::NextU32() {
    const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

float RandomState::Value() {
    // 24 random bits over 2^24 - 1 reach both 0 and 1 exactly.
    return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float RandomState::Range(float min, float max) { return min + (max - min) * Value(); }

int RandomState::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widened first, since the span of the full int range overflows an int. For Range(1, 7) the
    // span is 6, and a draw of 2^31 gives (2^31 * 6) >> 32 = 3, so the result is 4.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Multiply-shift keeps the draw unbiased enough for game use and fully deterministic.
    const uint64_t r = (static_cast<uint64_t>(NextU32()) * span) >> 32;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r));
}

void Random::InitState(int seed) { R().Seed(static_cast<uint64_t>(static_cast<uint32_t>(seed))); }
float Random::value() { return R().Value(); }
float Random::Range(float min, float max) { return R().Range(min, max); }
int Random::Range(int min, int maxExclusive) { return R().Range(min, maxExclusive); }

Vector2 Random::insideUnitCircle() {
    auto& r = R();
    for (;;) {
        Vector2 v(r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f));
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Vector3 Random::insideUnitSphere() {
    auto& r = R();
    for (;;) {
        Vector3 v(r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f));
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 v = insideUnitSphere();
        // Vectors no longer than 0.001 are redrawn, as they are too short to give a dependable
        // direction.
        if (v.sqrMagnitude() > 1e-6f) return v.normalized();
    }
}

}  // namespace torvan
