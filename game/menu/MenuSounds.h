#pragma once
// The menu's own sounds, made from a few sine partials the first time something plays them.
#include <memory>

#include "engine/audio/AudioClip.h"

namespace torvan::menu {

/// The menu character's idle coo.
std::shared_ptr<AudioClip> CooSound();
/// The wheel's ratchet while it turns (loops).
std::shared_ptr<AudioClip> WheelTicks();
/// The prize chime.
std::shared_ptr<AudioClip> PrizeChime();

}  // namespace torvan::menu
