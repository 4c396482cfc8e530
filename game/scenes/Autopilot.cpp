#include "game/scenes/Autopilot.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/trip/TutorialOverlay.h"
#include "game/scenes/AutopilotShared.h"

namespace torvan {

using namespace autopilot;

const char* Autopilot::StepName(Step step) {
    switch (step) {
        case Step::Driving: return "driving";
        case Step::Stopping: return "stopping";
        case Step::GettingOut: return "getting out";
        case Step::FetchingCan: return "fetching a can";
        case Step::CarryingCan: return "carrying the can";
        case Step::Pouring: return "pouring";
        case Step::ReturningCan: return "returning the can";
        case Step::GettingIn: return "getting in";
        case Step::Shopping: return "shopping";
        case Step::Upgrading: return "upgrading";
        case Step::Stranded: return "stranded";
        case Step::Hunting: return "hunting";
        case Step::WatchingAd: return "watching an ad";
        case Step::Camping: return "camping";
    }
    // Reached just for a value outside the enumerators. Leaving out a default label lets compilers
    // warn when a new step has no name here.
    return "?";
}

const char* Autopilot::FluidName(Fluid fluid) {
    switch (fluid) {
        case Fluid::Gasoline: return "Gasoline";
        case Fluid::EngineOil: return "EngineOil";
        case Fluid::Coolant: return "Coolant";
    }
    return "?";
}

// Turns a warning text back into fluids. "Gasoline and Coolant Running Out!" gives {Gasoline,
// Coolant}; a text without that ending, such as "WRONG DIRECTION!", gives an empty list. The
// result's order is fixed by the checks below and not by the text.
std::vector<Autopilot::Fluid> Autopilot::FluidsRunningOut(const std::string& advice) {
    std::vector<Fluid> out;
    const auto tail = std::string(" Running Out!");
    // The length test must come first: the sizes are unsigned, so for a short text the subtraction
    // would wrap. The tail has 13 characters, so for "Coolant Running Out!" with 20 the comparison
    // starts at 7.
    if (advice.size() <= tail.size() || advice.compare(advice.size() - tail.size(), tail.size(), tail) != 0)
        return out;
    if (advice.find("Gasoline") != std::string::npos) out.push_back(Fluid::Gasoline);
    if (advice.find("Engine Oil") != std::string::npos) out.push_back(Fluid::EngineOil);
    if (advice.find("Coolant") != std::string::npos) out.push_back(Fluid::Coolant);
    return out;
}

// The input system keeps the source and input_ merely points at it, which is why OnDestroy has to
// ask for its removal.
void Autopilot::Awake() { input_ = &InputSystem::Get().CreateSource<ScriptedInputSource>(); }

void Autopilot::OnDestroy() {
    if (input_) InputSystem::Get().RemoveSource(input_);
    // Update returns at once on a null input_, so nothing is sent through the removed source.
    input_ = nullptr;
}

// --- What it looks at --------------------------------------------------------------------------

void Autopilot::See() {
    // The search repeats on each call until the car, the player, the camera and the hand have all
    // been found, so everything below must bear being run more than once.
    if (seen_) return;
    if (!car_)
        if (GameObject* found = GameObject::Find(carName)) car_ = found->transform();
    if (!player_) player_ = GameObject::Find("Player");
    if (Transform* car = car_.Get()) {
        // Paths are relative to the car. A part that is missing yields null and is simply left
        // unset, without stopping the search.
        auto part = [car](const char* path) { return car->Find(path); };
        auto figure = [car](const char* path) -> GameObject* {
            Transform* t = car->Find(path);
            return t ? t->gameObject() : nullptr;
        };
        // What shows at the car while something pours.
        gallonFigure_ = figure("Body/FuelCapGallon");
        nozzleFigure_ = figure("Body/FuelCapNozzel");
        oilFigure_ = figure("Body/BonnetEngineOil");
        coolantFigure_ = figure("Body/BonnetCoolant");
        fuelCap_ = part("Body/FuelCap");
        bonnet_ = part("Body/Bonnet");
        // Everything on the car is shut when the trip begins.
        if (fuelCap_) fuelCapShut_ = fuelCap_->localRotation();
        if (bonnet_) bonnetShut_ = bonnet_->localRotation();
        door_ = part("Body/DoorLeft");
        const char* slotNames[kFluids] = {"Body/Trunk/GasolineSlot", "Body/Trunk/EngineOilSlot",
                                          "Body/Trunk/CoolantSlot"};
        const char* canNames[kFluids] = {"GasolineCan", "EngineOilCan", "CoolantCan"};
        for (int i = 0; i < kFluids; ++i) {
            slots_[i] = part(slotNames[i]);
            // A can is looked up just while unknown. Once it has been taken out of its slot, a
            // repeated search under the slot would find nothing and lose it.
            if (Transform* slot = slots_[i].Get(); slot && !cans_[i]) cans_[i] = slot->Find(canNames[i]);
        }
    }
    // The filling stations stand beside the road on each stretch of it.
    pumps_.clear();
    // A missing patch or pump is skipped, so pumps_ may end up empty. It is cleared beforehand
    // because a repeated search would otherwise list the same pump twice.
    for (const char* patch : {"Patch1", "Patch2"})
        if (GameObject* root = GameObject::Find(patch))
            if (Transform* pump = root->transform()->Find("Pump")) pumps_.emplace_back(pump);
    if (GameObject* player = player_.Get()) {
        camera_ = player->transform()->Find("PlayerCamera");
        hand_ = player->transform()->Find("PlayerCamera/pickablesParent");
    }
    if (GameObject* hud = GameObject::Find("HUD")) {
        Transform* root = hud->transform();
        interactBtn_ = FindUnder(root, "InteractButton");
        dropBtn_ = FindUnder(root, "DropButton");
        enterCarBtn_ = FindUnder(root, "EnterCarButton");
        exitCarBtn_ = FindUnder(root, "ExitCarButton");
        infoPopup_ = FindUnder(root, "InfoPopup");
        notEnoughFuel_ = FindUnder(root, "NotEnoughFuel");
        fuelOkBtn_ = FindUnder(root, "FuelOkButton");
        failedPanel_ = FindUnder(root, "FailedPanel");
        if (GameObject* title = FindUnder(root, "FuelTitle")) fuelTitle_ = title->GetComponent<Text>();
        auto text = [root](const char* name) -> Text* {
            GameObject* o = FindUnder(root, name);
            return o ? o->GetComponent<Text>() : nullptr;
        };
        auto image = [root](const char* name) -> Image* {
            GameObject* o = FindUnder(root, name);
            return o ? o->GetComponent<Image>() : nullptr;
        };
        infoDesc_ = text("InfoDesc");
        details_ = text("DetailsText");
        hunger_ = text("HungerText");
        cash_ = text("CashText");
        gauges_[0] = image("GasolineGaugeFill");
        gauges_[1] = image("EngineOilGaugeFill");
        gauges_[2] = image("CoolantGaugeFill");
        SeeShop(root);
        SeeHunt(root);
        SeeAds(root);
        questButtons_.clear();
        questStatus_.clear();
        // Rows are numbered from 0 without gaps, and the first row lacking its button or its
        // status text ends the search: without "Quest3Status", rows 3 and up are ignored. Both
        // lists grow together, so StartQuests can use one index for the two.
        for (int i = 0;; ++i) {
            const std::string name = "Quest" + std::to_string(i);
            GameObject* button = FindUnder(root, name + "Button");
            Text* status = text((name + "Status").c_str());
            if (!button || !status) break;
            questButtons_.emplace_back(button);
            questStatus_.emplace_back(status);
        }
    }
    // The car and the body are what it plays with; the HUD bits it finds once or goes without.
    seen_ = car_ && player_ && camera_ && hand_;
}

bool Autopilot::Shown(const GameObject* o) const { return o && o->activeInHierarchy(); }

bool Autopilot::Shown(const Ref<GameObject>& o) const { return Shown(o.Get()); }

float Autopilot::Gauge(Fluid fluid) const {
    const Image* g = gauges_[static_cast<int>(fluid)].Get();
    // A gauge that wasn't found reads as full, so its absence doesn't look like an empty tank.
    return g ? g->fillAmount() : 1.0f;
}

// Gives a position in the car's own space, which stays valid however the car is turned. With no
// car or no transform the result is the origin, which a caller can't tell from a real position.
Vector3 Autopilot::CarLocal(const Transform* t) const {
    const Transform* car = car_.Get();
    return car && t ? car->InverseTransformPoint(t->position()) : Vector3();
}


// Taps as a finger would, at the button's centre on the screen, and refuses when the button is
// inactive, not interactable or covered. True means that the press and release were delivered, not
// that the button had any effect.
bool autopilot::TapButton(GameObject* button) {
    if (!button || !button->activeInHierarchy()) return false;
    const auto* b = button->GetComponent<Button>();
    const auto* rt = button->GetComponent<RectTransform>();
    const Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!b || !b->IsInteractable() || !canvas) return false;
    const Vector2 at = canvas->CanvasToScreen(rt->WorldRect().center());
    UISystem& ui = UISystem::Get();
    const GameObject* hit = ui.Raycast(at);
    // A hit on something inside the button, such as its label, counts as the button.
    if (!hit || !hit->transform()->IsChildOf(button->transform())) return false;  // something covers it
    ui.PointerDown(kBotPointer, at);
    ui.PointerUp(kBotPointer, at);
    return true;
}

