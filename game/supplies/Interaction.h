#pragma once
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/supplies/IInteractable.h"

namespace torvan {

/// Anything the interact button acts on. A swinging part (door, fuel cap, bonnet, trunk lid)
/// turns between its closed and open local angles; anything else (an item, meat, a camp) runs
/// its action and its scene-wired events. What happens after a swing (the fills, the pick-up)
/// is bound to the events in the scene.
class Interaction : public Component, public IInteractable {
public:
    bool isRotate = true;
    /// After the main action, also swing and raise `onInteract`.
    bool bothRotateNEvent = false;
    /// While set, walking out of the interaction trigger keeps this registered (a fuel cap
    /// being poured into).
    bool canRestrictFromRemove = false;
    float rotateTime = 1;  ///< seconds per swing
    Vector3 close_Rot;     ///< local Euler angles, degrees
    Vector3 open_Rot;

    /// Raised when an opening swing has finished.
    Event<> onOpen;
    Event<> onInteract;
    /// Raised by Close() on a part that does not swing.
    Event<> onClose;
    /// Raised when a closing swing begins.
    Event<> onDeinteract;

    /// The pose the last finished swing reached: open when true.
    bool isAlreadyOpened = false;
    /// 1 once a pitched camp was slept in.
    int campInteractionCounter = 0;

    /// What the interact button does: swing open or shut, or run this object's action.
    void Interact() override;
    /// Swings open from the closed pose, unless the player's hands stop it.
    void Open();
    /// Swings shut if open (a part that does not swing raises `onClose` instead).
    void Close();
    void SetCanRemove(bool canRemove) { canRestrictFromRemove = canRemove; }
    bool CanRestrictFromRemove() const { return canRestrictFromRemove; }
    /// Called when a camp is pitched: it may be slept in again.
    void RestCampInteractionCounter() { campInteractionCounter = 0; }

private:
    Routine Swing(Vector3 start, Vector3 end, float time);
    void Eat();
    void UseCamp();

    Coroutine swingRoutine_;
};

}  // namespace torvan
