/*
 * Adds up unscaled frame time and deactivates its own object at the limit.
 */
#include "game/hud/AutoHide.h"

#include "engine/core/Time.h"

namespace torvan {

void AutoHide::Update() {
    shownFor_ += Time::unscaledDeltaTime();
    if (shownFor_ >= seconds) gameObject()->SetActive(false);
}

}  // namespace torvan
