// The trip controller's half that switches between driving and walking, and runs camps and sleep.
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "game/frontend/QuestManager.h"
#include "game/hud/GUIManager.h"
#include "game/profile/GameData.h"
#include "game/supplies/CarInteractions.h"
#include "game/supplies/InteractionTrigger.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"
#include "game/trip/TutorialOverlay.h"

namespace torvan {
namespace {

// Does nothing for an object that is unset or already gone, so callers can switch whole control
// sets without checking them first.
void SetShown(const Ref<GameObject>& o, bool shown) {
    if (GameObject* g = o.Get()) g->SetActive(shown);
}

// With no profile this gives 0, which passes for an early trip, so the tutorials limited to trip
// numbers up to 3 still play.
int Trips() {
    GameData* profile = GameData::Instance();
    return profile ? profile->TutorialNumber() : 0;
}

void LetGoOfEverything() {
    if (torvan::InteractionTrigger* trigger = GameManager::InteractionTrigger.Get()) {
        trigger->NullInteraction();
        trigger->NullPickableHandler();
    }
}

void PlaceAt(GameObject* who, const Transform* where) {
    if (!who || !where) return;
    who->transform()->SetPositionAndRotation(where->position(), where->rotation());
}

}  // namespace

void GameManager::EnterCar() {
    SetShown(PlayerControls, false);
    SetShown(CarControls, true);
    if (torvan::CarInteractions* car = CarInteractions.Get()) {
        car->CloseAll();
        car->SetDriver(true);
    }
    LetGoOfEverything();
    if (Trips() <= 3 && dravoTutOnce) StartCoroutine(DravoTut());
}

Routine GameManager::DravoTut() {
    co_await WaitForSeconds{1};
    dravoTutOnce = false;
    // A trip number of 0 or 1 makes this tutorial unskippable; on 2 and 3 it still plays, but the
    // player may skip it.
    TutorialOverlay::SetSkippable(Trips() > 1);
    TutorialOverlay::Start("Dravo");
}

void GameManager::ExitCar() {
    SetShown(CarControls, false);
    SetShown(PlayerControls, true);
    PlaceAt(Player.Get(), exitPosition.Get());
    if (torvan::CarInteractions* car = CarInteractions.Get()) car->SetDriver(false);
    LetGoOfEverything();
}

void GameManager::DropTutorial() {
    if (Trips() <= 3 && dropTutOnce) StartCoroutine(DropTut());
}

Routine GameManager::DropTut() {
    co_await WaitForSeconds{1};
    dropTutOnce = false;
    TutorialOverlay::SetSkippable(true);
    TutorialOverlay::Start("Drop");
}

void GameManager::GoToSleep() {
    if (!IsNightMode) return;
    // The camera is posed before the cutscene is shown. With no camp point registered it keeps its
    // old pose, and the cutscene still plays.
    if (GameObject* cam = sleepCam.Get(); cam && campCameraPosition)
        cam->transform()->SetPositionAndRotation(campCameraPosition->position(), campCameraPosition->rotation());
    SetShown(PlayerControls, false);
    SetShown(sleepCutscene, true);
}

void GameManager::AwakeFromSleep() {
    // The exit point hangs under the camp, so the player is placed before the shrink starts
    // pulling that point in towards the camp.
    PlaceAt(Player.Get(), campExitPosition.Get());
    SetShown(PlayerControls, true);
    SetShown(sleepCutscene, false);
    StopCoroutine(campScaleRoutine_);
    if (GameObject* camp = CurrentCamp.Get())
        campScaleRoutine_ = StartCoroutine(ScaleCamp(camp, camp->transform()->localScale(), Vector3::zero(), 1));
}

// Runs t from 0 to 1 over the given seconds: with 2 seconds, a frame of 0.5 adds 0.25. A duration
// of zero or less finishes on the first step. The camp is held by reference and looked up again
// each frame, because it may be destroyed in between.
Routine GameManager::ScaleCamp(Ref<GameObject> camp, Vector3 start, Vector3 end, float seconds) {
    float t = 0;
    co_await NextFrame{};
    while (true) {
        t += seconds > 0 ? Time::deltaTime() / seconds : 1.0f;
        GameObject* object = camp.Get();
        // A destroyed camp ends the routine here, so the pool, the interaction slot and quest 4
        // are left untouched.
        if (!object) co_return;
        if (t >= 1) {
            object->transform()->SetLocalScale(end);
            break;
        }
        object->transform()->SetLocalScale(Vector3::Lerp(start, end, t));
        co_await NextFrame{};
    }
    if (torvan::ObjectPool* pool = ObjectPool.Get()) pool->ReturnObject(camp.Get());
    // Pooled, the camp waits to be pitched again: it must come back at its full size.
    if (GameObject* object = camp.Get()) object->transform()->SetLocalScale(start);
    // The slot and the button may still refer to the camp just pooled, so both are cleared.
    if (torvan::InteractionTrigger* trigger = InteractionTrigger.Get()) trigger->NullInteraction();
    if (GUIManager* hud = GUIManager::Instance.Get(); hud && hud->interactBtn && hud->interactBtn->activeSelf())
        hud->interactBtn->SetActive(false);
    if (QuestManager::CurrentQuestIndex == 4)
        if (QuestManager* quests = QuestManager::Instance.Get()) quests->QuestReward(4);
}

}  // namespace torvan
