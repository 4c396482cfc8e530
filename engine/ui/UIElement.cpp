#include "engine/ui/UIElement.h"

namespace torvan {

void UIElement::Start() {
    if (!wait_) wait_ = WaitForSecondsRealtime{delayAfterLastTouched};
}

void UIElement::OnPointerDown() {
    if (isPointerDown) return;
    isPointerDown = true;
    StopCoroutine(running_);
    running_ = {};
}

void UIElement::OnPointerUp() {
    if (isPointerUp) return;
    isPointerUp = true;
    if (!wait_) wait_ = WaitForSecondsRealtime{delayAfterLastTouched};  // touched before its first frame
    running_ = StartCoroutine(Timer());
}

// The armed timer dies with its element. Left set, the shared flags would keep every other
// element from ever arming again, so the idle event would never come back.
void UIElement::OnDisable() {
    if (!running_) return;
    StopCoroutine(running_);
    running_ = {};
    isPointerDown = isPointerUp = false;
}

Routine UIElement::Timer() {
    co_await *wait_;
    running_ = {};
    if (!isPointerUp) co_return;
    onDelayAfterLastTouched.Invoke();
    isPointerDown = isPointerUp = false;
}

}  // namespace torvan
