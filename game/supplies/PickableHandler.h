#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/supplies/EPickableType.h"

namespace torvan {

class Interaction;
class Pickable;
class Rigidbody;

/// Decides, every frame, where a carried item is and how its body behaves: hanging in the hand,
/// lying loose, resting in a trunk slot, easing back to the pump (the nozzle) or turning into a
/// pitched camp (a tent) once it leaves the hand. A dropped item nobody picks up again goes back
/// to the pool after `waitForInteraction` seconds.
class PickableHandler : public Component {
public:
    /// The item's kind record, shared with every item of that kind.
    Ref<torvan::Pickable> pickable;
    float waitForInteraction = 15;  ///< seconds a dropped item lies before it is pooled
    float pickedOffsetY = 1;        ///< metres below the hand point
    float pickedOffsetZ = 0.5f;     ///< metres ahead of the hand point
    float storedOffsetY = 1;        ///< metres above the trunk slot
    float storedOffsetZ = 0.5f;
    bool isPicked = false;
    bool isStored = false;
    bool isFromShop = false;
    bool canShowDetails = false;
    Ref<Transform> pickedPosition;  ///< the hand point, while the player is at or holds the item
    Ref<Transform> storedPosition;  ///< the trunk slot
    Vector3 PickedRotation;         ///< local Euler angles in the hand, degrees
    Vector3 storedRotation;         ///< local Euler angles in the slot, degrees
    float timer = 15;               ///< seconds left before a loose item is pooled
    /// Never picked up since the object was made: it lies exactly as placed and is never pooled.
    bool notPicked = true;
    Vector3 scale{2, 2, 2};  ///< local scale in the hand and in a slot, and the nozzle's at home

    bool IsPicked() const { return isPicked; }
    bool IsStored() const { return isStored; }

    /// Takes the item into the hand (true) or lets it go (false); shows the drop button while held.
    void SetIsPicked(bool picked);
    void SetIsFromStore(bool fromShop) { isFromShop = fromShop; }
    void SetIsStored(bool stored) { isStored = stored; }
    void SetPickedPosition(Transform* hand) { pickedPosition = hand; }
    void SetStoredPosition(Transform* slot) { storedPosition = slot; }
    /// A gasoline can from the shop empties its record; anything else fills it.
    void ResetCapacity();
    /// One litre bought in the shop, while the can is below its capacity (no clamp above it).
    void SetShopGasoline();
    torvan::Pickable* GetPickable() const;
    /// Shows ("Gasoline\n4.0L/10.0L") or clears the HUD's item details, if this item may show them.
    void SetPickableDetails(bool show);
    /// Shows or hides the markers where this item goes on the car.
    void SetDummies(bool active);
    /// "<kind>\n<remaining>L/<total>L", one decimal each.
    std::string DetailsText() const;

    bool IsKind(EPickableType kind) const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void HoldInHand();
    void RestInSlot();
    void LieLoose();
    void SlideHome();
    void PitchCamp();
    void ReturnToPool();

    Ref<Rigidbody> body_;
    Ref<torvan::Interaction> interaction_;
    // Where the item was made: the nozzle's hook at the pump.
    Ref<Transform> startParent;
    Vector3 startPosition;  ///< local
    Vector3 startRotation;  ///< local Euler angles
};

}  // namespace torvan
