#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

class Interaction;
class PickableHandler;

/// The trigger on the player's hand point. It notices the interactable and the loose item the
/// player is at and registers them with the trip controller, which is what the interact and drop
/// buttons act on. It holds at most one of each until the player walks away from it.
class InteractionTrigger : public Component {
public:
    Ref<torvan::Interaction> interaction;
    Ref<torvan::PickableHandler> pickableHandler;
    /// The "Interact" tutorial has not run in this scene yet.
    bool interactionTutOnce = true;

    /// Lets go of the held interactable and hides the interact button.
    void NullInteraction();
    /// Lets go of the held item: details and markers off, out of the hand, unregistered.
    void NullPickableHandler();
    /// Holds this item from now on (the shop hands one out).
    void SetPickableHandler(torvan::PickableHandler* item);

    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

private:
    Ref<torvan::PickableHandler> handler;  // scratch slot of the entry test
};

}  // namespace torvan
