/*
 * Tints the image from white to glow and back once per period, a little further each frame.
 */
#include "game/menu/MenuPulse.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace torvan {

void MenuPulse::Awake() { image_ = gameObject()->GetComponent<Image>(); }

void MenuPulse::Update() {
    Image* image = image_.Get();
    if (!image || period <= 0) return;
    phase_ = std::fmod(phase_ + Time::deltaTime() / period, 1.0f);
    // Eases both ends: phase 0 gives 0 (white), 0.25 gives 0.5, 0.5 gives 1 (glow).
    const float t = 0.5f - 0.5f * std::cos(phase_ * 6.2831853f);
    image->color = Color(1 + (glow.r - 1) * t, 1 + (glow.g - 1) * t, 1 + (glow.b - 1) * t, 1 + (glow.a - 1) * t);
}

}  // namespace torvan
