/*
 * Drives the trip's HUD from a per-frame update, two coroutines and a set of button handlers.
 * Update takes button presses first, then works out the three fluid fractions, which OfferQuests
 * and UpdateAdvice read, so both have to run after them. Cash and experience take a longer path:
 * SpawnAmount launches a pooled item, and on landing that item calls CashUpdater or
 * ExperienceUpdater, which change the profile and refresh the texts. The car, the carried item and
 * the selected weapon are shared with other components through GameManager's statics.
 */
#include "game/hud/GUIManager.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "game/ads/AdmobManager.h"
#include "game/frontend/LoadingSync.h"
#include "game/frontend/QuestManager.h"
#include "game/player/Controller.h"
#include "game/supplies/Interaction.h"
#include "game/supplies/InteractionTrigger.h"
#include "game/supplies/PickableHandler.h"
#include "game/hud/Cash.h"
#include "game/profile/GameData.h"
#include "game/trip/CarController.h"
#include "game/trip/CheckWrongDirection.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"
#include "game/trip/TutorialOverlay.h"
#include "game/util/NamedValues.h"

namespace torvan {
namespace {

// "{0:F0}": a whole number, as the HUD's texts were written.
std::string WholeNumber(double value) { return NamedValues::Format(FormattableValue(value), "F0", {}); }

// Compares the object's own flag first, so asking for the same state every frame makes no
// SetActive call. A null reference is ignored.
void Show(const Ref<GameObject>& o, bool active) {
    if (GameObject* g = o.Get(); g && g->activeSelf() != active) g->SetActive(active);
}

}  // namespace

void GUIManager::Awake() {
    Instance = this;
    fireTutOnce = true;
}

void GUIManager::Start() {
    UpdateGUI();
    UnlockInventory();
    StartHungerProcess();
    GameData* profile = GameData::Instance();
    if (!profile) return;
    const int trips = profile->RaiseTutorialNumber();
    // With a count of 1 the tutorial can't be skipped, at 2 and 3 it can, and from 4 on it isn't
    // started.
    if (trips <= 3) {
        TutorialOverlay::SetSkippable(trips > 1);
        TutorialOverlay::Start("Wanderlands");
    }
}

void GUIManager::Update() {
    // Without the car there is nothing to report, and the texts keep what they last showed.
    CarController* car = GameManager::Dravo_CarController.Get();
    if (!car) return;
    HandleButtons(car);
    // The texts are rebuilt only when the number shown changes, so a steady frame allocates nothing.
    if (Text* t = distance.Get()) {
        const GameData* profile = GameData::Instance();
        // The division turns metres into miles: 20000 / 1609.34 is about 12.43, so `shown` below
        // is 12. Without a profile the distance reads 0.
        const double miles = profile ? static_cast<double>(profile->DistanceTravelled()) / 1609.34 : 0.0;
        const double shown = std::floor(miles + 0.5);
        // `shownMiles_` starts at -1, which no distance from zero up can round to, so the first
        // pass writes the text. The empty test rewrites it if something has cleared the label.
        if (shown != shownMiles_ || t->text.empty()) {
            shownMiles_ = shown;
            t->text = "Distance: " + WholeNumber(miles) + " Miles";
        }
    }
    const float carSpeed = car->speed();
    if (Text* t = speed.Get()) {
        const double shown = std::floor(static_cast<double>(carSpeed) + 0.5);
        if (shown != shownKmh_ || t->text.empty()) {
            shownKmh_ = shown;
            t->text = WholeNumber(static_cast<double>(carSpeed)) + "\\KMH";
        }
    }

    // A capacity of zero or less counts as empty instead of dividing by zero. A level of 6 in a
    // capacity of 40 gives 0.15, which is just low enough for the fluid warning.
    auto fraction = [](float level, float capacity) { return capacity > 0 ? level / capacity : 0.0f; };
    fuelValue_ = fraction(car->fuel, car->fuelCapacity);
    coolantValue_ = fraction(car->coolant, car->coolantCapacity);
    engineOilValue_ = fraction(car->engineOil, car->engineOilCapacity);
    // A gauge swings at most its full range in a second.
    const float swing = Time::deltaTime();
    // Only the drawn bar lags. With `swing` equal to the frame's seconds, a bar at 0.2 whose value
    // jumps to 1.0 needs 0.8 seconds to get there, while quests and advice see 1.0 at once.
    for (auto [bar, value] : {std::pair{fuelBar.Get(), fuelValue_}, std::pair{coolantBar.Get(), coolantValue_},
                              std::pair{engineOilBar.Get(), engineOilValue_}})
        if (bar) bar->SetFillAmount(Mathf::MoveTowards(bar->fillAmount(), value, swing));

    OfferQuests();
    UpdateAdvice(carSpeed);
    Show(infoPopup, car->canControl);
}

// The HUD's buttons press names in the input layer (so do the keyboard and the autopilot); a
// press counts only while its button is on screen.
void GUIManager::HandleButtons(CarController* car) {
    GameManager* gm = GameManager::Instance.Get();
    const bool driving = car->canControl;
    // The distance is measured only on foot and with the player object active; in every other case
    // the get-in button stays hidden.
    bool nearCar = false;
    if (gm && !driving)
        if (GameObject* player = gm->Player.Get(); player && player->activeInHierarchy() && gm->exitPosition)
            nearCar = Vector3::Distance(player->transform()->position(), gm->exitPosition->position()) <= enterCarDistance;
    Show(enterCarBtn, nearCar);
    Show(exitCarBtn, driving);

    // Looked up once: finding the engine's input system is a search, and this runs every frame.
    InputSystem& input = InputSystem::Get();
    // The press is consumed before the button is looked at, so one made while the button is hidden
    // is spent and can't fire when the button appears later. A button that isn't assigned counts
    // as visible.
    auto pressed = [&input](const char* name, const Ref<GameObject>& button) {
        const bool press = input.ConsumeButtonPress(name);
        const GameObject* b = button.Get();
        return press && (!b || b->activeInHierarchy());
    };
    // `nearCar` and `driving` were both read before these two lines, so a single frame can't enter
    // the car and leave it again. The calls stand to the left of && so that the press is taken
    // even when it leads to nothing.
    if (pressed("EnterCar", enterCarBtn) && nearCar) EnterCar();
    if (pressed("ExitCar", exitCarBtn) && driving) ExitCar();
    // Here an unassigned button means the press isn't even asked for, unlike in the two lines
    // above.
    if (interactBtn && pressed("Interact", interactBtn)) OnInteract();
    if (dropBtn && pressed("Drop", dropBtn)) OnDrop();
    if (input.ConsumeButtonPress("Pause")) TogglePause();
    // Weapon keys are polled only on foot. The position in the list is the weapon index, so
    // "Weapon2" selects index 2, the crossbow.
    if (!driving) {
        static constexpr const char* kWeapons[] = {"Weapon0", "Weapon1", "Weapon2", "Weapon3", "Weapon4"};
        for (int i = 0; i < 5; ++i)
            if (input.ConsumeButtonPress(kWeapons[i])) OnWeaponSlot(i);
    }
}

void GUIManager::OfferQuests() {
    QuestManager* quests = QuestManager::Instance.Get();
    GameManager* gm = GameManager::Instance.Get();
    if (!quests || !gm) return;
    bool offer = false;
    // Each index waits for its own shortage, or for night at 3. At -1 there is no earlier quest to
    // have completed, so that case tests the warning flag instead. An index outside -1 to 3 offers
    // nothing.
    switch (QuestManager::CurrentQuestIndex) {
        case -1: offer = fuelValue_ <= QUEST_ENABLE_LEVEL && GameManager::CanShowWrongMsg; break;
        // Food runs to 100 while the limit is a fraction, hence the division: a food level of 60
        // becomes 0.6 and qualifies.
        case 0: offer = quests->IsPreviousQuestCompleted() && gm->FoodLevel / 100 <= QUEST_ENABLE_LEVEL; break;
        case 1: offer = quests->IsPreviousQuestCompleted() && engineOilValue_ <= QUEST_ENABLE_LEVEL; break;
        case 2: offer = quests->IsPreviousQuestCompleted() && coolantValue_ <= QUEST_ENABLE_LEVEL; break;
        case 3: offer = quests->IsPreviousQuestCompleted() && gm->IsNightMode; break;
        default: break;
    }
    // The test is repeated every frame, so this is called again for as long as the condition holds
    // and the index has not moved on.
    if (offer) quests->SetQuestIndex();
}

// Picks one message by rank: wrong direction hides the fluid warnings, and those hide the standing
// goal. Each branch sets the colour as well, because the label keeps the colour of the last
// message.
void GUIManager::UpdateAdvice(float carSpeed) {
    Text* line = infoDesc.Get();
    if (!line) return;
    CarController* car = GameManager::Dravo_CarController.Get();
    const Transform* carTransform = car ? car->transform() : nullptr;
    // The point looked at travels with the car, 20 units further along world +Z: from z = 500 it
    // is z = 520. The test therefore depends on the car's heading and not on where it is. At a
    // speed of 10 or less no wrong-way message appears.
    const bool wrongWay = carTransform &&
                          !CheckWrongDirection::IsLookingAtObject(carTransform,
                                                                  carTransform->position() + Vector3(0, 0, 20), 135) &&
                          carSpeed > 10 && GameManager::CanShowWrongMsg;
    if (wrongWay) {
        line->text = "WRONG DIRECTION!";
        line->color = Color(1, 0, 0, 1);
        return;
    }
    const bool gas = fuelValue_ <= FUEL_WARNING_LEVEL;
    const bool oil = engineOilValue_ <= FUEL_WARNING_LEVEL;
    const bool cool = coolantValue_ <= FUEL_WARNING_LEVEL;
    if (gas || oil || cool) {
        static const char* const texts[8] = {
            nullptr,
            "Coolant Running Out!",
            "Engine Oil Running Out!",
            "Engine Oil and Coolant Running Out!",
            "Gasoline Running Out!",
            "Gasoline and Coolant Running Out!",
            "Gasoline and Engine Oil Running Out!",
            "Gasoline, Engine Oil and Coolant Running Out!",
        };
        // The three flags form the table index, with gasoline worth 4, engine oil 2 and coolant 1.
        // Gasoline and coolant low together give 5, "Gasoline and Coolant Running Out!". Entry 0
        // is never read, since at least one flag is set here; reordering the table would break the
        // match.
        line->text = texts[(gas ? 4 : 0) | (oil ? 2 : 0) | (cool ? 1 : 0)];
        line->color = Color(1, 0, 0, 1);
        return;
    }
    line->text = "Reach the Border of Torvan!";
    line->color = Color(1, 1, 1, 1);
}

// --- Hunger -------------------------------------------------------------------------------------

void GUIManager::StartHungerProcess() {
    // Stops the earlier countdown first, because two running at once would both subtract from
    // FoodLevel.
    StopCoroutine(hungerRoutine);
    hungerRoutine = StartCoroutine(HungerProcess());
}

Routine GUIManager::HungerProcess() {
    while (true) {
        GameManager* gm = GameManager::Instance.Get();
        if (!gm) co_return;
        if (gm->FoodLevel <= 0) break;
        co_await NextFrame{};
        // Looked up again after the wait, since the manager may have gone while the coroutine was
        // suspended.
        gm = GameManager::Instance.Get();
        if (!gm) co_return;
        // Consumption is per second of game time: at 0.5 a second, 100 food lasts 200 seconds.
        gm->FoodLevel -= gm->HungerConsumption * Time::deltaTime();
        // Only the number shown is rounded, with halves going to the even neighbour: 42.5 shows 42
        // and 43.5 shows 44. The level keeps its fraction, so the text can read 0 slightly before
        // the countdown ends.
        const int food = Mathf::RoundHalfEvenToInt(gm->FoodLevel);
        if (Text* t = hungerText.Get(); t && (food != shownFood_ || t->text.empty())) {
            shownFood_ = food;
            t->text = std::to_string(food) + " / " + std::to_string(100);
        }
    }
    // Reached only through the break, when food has run out. A missing manager leaves by co_return
    // and shows no failure.
    Log::Info("Failed! Hunger");
    Show(failedPanel, true);
}

// --- Pause, restart, menu -------------------------------------------------------------------------

void GUIManager::OnPause(float pause) {
    Engine::Current()->time().timeScale = pause;
    // Only a scale of exactly 0 asks for an interstitial; resuming never does.
    if (pause == 0)
        if (AdmobManager* ads = AdmobManager::instance.Get()) ads->ShowInterstitial();
}

void GUIManager::TogglePause() {
    // The direction comes from the time scale itself, not from a separate flag, so a game stopped
    // through OnPause elsewhere is resumed by this button too.
    const bool pausing = Time::timeScale() > 0;
    Show(pausePanel, pausing);
    OnPause(pausing ? 0.0f : 1.0f);
}

void GUIManager::OnRestart() {
    // The time scale belongs to the engine and not to the scene, so it is set back before the
    // reload.
    OnPause(1);
    Engine::Current()->LoadScene(gameObject()->scene()->buildIndex());
}

void GUIManager::OnMainMenu() {
    Show(loading, true);
    OnPause(1);
    // The loading screen brings the menu in behind its progress bar; without one, straight there.
    GameObject* screen = loading.Get();
    if (auto* sync = screen ? screen->GetComponent<LoadingSync>() : nullptr)
        sync->SetEnabled(true);
    else
        Engine::Current()->LoadScene(1);
}

// --- Weapons, items, the car -----------------------------------------------------------------------

void GUIManager::SelectWeapon(int index) {
    if (index >= 0) Show(fireBtn, true);
    // Stored even when there is no player to switch, because OnWeaponSlot compares against it to
    // decide between drawing a weapon and putting it away.
    GameManager::WeaponIndex = index;
    if (GameManager* gm = GameManager::Instance.Get())
        if (GameObject* player = gm->Player.Get())
            if (auto* controller = player->GetComponent<Controller>()) controller->switchWeapons(index);
    GameData* profile = GameData::Instance();
    // Runs at most once per HUD, as Awake sets the flag and the next line clears it. Putting
    // weapons away (-1) doesn't trigger it.
    if (index >= 0 && profile && profile->TutorialNumber() <= 3 && fireTutOnce) {
        fireTutOnce = false;
        if (GameObject* shop = shopPanel.Get(); shop && shop->activeSelf()) shop->SetActive(false);
        TutorialOverlay::SetSkippable(true);
        TutorialOverlay::Start("Fire");
    }
}

void GUIManager::OnInteract() {
    if (torvan::PickableHandler* item = GameManager::PickableHandler.Get()) item->SetPickableDetails(false);
    if (torvan::Interaction* target = GameManager::Interaction.Get()) target->Interact();
}

void GUIManager::OnDrop() {
    // A fill still in progress is stopped before the item is let go. The item's own state is reset
    // next, and the trigger is told to forget it last.
    if (GameManager* gm = GameManager::Instance.Get()) gm->StopFillRoutine();
    if (torvan::PickableHandler* item = GameManager::PickableHandler.Get()) {
        item->SetPickableDetails(false);
        item->SetDummies(false);
        item->SetIsPicked(false);
    }
    if (torvan::InteractionTrigger* trigger = GameManager::InteractionTrigger.Get()) {
        trigger->NullInteraction();
        trigger->NullPickableHandler();
    }
}

void GUIManager::EnterCar() {
    Show(weaponsBtn, false);
    if (CarController* car = GameManager::Dravo_CarController.Get()) {
        // HandleButtons reads this flag as `driving`, so from the next frame the get-out button
        // replaces the get-in one.
        car->canControl = true;
        // ToggleEngine flips the state, so it is called only for an engine that is neither running
        // nor starting; otherwise getting in could switch it off.
        if (!car->engineRunning() && !car->engineStarting()) car->ToggleEngine();
    }
    // The mouse steers nothing in the car: give the pointer back for the HUD.
    Input::SetPointerCaptured(false);
    if (GameManager* gm = GameManager::Instance.Get()) gm->EnterCar();
}

void GUIManager::ExitCar() {
    Show(weaponsBtn, true);
    if (CarController* car = GameManager::Dravo_CarController.Get()) {
        car->canControl = false;
        if (car->engineRunning()) car->ToggleEngine();
        // Takes away the remaining speed, so the car doesn't coast on after the driver has left.
        if (Rigidbody* body = car->rigidbody()) body->SetVelocity(Vector3::zero());
    }
    Input::SetPointerCaptured(true);
    if (GameManager* gm = GameManager::Instance.Get()) gm->ExitCar();
}

// The caller still has to mark the item as picked; this only creates it, registers it and places
// it.
PickableHandler* GUIManager::InstantiatePickable(GameObject* pickable) {
    GameManager* gm = GameManager::Instance.Get();
    ObjectPool* pool = GameManager::ObjectPool.Get();
    if (!gm || !pool || !pickable) return nullptr;
    GameObject* copy = pool->GetObject(pickable);
    torvan::PickableHandler* item = copy ? copy->GetComponent<torvan::PickableHandler>() : nullptr;
    if (!item) return nullptr;
    // Set up while asleep, so the item wakes already in the hand.
    copy->SetActive(false);
    // Both the manager and the trigger are told about the item, because OnDrop and the shop find
    // the carried item through the manager and not through the returned pointer.
    GameManager::SetPickableHandler(item);
    if (torvan::InteractionTrigger* trigger = GameManager::InteractionTrigger.Get()) trigger->SetPickableHandler(item);
    item->SetPickedPosition(gm->pickablesParent.Get());
    item->SetIsFromStore(true);
    item->SetDummies(true);
    copy->SetActive(true);
    return item;
}

// --- Flying amounts and the shop texts -------------------------------------------------------------

void GUIManager::AddOrDeductCash(int amount) {
    // Payments are negative, so subtracting -50 adds 50 to the total. It is counted on sending,
    // before the amount lands; income leaves it alone.
    if (amount < 0) cashSpent -= amount;
    SpawnAmount(cashItem.Get(), amount);
}

void GUIManager::AddExperience(int xp) { SpawnAmount(xpItem.Get(), xp); }

void GUIManager::SpawnAmount(GameObject* itemTemplate, int amount) {
    ObjectPool* pool = GameManager::ObjectPool.Get();
    if (!itemTemplate || !pool) return;
    GameObject* item = pool->GetObject(itemTemplate);
    if (!item) return;
    // A fresh copy comes out active; it must show its amount when it wakes, so it wakes last.
    item->SetActive(false);
    if (Transform* parent = cashItemParent.Get()) item->transform()->SetParent(parent, false);
    // A recycled item starts where the template starts, not where its last flight ended.
    if (auto* rt = item->GetComponent<RectTransform>())
        if (auto* tr = itemTemplate->GetComponent<RectTransform>()) rt->anchoredPosition = tr->anchoredPosition;
    if (auto* c = item->GetComponent<Cash>()) c->Amount = amount;
    // Cash::OnEnable reads the amount for its label and records the current position as the start
    // of the flight, so both must be set before this line.
    item->SetActive(true);
}

void GUIManager::CashUpdater(int amount) {
    // The amount is signed: a landed -50 lowers the cash. The texts are refreshed afterwards so
    // that they show the new balance.
    if (GameData* profile = GameData::Instance()) profile->AddCash(amount);
    UpdateGUI();
}

void GUIManager::ExperienceUpdater(int amount) {
    if (GameData* profile = GameData::Instance()) profile->AddXP(amount);
    UpdateGUI();
}

void GUIManager::UpdateGUI() {
    GameData* profile = GameData::Instance();
    if (!profile) return;
    // Labels that aren't assigned are skipped, so a HUD may carry only some of these texts.
    auto set = [](const Ref<Text>& t, const std::string& s) {
        if (Text* text = t.Get()) text->text = s;
    };
    set(xpText, std::to_string(profile->XP()));
    set(cash, std::to_string(profile->Cash()));
    set(speedLevel, "Level: " + std::to_string(profile->CarMaxSpeedLevel()));
    set(brakeLevel, "Level: " + std::to_string(profile->CarBrakeSensitivityLevel()));
    set(steeringLevel, "Level: " + std::to_string(profile->CarSteeringSensitivityLevel()));
    set(blueCampPriceTxt, std::to_string(profile->BlueCampPrice()));
    set(orangeCampPriceTxt, std::to_string(profile->OrangeCampPrice()));
}

void GUIManager::StartFillImage(Image* image, float start, float end, float time) {
    // One routine serves all images, so starting a fill halts the one before it wherever it
    // stands, even on another image.
    StopCoroutine(fillRoutine);
    fillRoutine = StartCoroutine(FillImage(image, start, end, time));
}

// Takes a Ref and not a pointer, because the image may be destroyed between frames; the routine
// then ends quietly.
Routine GUIManager::FillImage(Ref<Image> image, float start, float end, float time) {
    float t = 0;
    co_await NextFrame{};
    while (true) {
        // A duration of zero or less jumps to the end in one step. With 0.5 seconds and frames of
        // 0.125, `t` grows by 0.25 and the fourth step finishes.
        t += time > 0 ? Time::deltaTime() / time : 1.0f;
        Image* img = image.Get();
        if (!img) co_return;
        if (t >= 1) {
            // Sets `end` itself, so a last step that overshoots 1 still lands on the exact value.
            img->SetFillAmount(end);
            co_return;
        }
        img->SetFillAmount(Mathf::Lerp(start, end, t));
        co_await NextFrame{};
    }
}

}  // namespace torvan
