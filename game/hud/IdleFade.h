#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerHandler.h"

namespace torvan {

/// Dims a group of on-screen controls when the player has left them alone for a while (wired
/// to a UIElement's idle event), and brings them back at the next touch on any of them.
class IdleFade : public Component, public IPointerHandler {
public:
    Ref<CanvasGroup> group;
    float idleAlpha = 0.3f;

    void Fade() {
        if (CanvasGroup* g = group.Get()) g->alpha = idleAlpha;
    }
    void OnPointerDown(const PointerEventData& /*event*/) override {
        if (CanvasGroup* g = group.Get()) g->alpha = 1;
    }
};

}  // namespace torvan
