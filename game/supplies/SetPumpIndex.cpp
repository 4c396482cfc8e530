/*
 * Makes the pump whose trigger a collider tagged "Player" enters the current one; leaving resets
 * nothing.
 */
#include "game/supplies/SetPumpIndex.h"

#include "engine/physics/Collider.h"
#include "game/trip/GameManager.h"

namespace torvan {

void SetPumpIndex::OnTriggerEnter(Collider* other) {
    if (other && other->CompareTag("Player")) GameManager::PumpIndex = index;
}

}  // namespace torvan
