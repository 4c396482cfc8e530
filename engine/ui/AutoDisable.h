#pragma once
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace torvan {

/// Raises `onDisable` `delay` seconds after its object is shown, typically to hide it again.
/// Hidden early, it forgets the pending event; shown again, the wait starts over.
class AutoDisable : public Component {
public:
    /// Real seconds, so a notice shown just before a pause still goes. Read when first shown, so
    /// set it while the object is still hidden.
    float delay = 0;
    Event<> onDisable;

    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Timer();

    std::optional<WaitForSecondsRealtime> wait_;
    Coroutine running_;
};

}  // namespace torvan
