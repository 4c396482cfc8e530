#include "game/scenes/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/trip/TutorialOverlay.h"

namespace torvan {
namespace {

constexpr float kDegPerRad = 57.2957795f;
// Where the body's centre may not go: the car's box plus the body's own radius, half width and
// half length in metres, in the car's frame.
constexpr Vector3 kKeepOut{1.3f, 0, 2.55f};
// How far short of what it reaches for the hand waits before moving in.
constexpr float kStandOff = 0.8f;
// Metres the hand rises per degree of looking up: the hand hangs about 0.69 m in front of the
// eyes, so this holds from level to well up.
constexpr float kHandRisePerDegree = 0.012f;
// The bot's own finger on the screen, apart from the mouse and real fingers.
constexpr int64_t kBotPointer = 7001;
// The gauge level at which the advice line warns.
constexpr float kWarningLevel = 0.15f;
// Litres below which a can counts as empty.
constexpr float kEmptyCan = 0.05f;
// How near the car a pump must be to be walked to, metres, and what a litre there costs.
constexpr float kPumpReach = 12;
constexpr int kLitrePrice = 25;
// Below this many litres in the gasoline can, a station on the way is worth stopping at.
constexpr float kCanLowLitres = 5;

GameObject* FindUnder(Transform* root, std::string_view name) {
    if (!root) return nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        Transform* child = root->GetChild(i);
        if (child->gameObject()->name == name) return child->gameObject();
        if (GameObject* deeper = FindUnder(child, name)) return deeper;
    }
    return nullptr;
}

Vector3 Flat(Vector3 v) {
    v.y = 0;
    return v;
}

// Degrees from the car's nose (+z) towards its right (+x).
float Heading(const Vector3& direction) { return std::atan2(direction.x, direction.z) * kDegPerRad; }

// A body-relative offset (x right, z forward) turned to a heading, in the car's frame.
Vector3 Turned(const Vector3& offset, float yaw) {
    const float r = yaw / kDegPerRad;
    const float c = std::cos(r), s = std::sin(r);
    return Vector3(offset.x * c + offset.z * s, offset.y, -offset.x * s + offset.z * c);
}

bool Inside(const Vector3& p, const Vector3& half) {
    return std::abs(p.x) < half.x && std::abs(p.z) < half.z;
}

// Whether the ground segment a-b stays out of the open box |x| < half.x, |z| < half.z
// (running along its edge is fine).
bool SegmentClear(const Vector3& a, const Vector3& b, const Vector3& half) {
    float enter = 0, leave = 1;
    const float from[2] = {a.x, a.z}, to[2] = {b.x, b.z}, h[2] = {half.x, half.z};
    for (int i = 0; i < 2; ++i) {
        const float d = to[i] - from[i];
        if (std::abs(d) < 1e-6f) {
            if (std::abs(from[i]) >= h[i]) return true;
            continue;
        }
        float t0 = (-h[i] - from[i]) / d, t1 = (h[i] - from[i]) / d;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter >= leave - 1e-4f;
}

// "Gasoline\n4.0L/10.0L": the litres after the line break.
float LitresIn(const std::string& details) {
    const auto br = details.find('\n');
    if (br == std::string::npos) return 0;
    return std::strtof(details.c_str() + br + 1, nullptr);
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

Vector3 StandOff(const Vector3& hand, const Vector3& approach) { return hand - approach * kStandOff; }

}  // namespace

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
        case Step::Stranded: return "stranded";
    }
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

std::vector<Autopilot::Fluid> Autopilot::FluidsRunningOut(const std::string& advice) {
    std::vector<Fluid> out;
    const auto tail = std::string(" Running Out!");
    if (advice.size() <= tail.size() || advice.compare(advice.size() - tail.size(), tail.size(), tail) != 0)
        return out;
    if (advice.find("Gasoline") != std::string::npos) out.push_back(Fluid::Gasoline);
    if (advice.find("Engine Oil") != std::string::npos) out.push_back(Fluid::EngineOil);
    if (advice.find("Coolant") != std::string::npos) out.push_back(Fluid::Coolant);
    return out;
}

Vector3 Autopilot::Waypoint(const Vector3& from, const Vector3& to, const Vector3& halfSize) {
    if (Inside(from, halfSize) || SegmentClear(from, to, halfSize)) return to;
    // The shortest way round the box by its corners, a little outside it: nodes 0 (here), 1-4
    // (the corners) and 5 (the goal), joined where the straight line between them is clear.
    constexpr float margin = 0.5f;
    constexpr int kNodes = 6;
    Vector3 node[kNodes] = {from};
    int n = 1;
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            node[n++] = Vector3(sx * (halfSize.x + margin), to.y, sz * (halfSize.z + margin));
    node[5] = to;
    float dist[kNodes];
    int via[kNodes];
    bool done[kNodes] = {};
    for (int i = 0; i < kNodes; ++i) {
        dist[i] = std::numeric_limits<float>::infinity();
        via[i] = -1;
    }
    dist[0] = 0;
    for (int round = 0; round < kNodes; ++round) {
        int u = -1;
        for (int i = 0; i < kNodes; ++i)
            if (!done[i] && (u < 0 || dist[i] < dist[u])) u = i;
        if (u < 0 || std::isinf(dist[u])) break;
        done[u] = true;
        for (int v = 0; v < kNodes; ++v) {
            if (done[v] || !SegmentClear(node[u], node[v], halfSize)) continue;
            const float d = dist[u] + Flat(node[v] - node[u]).magnitude();
            if (d < dist[v]) {
                dist[v] = d;
                via[v] = u;
            }
        }
    }
    if (via[5] < 0) return to;
    // The first node on the way that is not where the walker already stands.
    int first = 5;
    for (int v = 5; v > 0; v = via[v])
        if (Flat(node[v] - from).magnitude() > 0.3f) first = v;
    return node[first];
}

void Autopilot::Awake() { input_ = &InputSystem::Get().CreateSource<ScriptedInputSource>(); }

void Autopilot::OnDestroy() {
    if (input_) InputSystem::Get().RemoveSource(input_);
    input_ = nullptr;
}

// --- What it looks at --------------------------------------------------------------------------

void Autopilot::See() {
    if (seen_) return;
    if (!car_)
        if (GameObject* found = GameObject::Find(carName)) car_ = found->transform();
    if (!player_) player_ = GameObject::Find("Player");
    if (Transform* car = car_.Get()) {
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
            if (Transform* slot = slots_[i].Get(); slot && !cans_[i]) cans_[i] = slot->Find(canNames[i]);
        }
    }
    // The filling stations stand beside the road on each stretch of it.
    pumps_.clear();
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
        questButtons_.clear();
        questStatus_.clear();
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
    return g ? g->fillAmount() : 1.0f;
}

