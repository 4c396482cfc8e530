/*
 * Collects one finger's swipes between polls and hands them to the frame as axis deltas. The
 * finger that goes down first owns the area until it lifts, and drags by others are ignored.
 */
#include "engine/ui/TouchLookArea.h"

#include "engine/input/InputFrame.h"
#include "engine/ui/UISystem.h"

namespace torvan {

void TouchLookArea::OnEnable() {
    pointer_ = kNone;
    pending_ = Vector2::zero();
    UISystem::Get().input().Register(this);
}

void TouchLookArea::OnDisable() {
    pointer_ = kNone;
    pending_ = Vector2::zero();
    UISystem::Get().input().Unregister(this);
}

void TouchLookArea::OnPointerDown(const PointerEventData& event) {
    if (pointer_ == kNone) pointer_ = event.pointerId;
}

void TouchLookArea::OnDrag(const PointerEventData& event) {
    // Added up, as several drag events may arrive before one poll.
    if (event.pointerId == pointer_) pending_ += event.delta * sensitivity;
}

void TouchLookArea::OnPointerUp(const PointerEventData& event) {
    // Movement not yet polled is kept, so the end of a quick swipe still counts.
    if (event.pointerId == pointer_) pointer_ = kNone;
}

void TouchLookArea::WriteInput(InputFrame& frame) {
    // Deltas: whatever moved since the last poll, then nothing until the finger moves again.
    if (pending_.x != 0) frame.SetAxis(horizontalAxis, pending_.x);
    if (pending_.y != 0) frame.SetAxis(verticalAxis, pending_.y);
    pending_ = Vector2::zero();
}

}  // namespace torvan
