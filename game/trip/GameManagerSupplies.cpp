// The trip controller's side of refuelling: the markers, the slots the interaction trigger
// fills, pump payment and the timed fills.
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Image.h"
#include "game/frontend/QuestManager.h"
#include "game/hud/GUIManager.h"
#include "game/player/Controller.h"  // InputManager.h needs it complete
#include "game/player/InputManager.h"
#include "game/profile/GameData.h"
#include "game/profile/Numbers.h"
#include "game/supplies/Interaction.h"
#include "game/supplies/InteractionTrigger.h"
#include "game/supplies/NozzelLine.h"
#include "game/supplies/Pickable.h"
#include "game/supplies/PickableHandler.h"
#include "game/trip/CarController.h"
#include "game/trip/GameManager.h"

namespace torvan {

namespace {

void Show(GameObject* o, bool visible) {
    if (o) o->SetActive(visible);
}

void ShowParent(GameObject* o, bool visible) {
    if (!o) return;
    if (Transform* parent = o->transform()->parent()) parent->gameObject()->SetActive(visible);
}

void SetPlayerInput(bool enabled) {
    if (InputManager* input = GameManager::InputManager.Get()) input->SetEnabled(enabled);
}

void ShowDropButton(bool visible) {
    if (GUIManager* hud = GUIManager::Instance.Get()) Show(hud->dropBtn.Get(), visible);
}

// A finished fill pays the quest that teaches it while that quest is the current one, and
// 10 experience otherwise.
void PayFill(int questIndex) {
    if (QuestManager::CurrentQuestIndex == questIndex) {
        if (QuestManager* quests = QuestManager::Instance.Get()) quests->QuestReward(questIndex);
    } else if (GUIManager* hud = GUIManager::Instance.Get()) {
        hud->AddExperience(10);
    }
}

}  // namespace

void GameManager::SetInteractionReference(torvan::Interaction* interaction) { Interaction = interaction; }

void GameManager::SetPickableHandler(torvan::PickableHandler* item) { PickableHandler = item; }

// Reduces to capacity minus level, so the result is both the missing litres and the seconds needed
// to pour them: level 30 of 50 gives 20. A capacity of zero or less returns 0 before the division,
// and the fill routines treat 0 as done in one step.
float GameManager::RemainingTime(float level, float capacity) {
    if (capacity <= 0) return 0;
    return capacity * (capacity - level) / capacity;
}

void GameManager::StopFillRoutine() { StopCoroutine(fillRoutine_); }

// Showing and hiding mirror each other: a call with true needs a later one with false for the same
// kind, or the other reservoir's parent stays hidden. A gasoline can and a pump nozzle share the
// fuel cap marker.
void GameManager::SetDummies(EPickableType kind, bool active) {
    switch (kind) {
        case EPickableType::Gasoline:
        case EPickableType::PumpNozzel: Show(fuelCapBlink.Get(), active); break;
        case EPickableType::EngineOil:
            Show(bonnetBlink.Get(), active);
            Show(engineOilBlink.Get(), active);
            // The other reservoir goes out of sight so only the right one looks usable.
            ShowParent(coolantBlink.Get(), !active);
            break;
        case EPickableType::Coolant:
            Show(bonnetBlink.Get(), active);
            Show(coolantBlink.Get(), active);
            ShowParent(engineOilBlink.Get(), !active);
            break;
        case EPickableType::Tent: break;
    }
}

// Any other item, or none, returns before anything changes. The amount is settled and paid here,
// up front, and passed on as the routine's duration, since one litre takes one second.
void GameManager::FillGasoline() {
    torvan::PickableHandler* item = PickableHandler.Get();
    if (!item || !(item->IsKind(EPickableType::Gasoline) || item->IsKind(EPickableType::PumpNozzel))) return;
    CarController* car = Dravo_CarController.Get();
    if (!car) return;
    item->gameObject()->SetActive(false);
    const bool fromPump = item->IsKind(EPickableType::PumpNozzel);
    float litres = RemainingTime(car->fuel, car->fuelCapacity);
    StopFillRoutine();
    if (fromPump) {
        GUIManager* hud = GUIManager::Instance.Get();
        const GameData* profile = GameData::Instance();
        const int cash = profile ? profile->Cash() : 0;
        // Whole litres are billed by rounding: 19.6 missing at 25 each costs 20 * 25 = 500, while
        // the fill itself still lasts 19.6 seconds.
        const int price = Mathf::RoundToInt(litres) * Numbers::FUEL_PER_LITERS_PRICE;
        if (cash >= price) {
            if (hud) hud->AddOrDeductCash(-price);
        } else if (cash >= Numbers::FUEL_PER_LITERS_PRICE) {
            // Whatever the wallet holds buys whole litres only, and all of it is taken.
            if (hud) hud->AddOrDeductCash(-cash);
            // Integer division drops the part litre: with 320 in the wallet, 320 / 25 buys 12
            // litres, so the fill runs for 12 seconds.
            litres = static_cast<float>(cash / Numbers::FUEL_PER_LITERS_PRICE);
        } else {
            if (hud) Show(hud->notEnoughCash.Get(), true);
            // A duration of 0 still starts the routine, whose closing steps bring back the nozzle
            // and the player's input.
            litres = 0;
        }
    }
    fillRoutine_ = StartCoroutine(GasolineRoutine(fromPump, litres));
}

// Both bonnet fills can answer the same open event; the kind test lets only the one matching the
// carried item go on.
void GameManager::FillCoolant() {
    torvan::PickableHandler* item = PickableHandler.Get();
    if (!item || !item->IsKind(EPickableType::Coolant) || !Dravo_CarController) return;
    item->gameObject()->SetActive(false);
    StopFillRoutine();
    fillRoutine_ = StartCoroutine(BonnetRoutine(EPickableType::Coolant));
}

void GameManager::FillEngineOil() {
    torvan::PickableHandler* item = PickableHandler.Get();
    if (!item || !item->IsKind(EPickableType::EngineOil) || !Dravo_CarController) return;
    item->gameObject()->SetActive(false);
    StopFillRoutine();
    fillRoutine_ = StartCoroutine(BonnetRoutine(EPickableType::EngineOil));
}

Transform* GameManager::PumpConnector() const {
    // Only a PumpIndex of 1 picks the first connector; any other value, including the initial 0,
    // gives the second.
    if (OnDesertPatch()) return PumpIndex == 1 ? patch1_Pump_Connector1.Get() : patch1_Pump_Connector2.Get();
    return PumpIndex == 1 ? patch2_Pump_Connector1.Get() : patch2_Pump_Connector2.Get();
}

// Needs the interactable still registered, so it must run before anything clears that slot. The
// item hidden at the start of the fill comes back here, if it still exists.
void GameManager::FinishFill(torvan::PickableHandler* item) {
    if (torvan::Interaction* registered = Interaction.Get()) registered->Interact();
    if (item) item->gameObject()->SetActive(true);
    ShowDropButton(true);
}

// Pours a litre a second while t climbs from 0 to 1. A pump fill ends on time; a can also ends
// when it runs dry, so 5 litres left with 20 missing stops after about 5 seconds. Every way out of
// the loop, even a vanished car, passes through the same closing steps, which give the input back.
Routine GameManager::GasolineRoutine(bool fromPump, float seconds) {
    float t = 0;
    SetPlayerInput(false);
    ShowDropButton(false);
    Ref<GameObject> figure = fromPump ? fuelCapNozzel : fuelCapGallon;
    if (fromPump && figure)
        if (auto* hose = figure->GetComponentInChildren<NozzelLine>(true)) hose->SetLower(PumpConnector());
    Show(figure.Get(), true);
    // Held locally so that a change of the shared slots during the pour can't redirect it to
    // another item or car.
    const Ref<torvan::PickableHandler> item = PickableHandler;
    const Ref<CarController> car = Dravo_CarController;
    co_await NextFrame{};
    while (CarController* c = car.Get()) {
        const float dt = Time::deltaTime();
        if (fromPump) {
            t += seconds > 0 ? dt / seconds : 1.0f;
            if (c->fuel < c->fuelCapacity) c->fuel += dt;
        } else {
            torvan::Pickable* can = item ? item->GetPickable() : nullptr;
            if (!can) break;
            // Pours without a capacity test: a can always gives at least one frame's worth.
            if (can->RemainingCapacity > 0) {
                t += seconds > 0 ? dt / seconds : 1.0f;
                can->RemainingCapacity -= dt;
                c->fuel += dt;
            }
            if (can->RemainingCapacity <= 0) break;
        }
        if (t >= 1) break;
        co_await NextFrame{};
    }
    Show(figure.Get(), false);
    SetPlayerInput(true);
    FinishFill(item.Get());
    // Cleared only after FinishFill has used the slot; the bonnet fills leave theirs registered.
    if (torvan::InteractionTrigger* trigger = InteractionTrigger.Get()) trigger->NullInteraction();
    PayFill(0);
    GUIManager* hud = GUIManager::Instance.Get();
    if (!hud) co_return;
    if (fromPump) {
        // The nozzle is let go and slides back to its hook.
        hud->OnDrop();
    } else if (Image* bar = hud->gasolineCanBar.Get(); bar && bar->fillAmount() > 0) {
        bar->SetFillAmount(0);
    }
}

// One routine serves both fluids: the member pointers choose which level and capacity of the car
// it works on. The timer ends it, not the can: with 2 litres missing and 1 in the can, it pours
// for one second, waits out the other and leaves the level about 1 short.
Routine GameManager::BonnetRoutine(EPickableType kind) {
    const bool coolant = kind == EPickableType::Coolant;
    float CarController::*level = coolant ? &CarController::coolant : &CarController::engineOil;
    float CarController::*capacity =
        coolant ? &CarController::coolantCapacity : &CarController::engineOilCapacity;
    const Ref<GameObject> figure = coolant ? bonnetCoolant : bonnetEngineOil;
    const Ref<torvan::PickableHandler> item = PickableHandler;
    const Ref<CarController> car = Dravo_CarController;
    float t = 0;
    const float seconds = car ? RemainingTime(car.Get()->*level, car.Get()->*capacity) : 0;
    SetPlayerInput(false);
    ShowDropButton(false);
    Show(figure.Get(), true);
    co_await NextFrame{};
    while (CarController* c = car.Get()) {
        const float dt = Time::deltaTime();
        t += seconds > 0 ? dt / seconds : 1.0f;
        // An empty can doesn't end the fill: the time runs on, pouring nothing.
        torvan::Pickable* can = item ? item->GetPickable() : nullptr;
        if (can && can->RemainingCapacity > 0) {
            can->RemainingCapacity -= dt;
            c->*level += dt;
        }
        if (t >= 1) break;
        co_await NextFrame{};
    }
    SetPlayerInput(true);
    Show(figure.Get(), false);
    FinishFill(item.Get());
    // Quest 3 goes with coolant and quest 2 with engine oil; GasolineRoutine pays quest 0.
    PayFill(coolant ? 3 : 2);
}

}  // namespace torvan