Vector3 Autopilot::CarLocal(const Transform* t) const {
    const Transform* car = car_.Get();
    return car && t ? car->InverseTransformPoint(t->position()) : Vector3();
}

bool Autopilot::FillerLooksOpen(Fluid fluid) const {
    const bool cap = fluid == Fluid::Gasoline;
    const Transform* part = (cap ? fuelCap_ : bonnet_).Get();
    return part && Quaternion::Angle(part->localRotation(), cap ? fuelCapShut_ : bonnetShut_) > 5;
}

bool Autopilot::CanInSlot(Fluid fluid) const {
    const Transform* can = cans_[static_cast<int>(fluid)].Get();
    const Transform* slot = slots_[static_cast<int>(fluid)].Get();
    return can && slot && can->gameObject()->activeInHierarchy() &&
           Vector3::Distance(can->position(), slot->position()) < 0.15f;
}

// A tap with the bot's finger on what the screen shows there, if that is the button.
bool Autopilot::Tap(GameObject* button) {
    if (!button || !button->activeInHierarchy()) return false;
    const auto* b = button->GetComponent<Button>();
    const auto* rt = button->GetComponent<RectTransform>();
    const Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!b || !b->IsInteractable() || !canvas) return false;
    const Vector2 at = canvas->CanvasToScreen(rt->WorldRect().center());
    UISystem& ui = UISystem::Get();
    const GameObject* hit = ui.Raycast(at);
    if (!hit || !hit->transform()->IsChildOf(button->transform())) return false;  // something covers it
    ui.PointerDown(kBotPointer, at);
    ui.PointerUp(kBotPointer, at);
    return true;
}

void Autopilot::Press(const char* button) {
    input_->PressUiButton(button);
    lastPress_ = Time::time();
}

// --- The frame ---------------------------------------------------------------------------------

void Autopilot::Update() {
    if (!input_) return;
    See();
    const float now = Time::time();
    if (Shown(failedPanel_) && !sawFailure_) {
        sawFailure_ = true;
        Log::Warning("Autopilot: the trip failed");
    }
    if (GameObject* player = player_.Get(); player && player->activeInHierarchy())
        secondsOnFoot += Time::deltaTime();
    if (const Text* h = hunger_.Get();
        h && !warnedHungry_ && std::atoi(h->text.c_str()) <= 25 && !h->text.empty()) {
        warnedHungry_ = true;
        Log::Info("Autopilot: hungry (" + h->text + ") with no meat in reach; driving on");
    }
    Transform* car = car_.Get();
    if (HandleOverlays()) {
        // Hands on the popup: the car rolls on as it was driven, the body stands.
        if (car && step_ == Step::Driving) Drive(car, 1, 0);
        if (step_ != Step::Driving && step_ != Step::Stopping) StandStill();
        return;
    }
    StartQuests();
    if (!car) return;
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
        case Step::Stranded: input_->SetDriving(0, 1, 0, true); break;
    }
}