bool Autopilot::Tap(GameObject* button) { return autopilot::TapButton(button); }

// Sends the press by name through the scripted source, without the visibility and cover checks
// that Tap makes. The time is noted because HandleOverlays spaces its own presses by it.
void Autopilot::Press(const char* button) {
    input_->PressUiButton(button);
    lastPress_ = Time::time();
}

// --- The frame ---------------------------------------------------------------------------------

void Autopilot::Update() {
    if (!input_) return;
    See();
    const float now = Time::time();
    // The flag limits the warning to one, as the panel may stay up for many frames.
    if (Shown(failedPanel_) && !sawFailure_) {
        sawFailure_ = true;
        Log::Warning("Autopilot: the trip failed");
    }
    if (GameObject* player = player_.Get(); player && player->activeInHierarchy())
        secondsOnFoot += Time::deltaTime();
    WatchHunt();
    Transform* car = car_.Get();
    // The order from here on is a priority: an ad comes before a popup, a popup before quests, and
    // those before the current step. A true result ends the frame, so two of them don't give input
    // at once.
    if (HandleAd()) return;
    if (HandleOverlays()) {
        // Hands on the popup: the car rolls on as it was driven, the body stands.
        if (car && step_ == Step::Driving) Drive(car, 1, 0);
        // While driving or stopping there is no body on foot to halt. The step's clock isn't
        // paused by a popup, so a long one counts towards stepTimeout.
        if (step_ != Step::Driving && step_ != Step::Stopping) StandStill();
        return;
    }
    StartQuests();
    if (!car) return;
    if (Charged()) return;
    // Driving and being stranded can rightly last long, so those steps and stopping have no limit
    // here. GiveUp enters another step, and the return keeps that step's handler from running
    // until the next frame.
    if (step_ != Step::Driving && step_ != Step::Stopping && step_ != Step::Stranded &&
        now - stepStarted_ > stepTimeout) {
        GiveUp("no progress in " + std::to_string(static_cast<int>(stepTimeout)) + " s");
        return;
    }
    switch (step_) {
        case Step::Driving: UpdateDriving(car); break;
        case Step::Stopping: UpdateStopping(car); break;
        case Step::GettingOut: UpdateGettingOut(); break;
        case Step::FetchingCan: UpdateFetching(); break;
        case Step::CarryingCan: UpdateCarrying(); break;
        case Step::Pouring: UpdatePouring(); break;
        case Step::ReturningCan: UpdateReturning(); break;
        case Step::GettingIn: UpdateGettingIn(); break;
        case Step::Shopping: UpdateShopping(); break;
        case Step::Upgrading: UpdateUpgrading(); break;
        case Step::Stranded:
            input_->SetDriving(0, 1, 0, true);
            // The shop's free cash may pay for what ran dry once an ad is to be had again.
            if (freeCashBtn_ && now - adRefusedAt_ > 120 && now - stepStarted_ > 120) {
                Log::Info("Autopilot: stranded; out again for a free cash ad");
                // Old reasons and refills are dropped before getting out, so this exit starts with
                // an empty list.
                stoppedBy.clear();
                todo_.clear();
                Enter(Step::GettingOut);
                // Leaving here matters: the hunting check below could enter GettingOut a second
                // time and press "ExitCar" twice in one frame.
                break;
            }
            // Parked for good, but still hungry: the animals by the road are food.
            if (WantsHunt(car)) {
                huntPending_ = true;
                Enter(Step::GettingOut);
            }
            break;
        case Step::Hunting: UpdateHunting(); break;
        case Step::WatchingAd: UpdateWatchingAd(); break;
        case Step::Camping: UpdateCamping(); break;
    }
}

