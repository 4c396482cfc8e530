#include "game/supplies/Interaction.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "game/frontend/QuestManager.h"
#include "game/hud/GUIManager.h"
#include "game/supplies/InteractionTrigger.h"
#include "game/supplies/Pickable.h"
#include "game/supplies/PickableHandler.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"

namespace torvan {

namespace {

bool NameHas(const GameObject* o, const char* part) { return o->name.find(part) != std::string::npos; }

void ShowPanel(Ref<GameObject> GUIManager::*panel) {
    if (GUIManager* hud = GUIManager::Instance.Get())
        if (GameObject* o = (hud->*panel).Get()) o->SetActive(true);
}

// Puts a pooled copy of a carried item's template into the player's hands, the way the shop
// hands out what it sells.
// The shop's hand-out, through the HUD as every item put into the player's hands goes.
PickableHandler* HandOut(GameObject* templ) {
    GUIManager* hud = GUIManager::Instance.Get();
    return hud ? hud->InstantiatePickable(templ) : nullptr;
}

void ReleaseFromTrigger() {
    if (InteractionTrigger* trigger = GameManager::InteractionTrigger.Get()) trigger->NullInteraction();
}

}  // namespace

void Interaction::Interact() {
    if (isRotate) {
        if (isAlreadyOpened)
            Close();
        else
            Open();
    } else {
        if (PickableHandler* item = GameManager::PickableHandler.Get()) item->SetDummies(true);
        onInteract.Invoke();
        if (NameHas(gameObject(), "Meat")) Eat();
        if (NameHas(gameObject(), "Camp")) UseCamp();
        ReleaseFromTrigger();
    }
    if (bothRotateNEvent) {
        if (isAlreadyOpened) {
            Close();
        } else {
            Open();
            onInteract.Invoke();
        }
    }
}

void Interaction::Eat() {
    if (GameManager* gm = GameManager::Instance.Get()) gm->FoodLevel = 100;
    if (GUIManager* hud = GUIManager::Instance.Get()) hud->StartHungerProcess();
    if (QuestManager::CurrentQuestIndex == 1)
        if (QuestManager* quests = QuestManager::Instance.Get()) quests->QuestReward(1);
    if (ObjectPool* pool = GameManager::ObjectPool.Get()) pool->ReturnObject(gameObject());
}

void Interaction::UseCamp() {
    GameManager* gm = GameManager::Instance.Get();
    if (gm && gm->IsNightMode && campInteractionCounter == 0) {
        campInteractionCounter = 1;
        gm->GoToSleep();
        return;
    }
    // Used in daytime, or a second time at night: the camp is packed into a tent in the hands.
    campInteractionCounter = 0;
    if (gm) {
        if (PickableHandler* tent = HandOut(NameHas(gameObject(), "Blue") ? gm->campBlueClosed.Get()
                                                                          : gm->campOrangeClosed.Get()))
            tent->SetIsPicked(true);
    }
    if (ObjectPool* pool = GameManager::ObjectPool.Get()) pool->ReturnObject(gameObject());
}

void Interaction::Open() {
    if (PickableHandler* item = GameManager::PickableHandler.Get()) {
        // Doors stay shut while the hands are full: nothing is carried into the car.
        if (NameHas(gameObject(), "Door")) {
            ShowPanel(&GUIManager::dropFirst);
            return;
        }
        item->SetDummies(true);
        // The cap must stay registered while pouring, even if the player steps out of reach.
        if ((item->IsKind(EPickableType::Gasoline) || item->IsKind(EPickableType::PumpNozzel)) &&
            NameHas(gameObject(), "FuelCap"))
            canRestrictFromRemove = true;
        // So must the bonnet: swinging up, it carries its reach zone away from the hand, and the
        // pour's closing use would then go to whatever else the hand is at, or to nothing.
        if ((item->IsKind(EPickableType::Coolant) || item->IsKind(EPickableType::EngineOil)) &&
            NameHas(gameObject(), "Bonnet"))
            canRestrictFromRemove = true;
    } else if (GameManager::WeaponIndex >= 0) {
        ShowPanel(&GUIManager::dropWeapon);
        return;
    }
    StopCoroutine(swingRoutine_);
    swingRoutine_ = StartCoroutine(Swing(close_Rot, open_Rot, rotateTime));
}

void Interaction::Close() {
    if (PickableHandler* item = GameManager::PickableHandler.Get()) item->SetDummies(false);
    if (canRestrictFromRemove) {
        canRestrictFromRemove = false;
        ReleaseFromTrigger();
    }
    if (!isRotate) {
        onClose.Invoke();
        return;
    }
    if (!isAlreadyOpened) return;
    StopCoroutine(swingRoutine_);
    swingRoutine_ = StartCoroutine(Swing(open_Rot, close_Rot, rotateTime));
}

Routine Interaction::Swing(Vector3 start, Vector3 end, float time) {
    const bool closing = end == close_Rot;
    if (closing) onDeinteract.Invoke();
    float t = 0;
    co_await NextFrame{};
    while (true) {
        t += time > 0 ? Time::deltaTime() / time : 1.0f;
        if (t >= 1) break;
        transform()->SetLocalEulerAngles(Vector3(Mathf::LerpAngle(start.x, end.x, t),
                                                 Mathf::LerpAngle(start.y, end.y, t),
                                                 Mathf::LerpAngle(start.z, end.z, t)));
        co_await NextFrame{};
    }
    transform()->SetLocalEulerAngles(end);
    isAlreadyOpened = !isAlreadyOpened;
    if (end == open_Rot) onOpen.Invoke();
}

}  // namespace torvan
