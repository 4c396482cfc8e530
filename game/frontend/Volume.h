#pragma once
#include "engine/core/Component.h"

namespace torvan {

/// The master volume a profile plays at until the player sets one.
inline constexpr float kDefaultVolume = 1.0f;

/// "Volume" as the player stored it, or the default on a profile that has none yet.
float StoredVolume();
/// Sets the listener's volume to StoredVolume().
void ApplyStoredVolume();

/// Puts the player's volume on the listener when its scene starts, for scenes that play before
/// anything else would.
class RestoreVolume : public Component {
public:
    void Start() override { ApplyStoredVolume(); }
};

}  // namespace torvan