// A tutorial popup covers the screen: read it and move on, as a player would. True while one
// shows, so nothing else is touched meanwhile.
bool Autopilot::HandleOverlays() {
    const float now = Time::time();
    if (TutorialOverlay* overlay = TutorialOverlay::Instance.Get(); overlay && overlay->IsShowing()) {
        // Presses are at least a quarter of a second apart, counted from the last Press of any
        // kind. True is returned on the waiting frames too, so the rest of the bot stays idle as
        // long as the popup shows.
        if (now - lastPress_ >= 0.25f) Press(overlay->ShowsNextButton() ? "TutorialNext" : "TutorialTarget");
        return true;
    }
    return false;
}

// A quest on offer reads "Start" on the list; a tap starts it, so its lesson pays when learnt.
void Autopilot::StartQuests() {
    const float now = Time::time();
    if (now - lastQuestTap_ < 1.0f) return;
    // The list's rows, top down: refuel, eat meat, engine oil, coolant, sleep in a camp. The bot
    // takes on each as it is offered; a folded list is opened first.
    for (size_t i = 0; i < questButtons_.size(); ++i) {
        const Text* status = questStatus_[i].Get();
        if (!status || status->text != "Start") continue;
        // Set before the tap, so a failed tap also waits a second. With the list folded, one pass
        // taps the badge to open it and a later pass, a second or more on, starts the quest, whose
        // status still reads "Start".
        lastQuestTap_ = now;
        GameObject* button = questButtons_[i].Get();
        if (Tap(button))
            ++questsStarted;
        else if (button && !button->activeInHierarchy())
            Tap(questBadge_.Get());
        return;
    }
}

