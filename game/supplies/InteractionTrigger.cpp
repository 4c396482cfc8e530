/*
 * Keeps at most one interaction and one item held, mirrors both into GameManager, and drives the
 * interact button from them. Entering colliders fill whichever slot is empty. An exiting one is
 * either released at once through Leave or parked in a list that FixedUpdate tests again each
 * physics step, until it re-enters, is destroyed or passes the margin. The two Null methods let go
 * on request, without any distance test.
 */
#include "game/supplies/InteractionTrigger.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "game/hud/GUIManager.h"
#include "game/profile/GameData.h"
#include "game/supplies/Interaction.h"
#include "game/supplies/PickableHandler.h"
#include "game/trip/GameManager.h"
#include "game/trip/TutorialOverlay.h"

namespace torvan {

namespace {

void ShowInteractButton(bool visible) {
    if (GUIManager* hud = GUIManager::Instance.Get())
        if (GameObject* button = hud->interactBtn.Get()) button->SetActive(visible);
}

}  // namespace

void InteractionTrigger::OnTriggerEnter(Collider* other) {
    if (!other) return;
    // Coming back into reach cancels the pending release; otherwise FixedUpdate would go on
    // testing a collider that is inside again.
    std::erase_if(lingering_, [other](const Ref<Collider>& c) { return c.Get() == other; });
    GameObject* object = other->gameObject();
    if (!interaction) {
        if (auto* found = object->GetComponent<torvan::Interaction>()) {
            interaction = found;
            const GameData* profile = GameData::Instance();
            if (profile && profile->TutorialNumber() <= 3 && interactionTutOnce) {
                interactionTutOnce = false;
                TutorialOverlay::SetSkippable(true);
                TutorialOverlay::Start("Interact");
            }
            ShowInteractButton(true);
            GameManager::SetInteractionReference(found);
            // While an item is carried or targeted, another loose item can't be used.
            handler = object->GetComponent<torvan::PickableHandler>();
            // The button shown just above is hidden again when this object is itself an item but a
            // different item is registered. An object without a PickableHandler, such as a door,
            // keeps its button.
            torvan::PickableHandler* registered = GameManager::PickableHandler.Get();
            if (registered && handler && handler.Get() != registered) ShowInteractButton(false);
        }
    }
    if (!pickableHandler) {
        if (auto* item = object->GetComponent<torvan::PickableHandler>()) {
            pickableHandler = item;
            GameManager::SetPickableHandler(item);
            if (interaction && interaction->gameObject() == object) item->SetPickableDetails(true);
            item->SetPickedPosition(transform());
        }
    }
}

void InteractionTrigger::OnTriggerExit(Collider* other) {
    // The collider may have been destroyed meanwhile; then there is nothing to compare with.
    if (!other) return;
    const GameObject* object = other->gameObject();
    // Only a held object earns the grace distance. The list takes each collider once, however
    // often it exits.
    if (Holds(object) && WithinMargin(other)) {
        if (std::none_of(lingering_.begin(), lingering_.end(), [other](const Ref<Collider>& c) { return c.Get() == other; }))
            lingering_.emplace_back(other);
        return;
    }
    Leave(object);
}

void InteractionTrigger::FixedUpdate() {
    if (lingering_.empty()) return;
    // Leave may change what is held; work on a copy of the list.
    std::vector<Ref<Collider>> waiting;
    // The swap empties the member list, so entries still within the margin can be pushed back onto
    // it while the old ones are walked.
    waiting.swap(lingering_);
    for (Ref<Collider>& ref : waiting) {
        Collider* c = ref.Get();
        if (!c) continue;  // gone, and what it carried with it
        if (Holds(c->gameObject()) && WithinMargin(c))
            lingering_.push_back(std::move(ref));
        else
            Leave(c->gameObject());
    }
}

bool InteractionTrigger::Holds(const GameObject* object) const {
    const torvan::Interaction* held = interaction.Get();
    const torvan::PickableHandler* item = pickableHandler.Get();
    return (held && held->gameObject() == object) || (item && item->gameObject() == object);
}

// Repeats the reach test with a slightly larger sphere. A disabled collider, or a missing sphere
// on this object, counts as outside, so the object is let go without delay.
bool InteractionTrigger::WithinMargin(const Collider* collider) const {
    const auto* reach = GetComponent<SphereCollider>();
    if (!reach || !collider->isActiveAndEnabled()) return false;
    const Vector3 scale = transform()->lossyScale();
    // The largest axis scales the radius: 0.5 under a scale of (1, 2, 1) gives 1.0, and the query
    // then uses 1.1 with the margin.
    const float radius = reach->radius * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    const Vector3 centre = transform()->TransformPoint(reach->center);
    // Trigger colliders must be included, since an interactable's zone may be one and would
    // otherwise never be found.
    for (const Collider* near : Physics::OverlapSphere(centre, radius + kReachMargin, Physics::AllLayers,
                                                       QueryTriggerInteraction::Collide))
        if (near == collider) return true;
    return false;
}

// Releases the two slots independently, because one object can fill both. An interaction
// restricted from removal stays held here and is let go when its Close() calls NullInteraction; a
// picked item stays because it travels with the hand.
void InteractionTrigger::Leave(const GameObject* object) {
    torvan::Interaction* held = interaction.Get();
    if (held && held->gameObject() == object && !held->CanRestrictFromRemove()) {
        ShowInteractButton(false);
        GameManager::SetInteractionReference(nullptr);
        interaction = nullptr;
    }
    torvan::PickableHandler* item = pickableHandler.Get();
    if (item && item->gameObject() == object && !item->IsPicked()) {
        item->SetPickableDetails(false);
        // Another item may have been registered meanwhile, and its registration must survive this
        // one leaving.
        if (GameManager::PickableHandler.Get() == item) GameManager::SetPickableHandler(nullptr);
        item->SetPickedPosition(nullptr);
        pickableHandler = nullptr;
    }
}

void InteractionTrigger::SetPickableHandler(torvan::PickableHandler* item) { pickableHandler = item; }

void InteractionTrigger::NullInteraction() {
    if (!interaction) return;
    GameManager::SetInteractionReference(nullptr);
    ShowInteractButton(false);
    interaction = nullptr;
}

void InteractionTrigger::NullPickableHandler() {
    torvan::PickableHandler* item = pickableHandler.Get();
    if (!item) return;
    item->SetPickableDetails(false);
    item->SetDummies(false);
    // SetIsPicked(false) also hides the drop button, so it is called only for an item really in
    // the hand.
    if (item->IsPicked()) item->SetIsPicked(false);
    GameManager::SetPickableHandler(nullptr);
    item->SetPickedPosition(nullptr);
    pickableHandler = nullptr;
}

}  // namespace torvan
