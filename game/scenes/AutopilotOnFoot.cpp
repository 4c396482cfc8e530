#include "game/scenes/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Text.h"
#include "game/scenes/AutopilotShared.h"

namespace torvan {

using namespace autopilot;

// --- Walking ----------------------------------------------------------------------------------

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


// --- On foot -------------------------------------------------------------------------------------

void Autopilot::UpdateGettingOut() {
    const float now = Time::time();
    if (Shown(player_) && !Shown(exitCarBtn_)) {
        ++exits;
        onFoot_ = true;
        input_->SetDriving(0, 0, 0, false);
        StandStill();
        haveReach_ = false;
        adsThisStop_ = 0;
        adsWatchedAtStop_ = adsWatched;
        if (huntPending_) {
            huntPending_ = false;
            Enter(Step::Hunting);
            return;
        }
        if (campPending_) {
            Enter(Step::Camping);
            return;
        }
        // The ads come first only when a refill waits on the shop and the cash can't pay it;
        // otherwise the car is seen to and the ads wait for the end of the stop.
        if (WantsFreeCash() && RefillsWantCash(todo_)) {
            adsBeforeRefills_ = true;
            Enter(Step::WatchingAd);
            return;
        }
        PlanRefills(todo_);
        NextRefill();
        return;
    }
    if (now - lastPress_ > 1.0f && Shown(exitCarBtn_)) Press("ExitCar");
}

// What this stop refills: what was warned of, and whatever else is low while out anyway, in
// the bot's order, leaving out what there is no can (nor, for gasoline, a pump at hand) for.
// Takes its own copy: the warned list is usually this stop's to-do list, which it starts over.
void Autopilot::PlanRefills(std::vector<Fluid> warned) {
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
        if (exhausted_[i] && !(f == Fluid::Gasoline && PumpUsable()) && !ShopSells(f)) continue;
        todo_.push_back(f);
    }
}

bool Autopilot::RefillsWantCash(const std::vector<Fluid>& warned) const {
    for (Fluid f : {Fluid::Gasoline, Fluid::EngineOil, Fluid::Coolant}) {
        const int i = static_cast<int>(f);
        const bool wanted =
            std::find(warned.begin(), warned.end(), f) != warned.end() || Gauge(f) <= topUpLevel;
        const bool noCan = exhausted_[i] || !CanInSlot(f);
        if (wanted && noCan && !(f == Fluid::Gasoline && PumpUsable()) && !ShopSells(f)) return true;
    }
    return false;
}

void Autopilot::NextRefill() {
    if (todo_.empty() && WantsFreeCash())
        Enter(Step::WatchingAd);
    else if (todo_.empty())
        Enter(WantsUpgrade() ? Step::Upgrading : Step::GettingIn);
    else if (ShopFor(todo_.front()))
        Enter(Step::Shopping);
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
void Autopilot::WalkUntilArrived(float now) {
    if (!Walk()) return;
    subStep_ = SubStep::Arrived;
    waitStarted_ = now;
}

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
    switch (subStep_) {
        case SubStep::Walking:
            WalkUntilArrived(now);
            return;
        case SubStep::Arrived: {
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
                        subStep_ = SubStep::Walking;
                        return;
                    }
                    if (ShopFor(f) && !(f == Fluid::Gasoline && PumpAheadWorthIt())) {
                        Log::Info(std::string("Autopilot: the ") + FluidName(f) + " can is empty; the shop then");
                        Enter(Step::Shopping);
                        return;
                    }
                    Log::Warning(std::string("Autopilot: the ") + FluidName(f) + " can is empty; leaving it");
                    todo_.erase(todo_.begin());
                    NextRefill();
                    return;
                }
                Press("Interact");
                subStep_ = SubStep::Pressed;
                waitStarted_ = now;
                return;
            }
            if (now - waitStarted_ < 0.6f) return;
            break;  // not this can: back off and come in again
        }
        case SubStep::Pressed:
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
    subStep_ = SubStep::Walking;
}

void Autopilot::UpdateCarrying() {
    const float now = Time::time();
    switch (subStep_) {
        case SubStep::Walking:
            WalkUntilArrived(now);
            return;
        case SubStep::Arrived:
            if (Shown(interactBtn_)) {
                // Left open (a pour that lost sight of it): shut it first, since only opening
                // it pours.
                if (FillerLooksOpen(todo_.front())) {
                    if (now - lastPress_ > 1.0f) Press("Interact");
                    waitStarted_ = now;
                    return;
                }
                Press("Interact");
                subStep_ = SubStep::Pressed;
                waitStarted_ = now;
                return;
            }
            if (now - waitStarted_ < 0.6f) return;
            break;
        case SubStep::Pressed:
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
    subStep_ = SubStep::Walking;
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
    if (usingShopCan_) {
        // A can from the shop has no slot in the trunk: it is let go where it poured. The trunk's
        // can of the same kind is worth looking at again next time (they share their contents).
        if (poured) ++shopRefills;
        canLitres_[static_cast<int>(f)] = -1;
        exhausted_[static_cast<int>(f)] = false;
        if (Shown(dropBtn_)) Press("Drop");
        usingShopCan_ = false;
        todo_.erase(todo_.begin());
        NextRefill();
        return;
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
    switch (subStep_) {
        case SubStep::Walking:
            WalkUntilArrived(now);
            return;
        case SubStep::Arrived:
            if (Shown(dropBtn_)) Press("Drop");
            subStep_ = SubStep::Pressed;
            waitStarted_ = now;
            return;
        case SubStep::Pressed:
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
    if (!CloseShop()) return;
    // The trip's fresh wallet pays for the knife before the fluids eat into it: the hunger comes
    // later, when the cash may be short.
    if (!armTried_ && Shown(player_) && weaponBuyBtns_[0] && OwnedWeapon() < 0 && Cash() >= kKnifePrice) {
        armTried_ = true;
        armOnly_ = true;
        Log::Info("Autopilot: buying a knife while the cash is there");
        Enter(Step::Hunting);
        return;
    }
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
