#pragma once
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace torvan {

/// Keeps an element out of sight and out of reach of taps while `when` holds, without touching
/// whether the game has it shown: the weapon bar while the hands are full (it would hide what
/// they hold), the HUD's fire button while the touch controls bring their own.
class GiveWay : public Component {
public:
    std::function<bool()> when;

    void LateUpdate() override {
        auto* group = GetComponent<CanvasGroup>();
        if (!group) group = gameObject()->AddComponent<CanvasGroup>();
        const bool away = when && when();
        group->alpha = away ? 0.0f : 1.0f;
        group->blocksRaycasts = !away;
        group->interactable = !away;
    }
};

}  // namespace torvan
