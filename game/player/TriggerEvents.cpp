#include "game/player/TriggerEvents.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"

namespace torvan {

bool TriggerEvents::Matches(const Collider* other) const { return other && other->CompareTag(m_tag); }

void TriggerEvents::OnTriggerEnter(Collider* other) {
    if (Matches(other)) onTriggerEnter.Invoke();
}

void TriggerEvents::OnTriggerStay(Collider* other) {
    // With nobody listening there is nothing to pace, so the timer does not run either.
    if (!canUseTriggerStay || onTriggerStay.GetListenerCount() == 0 || !Matches(other)) return;
    timer += Time::deltaTime() / delayOnStay;
    if (timer >= delayOnStay) {
        timer = 0;
        onTriggerStay.Invoke();
    }
}

void TriggerEvents::OnTriggerExit(Collider* other) {
    if (!Matches(other)) return;
    onTriggerExit.Invoke();
    timer = 0;
}

}  // namespace torvan
