#pragma once
#include <vector>

#include "engine/math/Color.h"

namespace torvan {

/// Colour stop; time in [0, 1]. The key's alpha is ignored (alpha keys own transparency).
struct GradientColorKey {
    Color color;
    float time = 0.0f;
};

/// Alpha stop; time in [0, 1].
struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;
};

enum class GradientMode {
    /// Linear between the two surrounding keys.
    Blend,
    /// Steps: each key's value holds from just after the previous key up to and including its own time.
    Fixed,
};

/// Colour ramp over [0, 1] (sky tint by time of day, damage flashes). Colour and alpha are keyed
/// separately.
class Gradient {
public:
    /// White at 0 and 1, fully opaque.
    Gradient();

    /// Replaces all keys. Times are clamped to [0, 1] and keys are kept sorted by time (stable, so
    /// of two keys at one time the first given comes first). An empty colour list means white; an
    /// empty alpha list means opaque.
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

    /// Colour at t (clamped to [0, 1]): the first key's value before it, the last key's after it.
    Color Evaluate(float t) const;

    GradientMode mode = GradientMode::Blend;

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace torvan
