#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

class Interaction;
class PickableHandler;

/// The trigger on the player's hand point. It notices the interactable and the loose item the
/// player is at and registers them with the trip controller, which is what the interact and drop
/// buttons act on. It holds at most one of each until the player walks away from it.
///
/// Letting go is steadier than taking hold: what it holds is let go only once it is more than
/// `kReachMargin` outside the reach, so a hand resting at the edge of a door's zone doesn't
/// make "Use" blink with every small turn of the view.
class InteractionTrigger : public Component {
public:
    /// Metres beyond the reach sphere that what is held must go before it is let go.
    static constexpr float kReachMargin = 0.1f;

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
    /// Lets go of what has drifted past the margin since it left the reach.
    void FixedUpdate() override;

private:
    /// What leaving does: hides the button and unregisters what `object` carried.
    void Leave(const GameObject* object);
    bool Holds(const GameObject* object) const;
    /// Whether `collider` still overlaps the reach grown by the margin.
    bool WithinMargin(const Collider* collider) const;

    std::vector<Ref<Collider>> lingering_;  // left the reach, not yet the margin
    Ref<torvan::PickableHandler> handler;  // scratch slot of the entry test
};

}  // namespace torvan
