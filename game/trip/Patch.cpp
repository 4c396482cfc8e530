/*
 * Turns a tagged collider's entry into a road patch into a call that moves the patch left behind
 * further ahead.
 */
#include "game/trip/Patch.h"

#include "game/trip/GameManager.h"

namespace torvan {

void Patch::Awake() { myCollider = GetComponent<Collider>(); }

void Patch::Start() {
    if (isStartingPatch && GameManager::Instance) GameManager::Instance->SetPreviousPatch(patch.Get());
}

void Patch::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag(TAG)) return;
    // Switched off so that one pass counts once.
    if (Collider* mine = myCollider.Get()) mine->SetEnabled(false);
    if (Collider* next = endingCollider.Get()) next->SetEnabled(true);
    // The first entry into the starting patch recycles nothing; it only arms the wrong-direction
    // warning.
    if (isStartingPatch) {
        GameManager::CanShowWrongMsg = true;
        isStartingPatch = false;
        return;
    }
    if (GameManager::Instance) GameManager::Instance->SetNextPatchPosition(patch.Get());
}

}  // namespace torvan
