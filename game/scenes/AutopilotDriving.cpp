#include "game/scenes/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Text.h"
#include "game/scenes/AutopilotShared.h"

namespace torvan {

using namespace autopilot;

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
    if (std::abs(position.x) > roadHalfWidth && !leftRoad) {
        leftRoad = true;
        Log::Warning("Autopilot: off the road, " + std::to_string(position.x) + " m from its middle at " +
                     std::to_string(static_cast<int>(speedKmh_)) + " km/h");
    }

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
    // The gauges say it too, also while the advice line is busy with something else; and a
    // started quest to top one up asks for it whatever its gauge says.
    const std::vector<Fluid> quests = QuestFluids();
    for (Fluid f : {Fluid::Gasoline, Fluid::EngineOil, Fluid::Coolant})
        if ((Gauge(f) <= kWarningLevel || std::find(quests.begin(), quests.end(), f) != quests.end()) &&
            std::find(warned.begin(), warned.end(), f) == warned.end())
            warned.push_back(f);
    const float now = Time::time();
    std::erase_if(warned, [&](Fluid f) {
        const int i = static_cast<int>(f);
        if (now < skipUntil_[i]) return true;
        if (!exhausted_[i]) return false;
        // Nothing in the trunk: the shop, unless a pump ahead does as well (then it is driven to).
        return !ShopSells(f) || (f == Fluid::Gasoline && PumpAheadWorthIt());
    });
    return warned;
}

void Autopilot::Strand(Fluid dry) {
    // The shop's free cash may still pay for it: out of the car for an ad first.
    if (freeCashBtn_ && Time::time() - adRefusedAt_ > 90 && shopBuyBtns_[static_cast<int>(dry)]) {
        Log::Info(std::string("Autopilot: no cash for ") + FluidName(dry) + "; out for a free cash ad");
        todo_ = {dry};
        Enter(Step::Stopping);
        return;
    }
    // The shop would sell what ran dry: it is the wallet that is empty.
    if (shopBuyBtns_[static_cast<int>(dry)])
        stoppedBy = "out of cash";
    else
        stoppedBy = std::string("out of ") + FluidName(dry) +
                    (dry == Fluid::Gasoline ? ": no gasoline can left and no pump in reach it can pay at"
                                            : ": no can of it left in the trunk");
    Enter(Step::Stranded);
}

void Autopilot::UpdateDriving(Transform* car) {
    const float now = Time::time();
    // How far a litre goes, from the gauge and the odometer since the last stop.
    if (const float burnt = gaugeAtDrive_ - Gauge(Fluid::Gasoline); gaugeAtDrive_ >= 0 && burnt > 0.05f)
        metresPerLitre_ = static_cast<float>(odometer - odometerAtDrive_) / (burnt * kTankLitres);
    if (FendOffFromCar()) return;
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
        if (exhausted_[static_cast<int>(dry)] && !ShopSells(dry) && !(dry == Fluid::Gasoline && PumpUsable())) {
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
    if (WantsCamp()) {
        Log::Info("Autopilot: night, and the quest to sleep in a camp; stopping for the night");
        todo_.clear();
        campPending_ = true;
        Enter(Step::Stopping);
        return;
    }
    if (WantsHunt(car)) {
        Log::Info("Autopilot: hungry, and an animal by the road; stopping to hunt");
        todo_.clear();
        huntPending_ = true;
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
            if (!hopeless && exhausted_[static_cast<int>(f)] && !ShopSells(f) &&
                !(f == Fluid::Gasoline && PumpUsable()))
                hopeless = f;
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

}  // namespace torvan
