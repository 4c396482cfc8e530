/*
 * Places an item in the hand, in a storage slot, on the ground or back at its start, and keeps its
 * physics body in step. Other code sets flags and target transforms; Update then picks one state
 * per frame and applies it. The body's gravity flag doubles as a memory of the last state, so body
 * changes run on a transition and not every frame. Amounts live in the record shared by the kind,
 * so a refill through one handler shows on all of them.
 */
#include "game/supplies/PickableHandler.h"

#include <algorithm>
#include <limits>

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/hud/GUIManager.h"
#include "game/supplies/Interaction.h"
#include "game/supplies/InteractionTrigger.h"
#include "game/supplies/Pickable.h"
#include "game/trip/FallRecovery.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"
#include "game/util/NamedValues.h"

namespace torvan {

namespace {

// Only re-parents when it changes: every SetParent makes the physics and render mirrors
// re-check the hierarchy.
void Place(Transform* t, Transform* parent, const Vector3& localPosition, const Vector3& localEuler,
           const Vector3& localScale) {
    if (t->parent() != parent) t->SetParent(parent);
    t->SetLocalPosition(localPosition);
    t->SetLocalEulerAngles(localEuler);
    t->SetLocalScale(localScale);
}

}  // namespace

torvan::Pickable* PickableHandler::GetPickable() const { return pickable.Get(); }

bool PickableHandler::IsKind(EPickableType kind) const {
    const torvan::Pickable* p = pickable.Get();
    return p && p->PickableType == kind;
}

// Only flags, timer and HUD change here; the move itself happens in the next Update. Clearing
// isFromShop stops a later OnEnable from resetting the shared amount, and clearing notPicked lets
// Update start handling the item.
void PickableHandler::SetIsPicked(bool picked) {
    isPicked = picked;
    isFromShop = false;
    notPicked = false;
    if (picked) timer = waitForInteraction;
    if (GUIManager* hud = GUIManager::Instance.Get())
        if (GameObject* drop = hud->dropBtn.Get()) drop->SetActive(picked);
    // The pump nozzle slides back by itself when released, so it does not start the drop tutorial.
    if (picked && !IsKind(EPickableType::PumpNozzel))
        if (GameManager* gm = GameManager::Instance.Get()) gm->DropTutorial();
}

void PickableHandler::ResetCapacity() {
    torvan::Pickable* p = pickable.Get();
    if (!p) return;
    // A gasoline can bought in the shop is filled a litre per purchase, so it starts empty.
    p->RemainingCapacity = isFromShop && p->PickableType == EPickableType::Gasoline ? 0 : p->TotalCapacity;
}

void PickableHandler::SetShopGasoline() {
    torvan::Pickable* p = pickable.Get();
    if (p && p->PickableType == EPickableType::Gasoline && p->TotalCapacity > p->RemainingCapacity)
        p->RemainingCapacity += 1;
}

// With 5 of 10 litres of gasoline left, the first line reads Gasoline and the second 5.0L/10.0L.
// Without a record the text is empty.
std::string PickableHandler::DetailsText() const {
    const torvan::Pickable* p = pickable.Get();
    if (!p) return {};
    const NamedValues::FormatProvider invariant;
    return p->Name() + "\n" + NamedValues::Format(FormattableValue(p->RemainingCapacity), "F1", invariant) +
           "L/" + NamedValues::Format(FormattableValue(p->TotalCapacity), "F1", invariant) + "L";
}

void PickableHandler::SetPickableDetails(bool show) {
    if (!canShowDetails) return;
    GUIManager* hud = GUIManager::Instance.Get();
    if (!hud) return;
    if (Text* details = hud->datailsText.Get()) details->text = show ? DetailsText() : std::string();
}

void PickableHandler::SetDummies(bool active) {
    const torvan::Pickable* p = pickable.Get();
    if (!p) return;
    if (GameManager* gm = GameManager::Instance.Get()) gm->SetDummies(p->PickableType, active);
}

void PickableHandler::Awake() {
    body_ = GetComponent<Rigidbody>();
    interaction_ = GetComponent<torvan::Interaction>();
    // A new item refills its kind's shared record.
    ResetCapacity();
    // The starting pose is taken before anything re-parents the item; SlideHome brings a released
    // nozzle back to it.
    startParent = transform()->parent();
    startPosition = transform()->localPosition();
    startRotation = transform()->localEulerAngles();
    timer = waitForInteraction;
}

void PickableHandler::OnEnable() {
    // Covers a shop item that is enabled again after its Awake has already run.
    if (isFromShop) ResetCapacity();
    timer = waitForInteraction;
}

void PickableHandler::Update() {
    // Only an item that is neither held nor stored counts down. Picking it up sets the full wait
    // and the count pauses in the hand, so a dropped item gets the whole time.
    if (!IsKind(EPickableType::PumpNozzel) && !isPicked && !isStored && !notPicked) {
        timer -= Time::deltaTime();
        if (timer <= 0) {
            // Infinity minus a frame's time stays infinite, so the return is not repeated;
            // OnEnable or a new pick-up sets a real wait again.
            timer = std::numeric_limits<float>::infinity();
            ReturnToPool();
            return;
        }
    }
    if (notPicked) return;
    // The order matters: being held beats the kind, and the kind beats isStored, so a released
    // nozzle or tent never reaches RestInSlot.
    if (isPicked)
        HoldInHand();
    else if (IsKind(EPickableType::PumpNozzel))
        SlideHome();
    else if (IsKind(EPickableType::Tent))
        PitchCamp();
    else if (isStored)
        RestInSlot();
    else {
        FallRecovery::CatchLoose(gameObject());
        LieLoose();
    }
}

// The trigger lets go first, so the buttons are not left acting on an item that has gone to the
// pool.
void PickableHandler::ReturnToPool() {
    if (InteractionTrigger* trigger = GameManager::InteractionTrigger.Get()) {
        torvan::Interaction* mine = interaction_.Get();
        if (mine && GameManager::Interaction.Get() == mine) trigger->NullInteraction();
        if (GameManager::PickableHandler.Get() == this) trigger->NullPickableHandler();
    }
    if (ObjectPool* pool = GameManager::ObjectPool.Get()) pool->ReturnObject(gameObject());
}

void PickableHandler::HoldInHand() {
    // Taking an item out of its slot ends the storage; otherwise dropping it would send it back
    // there through RestInSlot.
    isStored = false;
    Rigidbody* body = body_.Get();
    // A can taken from the trunk has no gravity but still collides: carried like that it would
    // shove the car and the player about, so it goes still and untouchable like a loose one.
    if (body && (body->useGravity || body->detectCollisions)) {
        body->SetVelocity(Vector3::zero());
        body->detectCollisions = false;
        body->useGravity = false;
        body->constraints = RigidbodyConstraints::FreezeAll;
    }
    if (Transform* hand = pickedPosition.Get())
        Place(transform(), hand, Vector3(0, -pickedOffsetY, pickedOffsetZ), PickedRotation, scale);
}

void PickableHandler::RestInSlot() {
    Rigidbody* body = body_.Get();
    // An item arriving from the hand already has gravity off, so its body is left frozen and
    // without collisions.
    if (body && body->useGravity) {
        body->SetVelocity(Vector3::zero());
        body->useGravity = false;
    }
    if (Transform* slot = storedPosition.Get())
        Place(transform(), slot, Vector3(0, storedOffsetY, storedOffsetZ), storedRotation, scale);
}

void PickableHandler::LieLoose() {
    if (transform()->parent()) transform()->SetParent(nullptr);
    Rigidbody* body = body_.Get();
    // Gravity being off shows that the item has just left the hand or a slot. Once it is on again,
    // this block is skipped and the body moves freely.
    if (body && !body->useGravity) {
        body->detectCollisions = true;
        body->useGravity = true;
        body->constraints = RigidbodyConstraints::None;
    }
}

// The share is the frame time times 1.5, capped at 1: a frame of 0.02 s covers 3% of the remaining
// way, and one longer than about 0.67 s arrives at once without overshooting. Rotation is not
// eased but set directly.
void PickableHandler::SlideHome() {
    Rigidbody* body = body_.Get();
    if (body && !body->detectCollisions) body->detectCollisions = true;
    Transform* t = transform();
    Transform* home = startParent.Get();
    if (t->parent() != home) t->SetParent(home);
    // Eases in: a fixed share of what is left each frame, fast at first and slow near the hook.
    const float share = std::min(1.0f, Time::deltaTime() * 1.5f);
    t->SetLocalPosition(Vector3::Lerp(t->localPosition(), startPosition, share));
    t->SetLocalEulerAngles(startRotation);
    t->SetLocalScale(Vector3::Lerp(t->localScale(), scale, share));
}

void PickableHandler::PitchCamp() {
    Rigidbody* body = body_.Get();
    // Gravity is off only after the tent was carried, so this guard lets one drop pitch one camp.
    // If no manager, pool or camp is available below, the tent simply stays as a loose body.
    if (!body || body->useGravity) return;
    body->detectCollisions = true;
    body->useGravity = true;
    body->constraints = RigidbodyConstraints::None;

    GameManager* gm = GameManager::Instance.Get();
    ObjectPool* pool = GameManager::ObjectPool.Get();
    if (!gm || !pool) return;
    GameObject* templ = gameObject()->name.find("Blue") != std::string::npos ? gm->campBlueOpened.Get()
                                                                             : gm->campOrangeOpened.Get();
    GameObject* camp = pool->GetObject(templ);
    if (!camp) return;
    const Transform* player = gm->Player ? gm->Player->transform() : nullptr;
    // The forward vector has length 1, so the camp stands one metre from the tent in the player's
    // direction. Without a player it stands at the tent's position and keeps its own rotation.
    const Vector3 ahead = player ? player->forward() : Vector3::zero();
    camp->transform()->SetPositionAndRotation(transform()->position() + ahead,
                                              player ? player->rotation() : camp->transform()->rotation());
    GameManager::CurrentCamp = camp;
    // A pooled camp may still carry the count from an earlier night, which would make its first
    // use pack it up.
    if (auto* use = camp->GetComponent<torvan::Interaction>()) use->RestCampInteractionCounter();
    // The camp template's child order is relied on: index 1 is the camera position and index 2 the
    // exit.
    GameManager::campCameraPosition = camp->transform()->GetChild(1);
    GameManager::campExitPosition = camp->transform()->GetChild(2);
    camp->SetActive(true);
    // The tent goes back last, because its position and name are read above to place and choose
    // the camp.
    pool->ReturnObject(gameObject());
}

}  // namespace torvan
