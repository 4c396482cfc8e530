/*
 * Invokes onTriggerEnter when a collider tagged _tag enters; null is ignored.
 */
#include "game/player/TriggerEnterEvent.h"

#include "engine/physics/Collider.h"

namespace torvan {

void TriggerEnterEvent::OnTriggerEnter(Collider* other) {
    if (other && other->CompareTag(_tag)) onTriggerEnter.Invoke();
}

}  // namespace torvan