void Autopilot::Enter(Step step) {
    step_ = step;
    stepStarted_ = waitStarted_ = Time::time();
    subStep_ = SubStep::Walking;
    tries_ = 0;
    switch (step) {
        case Step::Driving:
            hasLast_ = false;
            // A negative time means that no slow spell is being timed, as 0 could be a real
            // moment.
            slowSince_ = -1;
            // The distance and the gasoline level are noted at the start, so that later
            // differences cover this stretch of driving alone.
            odometerAtDrive_ = odometer;
            gaugeAtDrive_ = Gauge(Fluid::Gasoline);
            break;
        case Step::Stopping: stillSince_ = -1; break;
        case Step::GettingOut:
            input_->SetDriving(0, 1, 0, true);
            Press("ExitCar");
            break;
        case Step::FetchingCan: {
            const Fluid f = todo_.front();
            // The pump is considered for gasoline alone; for the other fluids the test stops
            // before PreferPump. The choice is stored because GiveUp must not carry a nozzle to
            // the trunk as if it were a can.
            usingPump_ = f == Fluid::Gasoline && PreferPump();
            GoTo(usingPump_ ? NozzleReach() : CanReach(f));
            break;
        }
        case Step::CarryingCan: GoTo(FillerReach(todo_.front())); break;
        case Step::ReturningCan: GoTo(DropReach(todo_.front())); break;
        case Step::GettingIn: {
            // The walk starts by backing away from where the hand last reached, then goes on to
            // the door. The reach is cleared after use so that it isn't walked to again.
            legs_.clear();
            if (haveReach_)
                legs_.push_back(
                    {StandOff(lastReach_.hand, lastReach_.approach), lastReach_.yaw, 0.3f, false});
            haveReach_ = false;
            // Beside the driver's door, where the get-in button shows.
            Vector3 spot = CarLocal(door_.Get()) + Vector3(-1.3f, 0, -0.3f);
            // In car space: a door at (-0.8, 0.9, 0.4) puts the spot at (-2.1, 0.9, 0.1).
            legs_.push_back({spot, 0, 0.3f, true});
            break;
        }
        case Step::Pouring: pourStarted_ = Time::time(); break;
        case Step::Shopping:
        case Step::Upgrading:
            // Out of reach of whatever the hand was at first, so the new can in hand is the
            // only thing it holds or points at.
            legs_.clear();
            if (haveReach_)
                legs_.push_back({StandOff(lastReach_.hand, lastReach_.approach), lastReach_.yaw, 0.25f, false});
            shopStage_ = ShopStage::Opening;
            break;
        case Step::Stranded: break;
        case Step::WatchingAd:
            legs_.clear();
            if (haveReach_)
                legs_.push_back({StandOff(lastReach_.hand, lastReach_.approach), lastReach_.yaw, 0.25f, false});
            // The reach stays set here, unlike in GettingIn and Camping, so if this step is given
            // up the walk back to the car can still begin by stepping away from it.
            adStage_ = AdStage::Opening;
            break;
        case Step::Camping:
            legs_.clear();
            if (haveReach_)
                legs_.push_back({StandOff(lastReach_.hand, lastReach_.approach), lastReach_.yaw, 0.3f, false});
            haveReach_ = false;
            legs_.push_back({kCampSpot, kCampFacing, 0.4f, true});
            campStage_ = CampStage::Clearing;
            break;
        case Step::Hunting:
            huntStage_ = HuntStage::Arming;
            huntProgress_ = Time::time();
            foodBefore_ = 0;
            meat_ = nullptr;
            // The hunt leads away from the car, so a reach from before it must not add a leg to
            // the next walk.
            haveReach_ = false;
            break;
    }
}

