/*
 * Keeps two sorted key lists, colour and alpha, and samples both with one shared template. SetKeys
 * does the clamping and sorting that the search in EvaluateKeys depends on, and Evaluate joins the
 * two results into one colour.
 */
#include "engine/math/Gradient.h"

#include <algorithm>
#include <utility>

#include "engine/math/Mathf.h"

namespace torvan {

namespace {

// Shared by colour and alpha: finds the keys around t and blends or steps between them.
template <typename Key, typename Value, typename Get, typename Mix>
Value EvaluateKeys(const std::vector<Key>& keys, float t, GradientMode mode, Value fallback, Get get, Mix mix) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    // Finds the first key at or after t. With keys at 0.2 and 0.6, t 0.3 blends a quarter of the
    // way, while Fixed returns the 0.6 key. Two inner keys at one time make a hard jump when
    // blending: t exactly there gives the first, and anything just later starts from the second.
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            if (mode == GradientMode::Fixed) return get(keys[i]);
            // keys[i - 1].time < t here, so the span is never zero.
            const float span = keys[i].time - keys[i - 1].time;
            return mix(get(keys[i - 1]), get(keys[i]), (t - keys[i - 1].time) / span);
        }
    }
    // A NaN t fails every comparison above and ends here.
    return get(keys.back());
}

}  // namespace

Gradient::Gradient()
    : colorKeys_{{Color::white(), 0.0f}, {Color::white(), 1.0f}}, alphaKeys_{{1.0f, 0.0f}, {1.0f, 1.0f}} {}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    for (auto& k : colorKeys) k.time = Mathf::Clamp01(k.time);
    for (auto& k : alphaKeys) k.time = Mathf::Clamp01(k.time);
    const auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    std::stable_sort(colorKeys.begin(), colorKeys.end(), byTime);
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), byTime);
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::Evaluate(float t) const {
    t = Mathf::Clamp01(t);
    Color c = EvaluateKeys(
        colorKeys_, t, mode, Color::white(), [](const GradientColorKey& k) { return k.color; },
        [](const Color& a, const Color& b, float f) { return Color::LerpUnclamped(a, b, f); });
    // Overwrites the alpha blended from the colour keys.
    c.a = EvaluateKeys(
        alphaKeys_, t, mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; },
        [](float a, float b, float f) { return Mathf::LerpUnclamped(a, b, f); });
    return c;
}

}  // namespace torvan
