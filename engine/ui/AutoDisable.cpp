/*
 * Runs one timer coroutine per enabling, cancelling the previous one first, and raises an event
 * when the wait ends.
 */
#include "engine/ui/AutoDisable.h"

namespace torvan {

void AutoDisable::OnEnable() {
    if (!wait_) wait_ = WaitForSecondsRealtime{delay};
    StopCoroutine(running_);
    running_ = StartCoroutine(Timer());
}

void AutoDisable::OnDisable() {
    StopCoroutine(running_);
    running_ = {};
}

Routine AutoDisable::Timer() {
    co_await *wait_;
    // Cleared before the event, since a listener may hide this object and so run OnDisable from
    // inside this coroutine.
    running_ = {};
    if (onDisable.GetListenerCount() > 0) onDisable.Invoke();
}

}  // namespace torvan