// Ends a stalled step and picks the next: the refills that were waiting behind an ad, the return
// of a can in hand, or the way back to the car. Giving up on GettingIn itself starts it again with
// a fresh clock.
void Autopilot::GiveUp(const std::string& why) {
    const int seconds = static_cast<int>(Time::time() - stepStarted_);
    // Logged before any Enter, which would replace both the step's name and its start time.
    // Seconds are cut to whole ones, so 12.9 shows as 12.
    Log::Warning(std::string("Autopilot: gave up ") + StepName(step_) + " after " + std::to_string(seconds) +
                 " s: " + why);
    ++stepsGivenUp;
    StandStill();
    if (step_ == Step::Camping) {
        campPending_ = false;
        campGivenUpAt_ = Time::time();
    }
    if (step_ == Step::WatchingAd) {
        // Also holds back a stranded bot, which waits more than 120 s from this moment before it
        // gets out for another ad.
        adRefusedAt_ = Time::time();
        if (adsBeforeRefills_) {
            // Cleared first, so the waiting refills are planned once. If nothing needs refilling,
            // the code goes on to the ordinary way out below.
            adsBeforeRefills_ = false;
            PlanRefills(todo_);
            if (!todo_.empty()) {
                NextRefill();
                return;
            }
        }
    }
    // A can still in hand goes back to the trunk rather than onto the road, where it would be
    // lost; failing that (or for a can from the shop, which has no slot), it is let go and the
    // bot gets going again. A shop left open is closed on the way back to the car.
    const bool holding = Shown(dropBtn_);
    if (holding && !usingPump_ && !usingShopCan_ && !todo_.empty() &&
        (step_ == Step::CarryingCan || step_ == Step::Pouring)) {
        // This fluid is set aside for two minutes: given up at 300 s, it is skipped until 420 s.
        skipUntil_[static_cast<int>(todo_.front())] = Time::time() + 120;
        // Keeps the front alone, since ReturningCan needs it to know which slot to walk to:
        // {EngineOil, Coolant} becomes {EngineOil}. The fluids cut off get no skip time.
        todo_.resize(1);
        Enter(Step::ReturningCan);
        return;
    }
    // Reached as well when ReturningCan itself stalls, so a can that won't go back is let go
    // instead of being tried forever.
    if (holding) Press("Drop");
    usingShopCan_ = false;
    usingPump_ = false;
    // Has to run before the list is cleared, as it marks each fluid still waiting in it.
    for (Fluid f : todo_) skipUntil_[static_cast<int>(f)] = Time::time() + 120;
    todo_.clear();
    Enter(Step::GettingIn);
}
}  // namespace torvan