// A tutorial popup covers the screen: read it and move on, as a player would. True while one
// shows, so nothing else is touched meanwhile.
bool Autopilot::HandleOverlays() {
    const float now = Time::time();
    if (TutorialOverlay* overlay = TutorialOverlay::Instance.Get(); overlay && overlay->IsShowing()) {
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
    // hunts nothing and never camps, so it takes on only the three fills.
    constexpr bool kCanDo[] = {true, false, true, true, false};
    for (size_t i = 0; i < questButtons_.size(); ++i) {
        const Text* status = questStatus_[i].Get();
        if (!status || status->text != "Start" || i >= std::size(kCanDo) || !kCanDo[i]) continue;
        lastQuestTap_ = now;
        if (Tap(questButtons_[i].Get())) ++questsStarted;
        return;
    }
}

void Autopilot::Enter(Step step) {
    step_ = step;
    stepStarted_ = waitStarted_ = Time::time();
    phase_ = 0;
    tries_ = 0;
    switch (step) {
        case Step::Driving:
            hasLast_ = false;
            slowSince_ = -1;
            break;
        case Step::Stopping: stillSince_ = -1; break;
        case Step::GettingOut:
            input_->SetDriving(0, 1, 0, true);
            Press("ExitCar");
            break;
        case Step::FetchingCan: {
            const Fluid f = todo_.front();
            usingPump_ = f == Fluid::Gasoline && PreferPump();
            GoTo(usingPump_ ? NozzleReach() : CanReach(f));
            break;
        }
        case Step::CarryingCan: GoTo(FillerReach(todo_.front())); break;
        case Step::ReturningCan: GoTo(DropReach(todo_.front())); break;
        case Step::GettingIn: {
            legs_.clear();
            if (haveReach_)
                legs_.push_back(
                    {StandOff(lastReach_.hand, lastReach_.approach), lastReach_.yaw, 0.3f, false});
            haveReach_ = false;
            // Beside the driver's door, where the get-in button shows.
            Vector3 spot = CarLocal(door_.Get()) + Vector3(-1.3f, 0, -0.3f);
            legs_.push_back({spot, 0, 0.3f, true});
            break;
        }
        case Step::Pouring: pourStarted_ = Time::time(); break;
        case Step::Stranded: break;
    }
}

void Autopilot::GiveUp(const std::string& why) {
    const int seconds = static_cast<int>(Time::time() - stepStarted_);
    Log::Warning(std::string("Autopilot: gave up ") + StepName(step_) + " after " + std::to_string(seconds) +
                 " s: " + why);
    ++stepsGivenUp;
    StandStill();
    // A can still in hand goes back to the trunk rather than onto the road, where it would be
    // lost; failing that, it is let go and the bot gets going again.
    const bool holding = Shown(dropBtn_);
    if (holding && !usingPump_ && !todo_.empty() && (step_ == Step::CarryingCan || step_ == Step::Pouring)) {
        skipUntil_[static_cast<int>(todo_.front())] = Time::time() + 120;
        todo_.resize(1);
        Enter(Step::ReturningCan);
        return;
    }
    if (holding) Press("Drop");
    usingPump_ = false;
    for (Fluid f : todo_) skipUntil_[static_cast<int>(f)] = Time::time() + 120;
    todo_.clear();
    Enter(Step::GettingIn);
}

// --- Driving -------------------------------------------------------------------------------------

void Autopilot::Drive(Transform* car, float throttle, float brake) {
    const Vector3 position = car->position();
    const float dt = Time::deltaTime();
    // The car moves only in physics steps, and a window draws several frames between them: the
    // speed is the last move over the time it took, kept through the frames that saw none. That
    // time is a whole number of steps; frames of uneven length only blur it.
    sinceMove_ += dt;
    if (!hasLast_) {
        velocity_ = Vector3::zero();
        sinceMove_ = 0;
    } else if (position != lastPosition_) {
        odometer += Flat(position - lastPosition_).magnitude();
        const float step = Time::fixedDeltaTime();
        const float took = step > 0 ? std::max(1.0f, std::round(sinceMove_ / step)) * step : sinceMove_;
        if (took > 0) velocity_ = (position - lastPosition_) / took;
        sinceMove_ = 0;
    } else if (sinceMove_ > 0.1f) {
        velocity_ = Vector3::zero();  // no step has moved it for a while: it stands
    }
    const Vector3 velocity = velocity_;
    speedKmh_ = velocity.magnitude() * 3.6f;
    lastPosition_ = position;
    hasLast_ = true;
    maxSpeedSeen = std::max(maxSpeedSeen, speedKmh_);
    maxLaneOffset = std::max(maxLaneOffset, std::abs(position.x));
    if (std::abs(position.x) > roadHalfWidth) leftRoad = true;

    // The road runs along +z. Steer to hold the lane: the heading error counts most, the drift
    // across the road damps the swing, and the offset pulls the car back in.
    const Vector3 forward = car->forward();
    const float heading = std::atan2(forward.x, forward.z);  // radians, positive: pointing right
    const float offset = position.x - laneX;
    const float drift = velocity.x;
    const float speedFactor = 1.0f / (1.0f + speedKmh_ / 40.0f);  // gentler hands at speed
    const float target =
        Mathf::Clamp(-(2.0f * heading + 0.25f * offset + 0.12f * drift) * speedFactor * 2.0f, -1, 1);
    // Hands move the wheel at a human pace, not in one frame.
    steer_ = Mathf::MoveTowards(steer_, target, 4.0f * dt);

    // Pointing back along the road, gently: it is turning round.
    if (forward.z < 0.2f) throttle = std::min(throttle, 0.3f);
    input_->SetDriving(throttle, brake, steer_, brake > 0.5f && speedKmh_ < 5);
}

std::vector<Autopilot::Fluid> Autopilot::LowFluids() const {
    std::vector<Fluid> warned;
    if (Shown(infoPopup_))
        if (const Text* advice = infoDesc_.Get()) warned = FluidsRunningOut(advice->text);
    // The gauges say it too, also while the advice line is busy with something else.
    for (Fluid f : {Fluid::Gasoline, Fluid::EngineOil, Fluid::Coolant})
        if (Gauge(f) <= kWarningLevel && std::find(warned.begin(), warned.end(), f) == warned.end())
            warned.push_back(f);
    const float now = Time::time();
    std::erase_if(warned, [&](Fluid f) {
        return exhausted_[static_cast<int>(f)] || now < skipUntil_[static_cast<int>(f)];
    });
    return warned;
}

void Autopilot::Strand(Fluid dry) {
    stoppedBy = std::string("out of ") + FluidName(dry) +
                (dry == Fluid::Gasoline ? ": no gasoline can left and no pump in reach it can pay at"
                                        : ": no can of it left in the trunk");
    Enter(Step::Stranded);
}

void Autopilot::UpdateDriving(Transform* car) {
    const float now = Time::time();
    if (!ApproachPump(car)) Drive(car, 1, 0);
    if (step_ != Step::Driving) return;
    // The engine died: the notice names the fluid that ran dry.
    if (Shown(notEnoughFuel_)) {
        const Text* title = fuelTitle_.Get();
        const std::string what = title ? title->text : std::string();
        Tap(fuelOkBtn_.Get());
        Fluid dry = Fluid::Gasoline;
        if (what.find("Coolant") != std::string::npos) dry = Fluid::Coolant;
        if (what.find("Engine Oil") != std::string::npos) dry = Fluid::EngineOil;
        if (exhausted_[static_cast<int>(dry)]) {
            Log::Warning(std::string("Autopilot: out of ") + FluidName(dry) +
                         " and there is nothing left to pour; parked");
            Strand(dry);
            return;
        }
        skipUntil_[static_cast<int>(dry)] = 0;  // worth another try now that the car won't go
        todo_ = LowFluids();
        if (std::find(todo_.begin(), todo_.end(), dry) == todo_.end()) todo_.insert(todo_.begin(), dry);
        Enter(Step::Stopping);
        return;
    }
    const std::vector<Fluid> low = LowFluids();
    if (!low.empty()) {
        todo_ = low;
        Enter(Step::Stopping);
        return;
    }
    // The car crawling although the pedal is down: the engine died, or something holds it.
    if (speedKmh_ > 2 || now - stepStarted_ < 4) {
        slowSince_ = -1;
        return;
    }
    if (slowSince_ < 0) slowSince_ = now;
    if (now - slowSince_ < 5) return;
    bool dry = false;
    std::optional<Fluid> hopeless;
    for (Fluid f : {Fluid::Gasoline, Fluid::EngineOil, Fluid::Coolant})
        if (Gauge(f) <= 0.001f) {
            dry = true;
            if (!hopeless && exhausted_[static_cast<int>(f)]) hopeless = f;
        }
    if (hopeless) {
        Log::Warning("Autopilot: the car is dry and there is nothing left to pour; parked");
        Strand(*hopeless);
        return;
    }
    Log::Info(std::string("Autopilot: the car stopped on its own") + (dry ? " (a fluid ran dry)" : ""));
    todo_.clear();
    Enter(Step::Stopping);
}

void Autopilot::UpdateStopping(Transform* car) {
    Drive(car, 0, 1);
    const float now = Time::time();
    if (speedKmh_ > 0.5f) {
        stillSince_ = -1;
        return;
    }
    if (stillSince_ < 0) stillSince_ = now;
    if (now - stillSince_ >= 0.4f) Enter(Step::GettingOut);
}

// --- On foot -------------------------------------------------------------------------------------

void Autopilot::UpdateGettingOut() {
    const float now = Time::time();
    if (Shown(player_) && !Shown(exitCarBtn_)) {
        ++exits;
        onFoot_ = true;
        input_->SetDriving(0, 0, 0, false);
        StandStill();
        haveReach_ = false;
        PlanRefills(todo_);
        NextRefill();
        return;
    }
    if (now - lastPress_ > 1.0f && Shown(exitCarBtn_)) Press("ExitCar");
}

// What this stop refills: what was warned of, and whatever else is low while out anyway, in
// the bot's order, leaving out what there is no can (nor, for gasoline, a pump at hand) for.
void Autopilot::PlanRefills(const std::vector<Fluid>& warned) {
    todo_.clear();
    const float now = Time::time();
    for (Fluid f : {Fluid::Gasoline, Fluid::EngineOil, Fluid::Coolant}) {
        const int i = static_cast<int>(f);
        const bool wanted =
            std::find(warned.begin(), warned.end(), f) != warned.end() || Gauge(f) <= topUpLevel;
        if (!wanted || now < skipUntil_[i]) continue;
        if (!exhausted_[i] && !CanInSlot(f)) {
            Log::Warning(std::string("Autopilot: no ") + FluidName(f) + " can in the trunk");
            exhausted_[i] = true;
        }
        if (exhausted_[i] && !(f == Fluid::Gasoline && PumpUsable())) continue;
        todo_.push_back(f);
    }
}

void Autopilot::NextRefill() {
    if (todo_.empty())
        Enter(Step::GettingIn);
    else
        Enter(Step::FetchingCan);
}

void Autopilot::StandStill() {
    input_->SetAxis("Horizontal", 0);
    input_->SetAxis("Vertical", 0);
    input_->SetAxis("Mouse X", 0);
    input_->SetAxis("Mouse Y", 0);
}

void Autopilot::GoTo(const Reach& reach) {
    legs_.clear();
    // Out of reach of the last thing first, so the hand meets the next one on its own.
    if (haveReach_)
        legs_.push_back({StandOff(lastReach_.hand, lastReach_.approach), lastReach_.yaw, 0.25f, false});
    legs_.push_back({StandOff(reach.hand, reach.approach), reach.yaw, 0.15f, false});
    legs_.push_back({reach.hand, reach.yaw, 0.04f, false});
    lastReach_ = reach;
    haveReach_ = true;
}

// The cans stand side by side over the trunk, closer together than the hand is wide: the outer
// ones are reached from their side, the middle one from above and behind, each high enough to
// keep the hand off the trunk lid.
Autopilot::Reach Autopilot::CanReach(Fluid fluid) const {
    const Vector3 can = CarLocal(slots_[static_cast<int>(fluid)].Get());
    if (can.x < -0.2f) return {can + Vector3(-0.3f, 0.4f, 0), 90, Vector3(1, 0, 0)};
    if (can.x > 0.2f) return {can + Vector3(0.3f, 0.4f, 0), -90, Vector3(-1, 0, 0)};
    return {can + Vector3(0, 0.47f, -0.29f), 0, Vector3(0, 0, 1)};
}

// From the car's left, facing it: the fuel cap behind the rear door, the bonnet beside its front.
Autopilot::Reach Autopilot::FillerReach(Fluid fluid) const {
    if (fluid == Fluid::Gasoline)
        return {CarLocal(fuelCap_.Get()) + Vector3(-0.6f, 0.3f, -0.1f), 90, Vector3(1, 0, 0)};
    // Near the bonnet's hinge the hand is in its reach shut and open alike, so the bonnet stays
    // the thing at hand while it swings up and the pour can shut it again.
    return {CarLocal(bonnet_.Get()) + Vector3(-1.1f, 0.09f, 0.1f), 90, Vector3(1, 0, 0)};
}

// Behind the car, the can held high over its slot, so it falls onto the rack through the trunk's
// catch, the way a player drops one back.
Autopilot::Reach Autopilot::DropReach(Fluid fluid) const {
    const Vector3 slot = CarLocal(slots_[static_cast<int>(fluid)].Get());
    return {Vector3(slot.x, slot.y + 0.67f, slot.z - 0.39f), 0, Vector3(0, 0, 1)};
}

// One frame of walking the current leg: the sticks move the body so the hand (or the body) gets
// to the point, the look axes turn it to the leg's heading and raise or lower the hand. True once
// every leg is walked.
bool Autopilot::Walk() {
    Transform* car = car_.Get();
    GameObject* player = player_.Get();
    const Transform* hand = hand_.Get();
    const Transform* eyes = camera_.Get();
    if (legs_.empty() || !car || !player || !hand || !eyes) {
        StandStill();
        return true;
    }
    const Leg& leg = legs_.front();
    const Transform* body = player->transform();
    const Vector3 p = car->InverseTransformPoint(body->position());
    const Vector3 h = car->InverseTransformPoint(hand->position());
    const float yaw = Heading(car->InverseTransformDirection(body->forward()));

    Vector3 goal = leg.point;
    if (!leg.body) goal = leg.point - Turned(body->InverseTransformPoint(hand->position()), leg.yaw);
    goal.y = p.y;
    const Vector3 next = Waypoint(p, goal, kKeepOut);
    const bool last = Flat(next - goal).sqrMagnitude() < 1e-6f;
    const Vector3 e = Flat(next - p);

    const float yawError = Mathf::DeltaAngle(yaw, leg.yaw);
    float lookUp = 0;
    float heightError = 0;
    if (leg.body) {
        const float pitch =
            std::asin(Mathf::Clamp(body->InverseTransformDirection(eyes->forward()).y, -1, 1)) * kDegPerRad;
        lookUp = -pitch * 0.3f;
    } else {
        heightError = leg.point.y - h.y;
        lookUp = heightError / kHandRisePerDegree * 0.3f;
    }
    const float sensitivity = lookSensitivity > 0 ? lookSensitivity : 0.34f;
    input_->SetAxis("Mouse X", Mathf::Clamp(yawError * 0.3f / sensitivity, -60, 60));
    input_->SetAxis("Mouse Y", Mathf::Clamp(lookUp / sensitivity, -50, 50));

    // Full stick towards a corner; the last metre or two to the goal eased off, a share of what
    // is left each physics step, so the hand stops where it should.
    const float gain = last ? 6.0f / std::max(walkSpeed, 0.1f) : 3.0f;
    const float r = yaw / kDegPerRad;
    const Vector3 forward(std::sin(r), 0, std::cos(r)), right(std::cos(r), 0, -std::sin(r));
    float v = Vector3::Dot(e, forward) * gain, s = Vector3::Dot(e, right) * gain;
    if (const float m = std::sqrt(v * v + s * s); m > 1) {
        v /= m;
        s /= m;
    }
    input_->SetAxis("Vertical", v);
    input_->SetAxis("Horizontal", s);

    if (last && e.magnitude() < leg.tolerance && std::abs(yawError) < 4 && std::abs(heightError) < 0.05f) {
        legs_.erase(legs_.begin());
        if (legs_.empty()) {
            StandStill();
            return true;
        }
    }
    return false;
}

// --- The pump ----------------------------------------------------------------------------------

Transform* Autopilot::NearestPump(float& ahead) const {
    const Transform* car = car_.Get();
    Transform* best = nullptr;
    ahead = std::numeric_limits<float>::infinity();
    if (!car) return nullptr;
    for (const Ref<Transform>& p : pumps_) {
        Transform* pump = p.Get();
        if (!pump || !pump->gameObject()->activeInHierarchy()) continue;
        const float d = car->InverseTransformPoint(pump->position()).z;
        if (d > -kPumpReach && d < ahead) {
            ahead = d;
            best = pump;
        }
    }
    return best;
}

int Autopilot::Cash() const {
    const Text* t = cash_.Get();
    return t ? std::atoi(t->text.c_str()) : 0;
}

bool Autopilot::PumpUsable() const {
    float ahead = 0;
    return NearestPump(ahead) && std::abs(ahead) <= kPumpReach && Cash() >= kLitrePrice;
}

// The trunk's gasoline is kept for when the tank runs low between stations; the pump is for
// when the can is empty or nearly so.
bool Autopilot::CanRunningLow() const {
    const int g = static_cast<int>(Fluid::Gasoline);
    return exhausted_[g] || (canLitres_[g] >= 0 && canLitres_[g] < kCanLowLitres);
}

bool Autopilot::PreferPump() const { return PumpUsable() && CanRunningLow(); }

// With no gasoline left in the trunk, the next station is where the tank gets filled: slow down
// on the way there and stop beside the pump. False while there is no such stop to make.
bool Autopilot::ApproachPump(Transform* car) {
    const int g = static_cast<int>(Fluid::Gasoline);
    if (!CanRunningLow() || Gauge(Fluid::Gasoline) > 0.6f || Cash() < kLitrePrice ||
        Time::time() < skipUntil_[g])
        return false;
    float ahead = 0;
    if (!NearestPump(ahead) || ahead > 400) return false;
    if (ahead < -2) return false;  // just passed it: the next one, then
    // The speed from which the brakes stop the car at the pump, with room to spare.
    const float allowed = 3.6f * std::sqrt(2 * 2.5f * std::max(ahead, 0.0f)) + 4;
    float throttle = 0, brake = 0;
    if (speedKmh_ > allowed + 3)
        brake = 1;
    else if (speedKmh_ < allowed - 3 && ahead > 1)
        throttle = 0.5f;
    Drive(car, throttle, brake);
    if (ahead < 1.5f || (ahead < kPumpReach && speedKmh_ < 1)) {
        Log::Info("Autopilot: stopping at the pump");
        todo_ = {Fluid::Gasoline};
        Enter(Step::Stopping);
    }
    return true;
}

// The first nozzle, reached from in front of the pump (the side facing the road) at its height.
Autopilot::Reach Autopilot::NozzleReach() const {
    float ahead = 0;
    const Transform* pump = NearestPump(ahead);
    const Transform* nozzle = pump ? pump->Find("Nozzle1") : nullptr;
    const Transform* car = car_.Get();
    if (!nozzle || !car) return {};
    Vector3 front = Flat(car->InverseTransformDirection(-pump->right()));
    front = front.sqrMagnitude() > 0 ? front.normalized() : Vector3(-1, 0, 0);
    const Vector3 n = CarLocal(nozzle);
    return {n + front * 0.45f + Vector3(0, 0.05f, 0), Heading(-front), -front};
}

GameObject* Autopilot::PourFigure(Fluid fluid) const {
    switch (fluid) {
        case Fluid::Gasoline: return (usingPump_ ? nozzleFigure_ : gallonFigure_).Get();
        case Fluid::EngineOil: return oilFigure_.Get();
        case Fluid::Coolant: return coolantFigure_.Get();
    }
    return nullptr;
}

void Autopilot::UpdateFetching() {
    const float now = Time::time();
    const Fluid f = todo_.front();
    switch (phase_) {
        case 0:
            if (Walk()) {
                phase_ = 1;
                waitStarted_ = now;
            }
            return;
        case 1: {
            // Only with its name in the details is the hand at this can and nothing else (a
            // nozzle shows no details: at the pump the use button is enough).
            const Text* details = details_.Get();
            if (Shown(interactBtn_) && (usingPump_ || (details && StartsWith(details->text, FluidName(f))))) {
                if (!usingPump_) canLitres_[static_cast<int>(f)] = LitresIn(details->text);
                if (!usingPump_ && LitresIn(details->text) <= kEmptyCan) {
                    exhausted_[static_cast<int>(f)] = true;
                    if (f == Fluid::Gasoline && PumpUsable()) {
                        Log::Info("Autopilot: the Gasoline can is empty; the pump then");
                        usingPump_ = true;
                        GoTo(NozzleReach());
                        phase_ = 0;
                        return;
                    }
                    Log::Warning(std::string("Autopilot: the ") + FluidName(f) + " can is empty; leaving it");
                    todo_.erase(todo_.begin());
                    NextRefill();
                    return;
                }
                Press("Interact");
                phase_ = 2;
                waitStarted_ = now;
                return;
            }
            if (now - waitStarted_ < 0.6f) return;
            break;  // not this can: back off and come in again
        }
        case 2:
            if (Shown(dropBtn_)) {
                gaugeBefore_ = Gauge(f);
                Enter(Step::CarryingCan);
                return;
            }
            if (now - waitStarted_ < 1.0f) return;
            break;
    }
    if (++tries_ > 3) {
        Log::Warning(std::string("Autopilot: could not take the ") +
                     (usingPump_ ? "pump's nozzle" : FluidName(f) + std::string(" can")) +
                     "; driving on without it");
        skipUntil_[static_cast<int>(f)] = now + 120;
        todo_.erase(todo_.begin());
        NextRefill();
        return;
    }
    // Come in again a little differently.
    Reach again = usingPump_ ? NozzleReach() : CanReach(f);
    again.hand += Vector3(0, 0.03f * static_cast<float>(tries_), -0.03f * static_cast<float>(tries_));
    GoTo(again);
    phase_ = 0;
}

void Autopilot::UpdateCarrying() {
    const float now = Time::time();
    switch (phase_) {
        case 0:
            if (Walk()) {
                phase_ = 1;
                waitStarted_ = now;
            }
            return;
        case 1:
            if (Shown(interactBtn_)) {
                // Left open (a pour that lost sight of it): shut it first, since only opening
                // it pours.
                if (FillerLooksOpen(todo_.front())) {
                    if (now - lastPress_ > 1.0f) Press("Interact");
                    waitStarted_ = now;
                    return;
                }
                Press("Interact");
                phase_ = 2;
                waitStarted_ = now;
                return;
            }
            if (now - waitStarted_ < 0.6f) return;
            break;
        case 2:
            // The pour shows at the car: the can (or the nozzle) in the fuel cap or under the
            // bonnet.
            if (Shown(PourFigure(todo_.front()))) {
                Enter(Step::Pouring);
                return;
            }
            if (now - waitStarted_ < 2.5f) return;
            GiveUp(std::string("the ") + (todo_.front() == Fluid::Gasoline ? "fuel cap" : "bonnet") +
                   " opened but nothing poured");
            return;
    }
    if (++tries_ > 3) {
        GiveUp(std::string("the Use button never showed at the ") +
               (todo_.front() == Fluid::Gasoline ? "fuel cap" : "bonnet"));
        return;
    }
    GoTo(FillerReach(todo_.front()));
    phase_ = 0;
}

void Autopilot::UpdatePouring() {
    const Fluid f = todo_.front();
    if (Shown(PourFigure(f))) return;
    const float after = Gauge(f);
    // Only a pour the gauge shows counts (an empty can or wallet pours nothing).
    const bool poured = after > gaugeBefore_ + 0.02f;
    if (poured && f == Fluid::Gasoline) {
        ++refuels;
        if (usingPump_) ++pumpRefuels;
        if (odometerAtFirstRefuel < 0) odometerAtFirstRefuel = odometer;
    }
    if (poured && f == Fluid::EngineOil) ++engineOilRefills;
    if (poured && f == Fluid::Coolant) ++coolantRefills;
    char line[96];
    std::snprintf(line, sizeof line, "Autopilot: poured %s, gauge %.2f -> %.2f", FluidName(f), gaugeBefore_,
                  after);
    Log::Info(line);
    // A litre a second: what is left in the can is what it held less the seconds it poured.
    if (const int i = static_cast<int>(f); !usingPump_ && canLitres_[i] >= 0) {
        canLitres_[i] = std::max(0.0f, canLitres_[i] - (Time::time() - pourStarted_));
        if (canLitres_[i] <= kEmptyCan) exhausted_[i] = true;
    }
    if (usingPump_) {
        // The pump takes its nozzle back by itself.
        usingPump_ = false;
        todo_.erase(todo_.begin());
        NextRefill();
        return;
    }
    Enter(Step::ReturningCan);
}

void Autopilot::UpdateReturning() {
    const float now = Time::time();
    const Fluid f = todo_.front();
    switch (phase_) {
        case 0:
            if (Walk()) {
                phase_ = 1;
                waitStarted_ = now;
            }
            return;
        case 1:
            if (Shown(dropBtn_)) Press("Drop");
            phase_ = 2;
            waitStarted_ = now;
            return;
        default:
            if (!CanInSlot(f) && now - waitStarted_ < 1.5f) return;
            if (!CanInSlot(f))
                Log::Warning(std::string("Autopilot: the ") + FluidName(f) + " can missed its trunk slot");
            todo_.erase(todo_.begin());
            NextRefill();
            return;
    }
}

void Autopilot::UpdateGettingIn() {
    const float now = Time::time();
    if (Shown(exitCarBtn_)) {
        if (onFoot_) ++entries;
        onFoot_ = false;
        legs_.clear();
        Enter(Step::Driving);
        return;
    }
    if (Shown(enterCarBtn_)) {
        StandStill();
        if (now - lastPress_ > 0.5f) Press("EnterCar");
        return;
    }
    Walk();
}

}  // namespace torvan
