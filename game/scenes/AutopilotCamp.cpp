#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/scenes/Autopilot.h"
#include "game/scenes/AutopilotShared.h"

namespace torvan {

using namespace autopilot;

namespace {

// The quest list's rows that ask the bot for something beyond keeping the car going.
constexpr int kEngineOilQuest = 2;
constexpr int kCoolantQuest = 3;
constexpr int kSleepQuest = 4;
// A night's sky: the fog the camera sees is this dark or darker in every channel.
constexpr float kNightFog = 0.3f;

// Backing off an animal at the car: seconds in reverse, then seconds swerving forward past it.
constexpr float kBackOff = 1.5f, kSwerve = 1.5f;

bool LooksLikeNight() {
    const Color fog = RenderSettings::fogColor();
    return std::max({fog.r, fog.g, fog.b}) < kNightFog;
}

}  // namespace

bool Autopilot::QuestStarted(int index) const {
    if (index < 0 || index >= static_cast<int>(questStatus_.size())) return false;
    const Text* status = questStatus_[index].Get();
    return status && status->text == "Started";
}

std::vector<Autopilot::Fluid> Autopilot::QuestFluids() const {
    std::vector<Fluid> wanted;
    if (QuestStarted(kEngineOilQuest)) wanted.push_back(Fluid::EngineOil);
    if (QuestStarted(kCoolantQuest)) wanted.push_back(Fluid::Coolant);
    return wanted;
}

bool Autopilot::WantsCamp() const {
    return QuestStarted(kSleepQuest) && LooksLikeNight() && Time::time() - campGivenUpAt_ > 60;
}

// A blue camp is free once taken: its card's price then reads 0.
bool Autopilot::OwnsCamp() const {
    const Text* price = campPrice_.Get();
    return price && PriceIn(price->text, 1) == 0;
}

Transform* Autopilot::PitchedCamp() const {
    for (const char* name : {"CampBlue", "CampOrange"})
        if (GameObject* camp = GameObject::Find(name)) return camp->transform();
    return nullptr;
}

// Off the road, takes the camp from the shop (paying for it the first time), drops it to pitch
// it, walks in, sleeps through the cutscene and wakes outside while the camp folds away.
void Autopilot::UpdateCamping() {
    const float now = Time::time();
    auto next = [&](CampStage stage) {
        campStage_ = stage;
        stepStarted_ = waitStarted_ = now;
    };
    switch (campStage_) {
        case CampStage::Clearing:
            if (!Walk()) return;
            next(CampStage::Taking);
            return;
        case CampStage::Taking: {
            StandStill();
            if (Shown(dropBtn_)) {
                next(CampStage::Pitching);
                return;
            }
            if (now - lastPress_ < 0.5f) return;
            const int price = OwnsCamp() ? 0 : PriceIn(campPrice_ ? campPrice_->text : std::string(), 250);
            if (Cash() < price) {
                if (!CloseShop()) return;
                adTarget_ = price;  // enough for the camp: the night is short
                if (WantsFreeCash()) {
                    Log::Info("Autopilot: a camp costs " + std::to_string(price) + "; an ad for the cash first");
                    Enter(Step::WatchingAd);
                    return;
                }
                adTarget_ = -1;
                GiveUp("no cash for a camp");
                return;
            }
            lastPress_ = now;
            if (!Shown(shopPanel_)) {
                Tap(shopBtn_.Get());
                return;
            }
            if (Tap(campBtn_.Get()) && price > 0) CountPurchase("camp");
            return;
        }
        case CampStage::Pitching:
            StandStill();
            if (PitchedCamp()) {
                Log::Info("Autopilot: pitched the camp");
                next(CampStage::Reaching);
                return;
            }
            if (Shown(dropBtn_) && now - lastPress_ > 1.0f) Press("Drop");
            return;
        case CampStage::Reaching: {
            Transform* camp = PitchedCamp();
            if (!Shown(player_)) {
                StandStill();
                Log::Info("Autopilot: asleep in the camp");
                next(CampStage::Asleep);
                return;
            }
            if (!camp) {
                GiveUp("the camp is gone");
                return;
            }
            if (Shown(dropBtn_)) {
                // Packed up again in the hands: it is not night for the camp after all.
                campGivenUpAt_ = now;
                GiveUp("the camp was packed up instead of slept in");
                return;
            }
            AimAt(camp->position() + Vector3(0, 0.6f, 0));
            Stalk(camp->position(), 1.2f);
            if (Shown(interactBtn_) && now - lastPress_ > 1.0f) Press("Interact");
            return;
        }
        case CampStage::Asleep:
            StandStill();
            if (!Shown(player_)) return;
            ++sleeps;
            Log::Info("Autopilot: woke up outside the camp");
            next(CampStage::Waking);
            return;
        case CampStage::Waking:
            // The camp folds away, and with it the night's quest is paid.
            StandStill();
            if (PitchedCamp() && now - waitStarted_ < 5) return;
            campPending_ = false;
            Enter(Step::GettingIn);
            return;
    }
}

// The car's health bar drops while an animal bites at it. At a crawl the car can't get away: a
// charging animal leans on it harder than the engine pulls. Armed (or with the cash for a
// knife) the bot gets out and fights it off on foot, where the charge then turns on it; unarmed
// it backs off with the wheel turned and swerves past, which at least takes the car out of reach
// now and then. At speed the car runs animals over instead.
bool Autopilot::FendOffFromCar() {
    const float now = Time::time();
    if (const Image* bar = carHealthBar_.Get()) {
        const float health = bar->fillAmount();
        if (carHealthLast_ >= 0 && health < carHealthLast_ - 0.002f) carBitAt_ = now;
        carHealthLast_ = health;
    }
    if (backingSince_ >= 0) {
        const float backing = now - backingSince_;
        if (backing < kBackOff) {
            // Brakes held at a standstill put the car in reverse.
            steer_ = 1;
            input_->SetDriving(0, 1, steer_, false);
            return true;
        }
        if (backing < kBackOff + kSwerve) {
            steer_ = -1;
            input_->SetDriving(1, 0, steer_, false);
            return true;
        }
        backingSince_ = -1;
    }
    if (now - carBitAt_ > 1.0f || speedKmh_ > 25) return false;
    ++carAttacks;
    carBitAt_ = -1000;
    if (OwnedWeapon() >= 0 || (weaponBuyBtns_[0] && Cash() >= kKnifePrice)) {
        Log::Info("Autopilot: an animal at the car; out to fight it off");
        todo_.clear();
        Enter(Step::GettingOut);
        return true;
    }
    Log::Info("Autopilot: an animal at the car and nothing to fight it with; backing off");
    backingSince_ = now;
    input_->SetDriving(0, 1, 0, false);
    return true;
}

}  // namespace torvan
