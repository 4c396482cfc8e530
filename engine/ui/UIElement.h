#pragma once
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/ui/PointerHandler.h"

namespace torvan {

/// Raises `onDelayAfterLastTouched` a long while after the player lifts a finger from any
/// element that carries one. The press and release flags are shared by every element and
/// cleared only when the event fires, so the first release arms the timer and later touches
/// neither restart nor cancel it; the next touch after the event arms it again.
class UIElement : public Component, public IPointerHandler {
public:
    static inline bool isPointerDown = false;
    static inline bool isPointerUp = false;

    /// Real seconds; read at start.
    float delayAfterLastTouched = 120;
    Event<> onDelayAfterLastTouched;

    void OnPointerDown();
    void OnPointerUp();

    void Start() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& /*event*/) override { OnPointerDown(); }
    void OnPointerUp(const PointerEventData& /*event*/) override { OnPointerUp(); }

private:
    Routine Timer();

    std::optional<WaitForSecondsRealtime> wait_;
    Coroutine running_;
};

}  // namespace torvan
