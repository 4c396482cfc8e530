#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/scenes/Autopilot.h"
#include "game/scenes/AutopilotShared.h"

namespace torvan {

using namespace autopilot;

namespace {

// The shop's weapon cards, cheapest first. The knife is the one a fresh wallet can spare, and
// on foot the bot outruns a fleeing deer, so it closes in rather than shooting from afar.
constexpr const char* kWeaponCards[5] = {"ShopKnife", "ShopBlowgun", "ShopCrossbow", "ShopShotgun", "ShopRifle"};
constexpr int kKnife = 0;
// How far from the car an animal is worth leaving it for, metres, and how close a charging one
// has to come before the bot turns to fight it.
constexpr float kHuntReach = 70;
constexpr float kChargeReach = 7;
// Metres short of the animal's centre the knife is swung from; it reaches a little over two.
constexpr float kStrikeDistance = 1.3f;
// Seconds the hunt may go without getting anywhere (a hit, a step closer, a kill, a meal).
constexpr float kHuntPatience = 25;

bool IsAnimal(const GameObject* o) { return o->name == "Deer" || o->name == "Boar"; }

// A dead animal lies on its side: its figure's up no longer points up.
bool LooksDown(const Transform* animal) {
    const Transform* figure = animal->Find("Figure");
    return figure && figure->up().y < 0.7f;
}

}  // namespace

void Autopilot::SeeHunt(Transform* hud) {
    for (int i = 0; i < 5; ++i) {
        weaponBuyBtns_[i] = FindUnder(hud, std::string(kWeaponCards[i]) + "BuyButton");
        weaponEquipBtns_[i] = FindUnder(hud, std::string(kWeaponCards[i]) + "InventoryButton");
    }
    crosshair_ = FindUnder(hud, "Crosshair");
    if (GameObject* o = FindUnder(hud, "AmmoText")) ammo_ = o->GetComponent<Text>();
    if (GameObject* o = FindUnder(hud, "PlayerHealthFill")) healthBar_ = o->GetComponent<Image>();
    animalKilled_ = FindUnder(hud, "AnimalKilled");
}

int Autopilot::Food() const {
    const Text* h = hunger_.Get();
    return h && !h->text.empty() ? std::atoi(h->text.c_str()) : 100;
}

// The shop's card for an owned weapon offers "Equip" in place of "Buy"; the best owned one.
int Autopilot::OwnedWeapon() const {
    int owned = -1;
    for (int i = 0; i < 5; ++i) {
        const GameObject* buy = weaponBuyBtns_[i].Get();
        const GameObject* equip = weaponEquipBtns_[i].Get();
        if (equip && buy && !buy->activeSelf()) owned = i;
    }
    return owned;
}

void Autopilot::WatchHunt() {
    if (const Image* bar = healthBar_.Get()) {
        const float health = bar->fillAmount() * 100;
        if (lastHealth_ >= 0 && health < lastHealth_ - 0.5f) ++bitesTaken;
        // A revive fills it again; only a drop is a bite.
        lastHealth_ = health;
        healthMin = std::min(healthMin, health);
    }
    const bool shown = Shown(animalKilled_);
    if (shown && !killShown_) {
        // At the wheel the car did it; on foot, the weapon in hand.
        if (onFoot_ && step_ == Step::Hunting)
            ++killsByWeapon;
        else if (!onFoot_)
            ++killsByCar;
    }
    killShown_ = shown;
}

Transform* Autopilot::NearestAnimal(const Vector3& from, float within, bool chargersOnly) const {
    const GameObject* player = player_.Get();
    Scene* scene = player ? player->scene() : nullptr;
    if (!scene) return nullptr;
    Transform* best = nullptr;
    float bestDistance = within;
    auto consider = [&](Transform* t) {
        GameObject* o = t->gameObject();
        if (!IsAnimal(o) || !o->activeInHierarchy() || LooksDown(t)) return;
        if (chargersOnly && o->name != "Boar") return;
        const float d = Flat(t->position() - from).magnitude();
        if (d < bestDistance) {
            bestDistance = d;
            best = t;
        }
    };
    // Along the road the animals stand on the patches; a few stand about on their own.
    for (GameObject* root : scene->GetRootGameObjects()) {
        Transform* t = root->transform();
        consider(t);
        if (root->name != "Patch1" && root->name != "Patch2") continue;
        for (int i = 0; i < t->childCount(); ++i) consider(t->GetChild(i));
    }
    return best;
}

bool Autopilot::WantsHunt(const Transform* car) const {
    // Below the mark, not at it: the belly shows its level rounded, and "70" may still be a
    // little over what the quest to eat meat waits for.
    if (Food() >= huntAtFood) return false;
    if (huntGivenUpAt_ >= 0 && Time::time() - huntGivenUpAt_ < 60) return false;
    if (OwnedWeapon() < 0 && (!weaponBuyBtns_[kKnife] || Cash() < kKnifePrice)) return false;
    const Transform* near = NearestAnimal(car->position(), kHuntReach, false);
    // One still ahead of the car, or beside it: not one already left behind.
    return near && car->InverseTransformPoint(near->position()).z > -10;
}

bool Autopilot::Charged() {
    const GameObject* player = player_.Get();
    if (!player || !Shown(player_) || step_ == Step::Hunting || Shown(dropBtn_)) return false;
    // Nothing to fight with, nor the cash for it: the car is the way out, and turning to face the
    // boar again on every frame of the walk there would only hold the bot in its reach.
    if (OwnedWeapon() < 0 && (!weaponBuyBtns_[kKnife] || Cash() < kKnifePrice)) return false;
    if (huntGivenUpAt_ >= 0 && Time::time() - huntGivenUpAt_ < 10) return false;
    Transform* boar = NearestAnimal(player->transform()->position(), kChargeReach, true);
    if (!boar) return false;
    Log::Info("Autopilot: charged by a boar; fighting it off");
    if (!onFoot_) {
        // Out of the car this moment, before the step that gets out saw it.
        ++exits;
        onFoot_ = true;
        input_->SetDriving(0, 0, 0, false);
    }
    StandStill();
    todo_.clear();
    Enter(Step::Hunting);
    prey_ = boar;
    return true;
}

float Autopilot::AimAt(const Vector3& at) {
    const Transform* eyes = camera_.Get();
    const GameObject* player = player_.Get();
    if (!eyes || !player) return 180;
    const Vector3 to = at - eyes->position();
    const float yawError = Mathf::DeltaAngle(Heading(player->transform()->forward()), Heading(to));
    const float pitch = std::asin(Mathf::Clamp(eyes->forward().y, -1, 1)) * kDegPerRad;
    const float wanted = std::atan2(to.y, Flat(to).magnitude()) * kDegPerRad;
    const float sensitivity = lookSensitivity > 0 ? lookSensitivity : 0.34f;
    input_->SetAxis("Mouse X", Mathf::Clamp(yawError * 0.3f / sensitivity, -60, 60));
    input_->SetAxis("Mouse Y", Mathf::Clamp((wanted - pitch) * 0.3f / sensitivity, -50, 50));
    return std::max(std::abs(yawError), std::abs(wanted - pitch));
}

void Autopilot::Stalk(const Vector3& at, float standOff) {
    const Transform* car = car_.Get();
    const GameObject* player = player_.Get();
    if (!car || !player) return;
    const Transform* body = player->transform();
    // Round the car by its corners, as on every walk.
    const Vector3 p = car->InverseTransformPoint(body->position());
    Vector3 goal = car->InverseTransformPoint(at);
    goal.y = p.y;
    const Vector3 next = car->TransformPoint(Waypoint(p, goal, kKeepOut));
    const Vector3 e = Flat(next - body->position());
    const float left = Flat(at - body->position()).magnitude() - standOff;
    const Vector3 forward = Flat(body->forward()).normalized(), right = Flat(body->right()).normalized();
    const float push = left > 0 ? Mathf::Clamp(left * 0.8f, 0, 1) : Mathf::Clamp(left * 0.8f, -1, 0);
    const Vector3 way = e.sqrMagnitude() > 1e-6f ? e.normalized() * push : Vector3();
    input_->SetAxis("Vertical", Vector3::Dot(way, forward));
    input_->SetAxis("Horizontal", Vector3::Dot(way, right));
}

// Arms itself (buying the knife first if it owns nothing), goes after the animal it saw, strikes
// until the kill notice shows, then walks onto the meat and eats it.
void Autopilot::UpdateHunting() {
    const float now = Time::time();
    stepStarted_ = now;  // the hunt keeps its own clock of progress
    GameObject* player = player_.Get();
    if (!player) return;
    const Vector3 at = player->transform()->position();
    auto end = [&](const char* why) {
        if (why) {
            Log::Warning(std::string("Autopilot: gave up the hunt: ") + why);
            ++stepsGivenUp;
            huntGivenUpAt_ = now;
        }
        input_->Release("Fire1");
        StandStill();
        prey_ = nullptr;
        meat_ = nullptr;
        huntStage_ = HuntStage::Done;
        armOnly_ = false;
        Enter(Step::GettingIn);
    };
    if (now - huntProgress_ > kHuntPatience) return end("no progress");

    if (huntStage_ == HuntStage::Arming) {
        StandStill();
        if (now - lastPress_ < 0.3f) return;
        const int owned = OwnedWeapon();
        if (owned < 0) {
            if (!Shown(shopPanel_)) {
                lastPress_ = now;
                if (!Tap(shopBtn_.Get())) return end("no shop to buy a weapon in");
                return;
            }
            if (Cash() < kKnifePrice) {
                CloseShop();
                return end("no cash for a weapon");
            }
            lastPress_ = now;
            if (Tap(weaponBuyBtns_[kKnife].Get())) {
                CountPurchase("knife");
                Log::Info("Autopilot: bought a knife");
            }
            return;
        }

        if (armOnly_) {
            // Bought ahead of the hunt: put away until an animal is in sight.
            if (CloseShop()) end(nullptr);
            return;
        }
        if (!weaponOut_ || !Shown(crosshair_)) {
            // Taken in hand from its card: the shop's "Equip" is the way to the weapon.
            if (!Shown(shopPanel_)) {
                lastPress_ = now;
                Tap(shopBtn_.Get());
                return;
            }
            lastPress_ = now;
            if (Tap(weaponEquipBtns_[owned].Get())) weaponOut_ = true;
            return;
        }
        if (!CloseShop()) return;
        huntProgress_ = now;
        huntStage_ = HuntStage::Stalking;
        return;
    }

    if (huntStage_ == HuntStage::Stalking) {
        Transform* prey = prey_.Get();
        if (!prey || !prey->gameObject()->activeInHierarchy()) {
            prey_ = prey = NearestAnimal(at, kHuntReach, false);
            if (!prey) return end("no animal in sight");
        }
        const bool dead = LooksDown(prey) || (Shown(animalKilled_) && prey == prey_.Get() && killShown_ &&
                                              Flat(prey->position() - at).magnitude() < 4);
        if (dead) {
            input_->Release("Fire1");
            StandStill();
            preyLast_ = prey->position();
            Log::Info("Autopilot: killed a " + prey->gameObject()->name);
            prey_ = nullptr;
            huntProgress_ = now;
            huntStage_ = HuntStage::Meat;
            return;
        }
        const Transform* trunk = prey->Find("Figure/Body");
        const Vector3 aim = trunk ? trunk->position() : prey->position() + Vector3(0, 0.7f, 0);
        const float off = AimAt(aim);
        const float distance = Flat(prey->position() - at).magnitude();
        Stalk(prey->position(), kStrikeDistance);
        if (distance < kStrikeDistance + 1.0f && off < 12) {
            input_->Press("Fire1");
            huntProgress_ = now;
        } else {
            input_->Release("Fire1");
        }
        // A reload (R) once the magazine is out, if the weapon has one.
        if (const Text* ammo = ammo_.Get(); ammo && StartsWith(ammo->text, "0 /") && now - lastPress_ > 0.5f) {
            input_->TapKey(KeyCode::R);
            lastPress_ = now;
        }
        return;
    }

    if (huntStage_ == HuntStage::Meat) {
        // The meat drops where the animal fell a moment after it died.
        Transform* meat = meat_.Get();
        if (!meat || !meat->gameObject()->activeInHierarchy()) {
            meat = nullptr;
            float best = 4;
            if (Scene* scene = player->scene())
                for (GameObject* root : scene->GetRootGameObjects()) {
                    auto consider = [&](Transform* t) {
                        if (t->gameObject()->name != "Meat" || !t->gameObject()->activeInHierarchy()) return;
                        const float d = Flat(t->position() - preyLast_).magnitude();
                        if (d < best) {
                            best = d;
                            meat = t;
                        }
                    };
                    consider(root->transform());
                    for (int i = 0; i < root->transform()->childCount(); ++i) consider(root->transform()->GetChild(i));
                }
            meat_ = meat;
        }
        if (!meat) {
            StandStill();
            if (Food() >= 99 && foodBefore_ > 0) {
                ++meatEaten;
                Log::Info("Autopilot: ate the meat, food " + std::to_string(static_cast<int>(foodBefore_)) +
                          " -> " + std::to_string(Food()));
                return end(nullptr);
            }
            return;
        }
        // Onto it, looking down at it so the hand's reach meets it.
        AimAt(meat->position());
        Stalk(meat->position(), 0.3f);
        if (Shown(interactBtn_) && now - lastPress_ > 0.5f) {
            foodBefore_ = static_cast<float>(Food());
            Press("Interact");
            huntProgress_ = now;
        }
        return;
    }
    end(nullptr);
}

}  // namespace torvan
