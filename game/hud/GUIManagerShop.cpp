// The shop half of the HUD: weapons, cans, gasoline by the litre, camps, the upgrades panel and
// the outcomes of rewarded videos. Every price is tested against the cash held at the press; the
// profile changes only when the flying amount lands (see Cash).
#include <array>

#include "engine/anim/Animator.h"
#include "game/ads/AdmobManager.h"
#include "game/hud/GUIManager.h"
#include "game/player/PlayerHealth.h"
#include "game/profile/GameData.h"
#include "game/profile/Numbers.h"
#include "game/supplies/Pickable.h"
#include "game/supplies/PickableHandler.h"
#include "game/trip/CarController.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"

namespace torvan {
namespace {

// Leaves an object alone when it already has the wanted state, so its OnEnable doesn't run again.
// ShowNotice needs the opposite and calls SetActive directly.
void Show(const Ref<GameObject>& o, bool active) {
    if (GameObject* g = o.Get(); g && g->activeSelf() != active) g->SetActive(active);
}

// Without a profile this is 0, so anything with a price above zero is refused.
int Cash() {
    const GameData* profile = GameData::Instance();
    return profile ? profile->Cash() : 0;
}

// A missing car counts as not driving, which lets the purchases below skip ExitCar.
bool Driving() {
    const CarController* car = GameManager::Dravo_CarController.Get();
    return car && car->canControl;
}

// The order is the weapon index used throughout: knife 0, blowgun 1, crossbow 2, shotgun 3, rifle
// 4. The switches in IsWeaponUnlocked and BuyWeapon and the button pairs in UnlockInventory must
// keep to it.
constexpr std::array<int, 5> kWeaponPrices{Numbers::KNIFE_PRICE, Numbers::BLOWGUN_PRICE, Numbers::CROSSBOW_PRICE,
                                           Numbers::SHOTGUN_PRICE, Numbers::RIFLEGUN_PRICE};

}  // namespace

// An index outside 0 to 4 gives 0 instead of reading past the table.
int GUIManager::WeaponPrice(int index) { return index >= 0 && index < 5 ? kWeaponPrices[index] : 0; }

bool GUIManager::IsWeaponUnlocked(int index) {
    const GameData* profile = GameData::Instance();
    if (!profile) return false;
    switch (index) {
        case 0: return profile->IsKnifeUnlocked();
        case 1: return profile->IsBlowgunUnlocked();
        case 2: return profile->IsCrossbowUnlocked();
        case 3: return profile->IsShotgunUnlocked();
        case 4: return profile->IsRiflegunUnlocked();
        // Covers -1, the "no weapon" index, as well as anything above 4.
        default: return false;
    }
}

void GUIManager::ShowNotice(const Ref<GameObject>& notice) {
    // Shown again from the start, so a second refusal is noticed as such.
    if (GameObject* n = notice.Get()) {
        // Going off and on makes OnEnable run again even if the notice is still up, which restarts
        // the count of an AutoHide on it.
        n->SetActive(false);
        n->SetActive(true);
    }
}

void GUIManager::OpenShop() { Show(shopPanel, true); }
void GUIManager::CloseShop() { Show(shopPanel, false); }

// Weapons never lock again, so this only ever hides buy buttons.
void GUIManager::UnlockInventory() {
    const std::array<std::pair<Ref<GameObject>*, Ref<GameObject>*>, 5> buttons{{
        {&knifeBuyBtn, &knifeInventoryBtn},
        {&blowgunBuyBtn, &blowgunInventoryBtn},
        {&crossbowBuyBtn, &crossbowInventoryBtn},
        {&shotgunBuyBtn, &shotgunInventoryBtn},
        {&riflegunBuyBtn, &riflegunInventoryBtn},
    }};
    for (int i = 0; i < 5; ++i) {
        // Locked weapons are skipped, so their buttons keep the state the scene gave them. Calling
        // this repeatedly is harmless, since Show ignores what is already set.
        if (!IsWeaponUnlocked(i)) continue;
        Show(*buttons[i].first, false);
        Show(*buttons[i].second, true);
        Show(weaponSlotPrice[i], false);
    }
}

void GUIManager::BuyShopKnife() { BuyWeapon(0); }
void GUIManager::BuyShopBlowgun() { BuyWeapon(1); }
void GUIManager::BuyShopCrossbow() { BuyWeapon(2); }
void GUIManager::BuyShopShotgun() { BuyWeapon(3); }
void GUIManager::BuyShopRiflegun() { BuyWeapon(4); }

void GUIManager::BuyWeapon(int index) {
    GameData* profile = GameData::Instance();
    if (!profile || index < 0 || index >= 5) return;
    // A weapon is bought once; a stray second press must not charge again.
    if (IsWeaponUnlocked(index)) {
        SelectWeapon(index);
        return;
    }
    const int price = kWeaponPrices[index];
    if (Cash() < price) {
        ShowNotice(notEnoughCash);
        return;
    }
    // The cost is still flying when the weapon is marked as owned a few lines down. That immediate
    // mark is what sends a second press into the branch above.
    AddOrDeductCash(-price);
    switch (index) {
        case 0: profile->SetIsKnifeUnlocked(true); break;
        case 1: profile->SetIsBlowgunUnlocked(true); break;
        case 2: profile->SetIsCrossbowUnlocked(true); break;
        case 3: profile->SetIsShotgunUnlocked(true); break;
        case 4: profile->SetIsRiflegunUnlocked(true); break;
        default: break;
    }
    // Reads the unlock flags back from the profile, so it has to come after the switch.
    UnlockInventory();
    SelectWeapon(index);
}

void GUIManager::OnWeaponSlot(int index) {
    if (!IsWeaponUnlocked(index)) {
        OpenShop();
        return;
    }
    // Pressing the slot of the weapon in hand puts it away: with index 2 in hand, slot 2 selects
    // -1 and slot 3 selects 3.
    SelectWeapon(GameManager::WeaponIndex == index ? -1 : index);
}

void GUIManager::BuyShopCoolant() {
    GameManager* gm = GameManager::Instance.Get();
    // A missing manager passes a null template, which BuyCan turns away before charging.
    BuyCan(gm ? gm->CoolantTemplate.Get() : nullptr, Numbers::COOLANT_BUY_PRICE);
}

void GUIManager::BuyShopEngineOil() {
    GameManager* gm = GameManager::Instance.Get();
    BuyCan(gm ? gm->EngineOilTemplate.Get() : nullptr, Numbers::ENGINE_OIL_BUY_PRICE);
}

void GUIManager::BuyCan(GameObject* canTemplate, int price) {
    if (Cash() < price) {
        ShowNotice(notEnoughCash);
        return;
    }
    // Nothing is charged for a can that can't be handed over.
    if (!canTemplate || !GameManager::ObjectPool) return;
    // The old item goes before the new one is made, because OnDrop acts on whatever the manager
    // holds and would otherwise let go of the new can.
    if (GameManager::PickableHandler) OnDrop();
    if (Driving()) ExitCar();
    AddOrDeductCash(-price);
    if (PickableHandler* item = InstantiatePickable(canTemplate)) item->SetIsPicked(true);
    Show(shopPanel, false);
}

// Handles three cases. With another item in hand, that item is swapped for a new gasoline can and
// the code runs on to the shared top-up; with empty hands, a can is made, charged and filled on
// the spot; with a gasoline can in hand, only the top-up runs. Each press charges for one litre,
// and a new can adds nothing to the price.
void GUIManager::BuyShopGasoline() {
    constexpr int price = Numbers::FUEL_PER_LITERS_PRICE;
    GameManager* gm = GameManager::Instance.Get();
    GameObject* canTemplate = gm ? gm->GasolineTemplate.Get() : nullptr;
    PickableHandler* carried = GameManager::PickableHandler.Get();
    if (carried && !carried->IsKind(EPickableType::Gasoline)) {
        if (Cash() < price) {
            ShowNotice(notEnoughCash);
            return;
        }
        if (!canTemplate || !GameManager::ObjectPool) return;
        OnDrop();
        if (Driving()) ExitCar();
        // `carried` now points to the new can, so the top-up below works on it and not on the
        // dropped item. Nothing has been charged yet, so a failure here costs nothing.
        carried = InstantiatePickable(canTemplate);
        if (!carried) return;
    } else if (!carried) {
        if (Cash() < price) {
            ShowNotice(notEnoughCash);
            return;
        }
        if (!canTemplate || !GameManager::ObjectPool) return;
        if (Driving()) ExitCar();
        // The can must exist before the charge, because DeductCashNSetGasoline fills whatever the
        // manager holds.
        if (!InstantiatePickable(canTemplate)) return;
        DeductCashNSetGasoline(price);
        SetGasolineBar();
        return;
    }
    // A gasoline can in hand: one litre more, unless it is full.
    const Pickable* can = carried->GetPickable();
    // RemainingCapacity is what the can still holds, not the room left in it, so reaching
    // TotalCapacity means full. This is tested before the cash, so a full can is reported as full
    // even to a player who can't pay.
    if (can && can->RemainingCapacity >= can->TotalCapacity) {
        ShowNotice(fullCan);
        return;
    }
    if (Cash() < price) {
        ShowNotice(notEnoughCash);
        return;
    }
    // The player leaves the car only once no refusal can follow.
    if (Driving()) ExitCar();
    DeductCashNSetGasoline(price);
    SetGasolineBar();
}

void GUIManager::DeductCashNSetGasoline(int price) {
    AddOrDeductCash(-price);
    if (PickableHandler* item = GameManager::PickableHandler.Get()) {
        item->SetShopGasoline();
        item->SetIsPicked(true);
    }
}

void GUIManager::SetGasolineBar() {
    Image* bar = gasolineCanBar.Get();
    const PickableHandler* item = GameManager::PickableHandler.Get();
    const Pickable* can = item ? item->GetPickable() : nullptr;
    if (!bar || !can || can->TotalCapacity <= 0) return;
    // Starts from the fill on screen, so a second litre bought within the half second carries on
    // from there without a jump. The can must already be filled, which is why callers charge and
    // fill first.
    StartFillImage(bar, bar->fillAmount(), can->RemainingCapacity / can->TotalCapacity, 0.5f);
}

void GUIManager::BuyCampBlue() { BuyCamp(true); }
void GUIManager::BuyCampOrange() { BuyCamp(false); }

void GUIManager::BuyCamp(bool blue) {
    GameData* profile = GameData::Instance();
    GameManager* gm = GameManager::Instance.Get();
    if (!profile) return;
    GameObject* tent = gm ? (blue ? gm->campBlueClosed : gm->campOrangeClosed).Get() : nullptr;
    const int price = blue ? profile->BlueCampPrice() : profile->OrangeCampPrice();
    // A price of 0 marks the camp as bought: the purchase stores 0, and later presses skip the
    // payment and hand the tent out again.
    if (price > 0) {
        if (Cash() < price) {
            ShowNotice(notEnoughCash);
            return;
        }
        if (!tent || !GameManager::ObjectPool) return;
        AddOrDeductCash(-price);
        if (blue)
            profile->SetBlueCampPrice(0);
        else
            profile->SetOrangeCampPrice(0);
        // Shows the new price of 0 at once; the cash text follows when the payment lands.
        UpdateGUI();
    }
    if (PickableHandler* item = tent ? InstantiatePickable(tent) : nullptr) item->SetIsPicked(true);
    Show(shopPanel, false);
}

void GUIManager::OpenCloseUpgrades() {
    Animator* anim = upgradesAnim.Get();
    if (!anim) return;
    // The animator's own flag is the only record of whether the panel is open, so the toggle reads
    // it back and the close button is set from the same value.
    const bool open = !anim->GetBool(UPGRADES_ANIM_BOOL);
    anim->SetBool(UPGRADES_ANIM_BOOL, open);
    Show(closeUpgradesBtn2, open);
}

void GUIManager::UpgradeSpeed() { BuyUpgrade(Upgrade::Speed); }
void GUIManager::UpgradeBrake() { BuyUpgrade(Upgrade::Brake); }
void GUIManager::UpgradeSteering() { BuyUpgrade(Upgrade::Steering); }

void GUIManager::BuyUpgrade(Upgrade which) {
    GameData* profile = GameData::Instance();
    if (!profile) return;
    // The last upgrade's cost hasn't landed yet: a double tap must not buy two levels.
    if (GameManager::IsCashUpdated) return;
    constexpr int price = Numbers::UPGRADATION_PRICE;
    if (Cash() < price) {
        ShowNotice(notEnoughCash);
        return;
    }
    // True here means a cost is on its way; CashUpdater::OnAmountArrived sets it back to false on
    // landing, which opens the way for the next upgrade.
    GameManager::IsCashUpdated = true;
    AddOrDeductCash(-price);
    // Each level compounds on the stored value in single precision, as the profile keeps it.
    constexpr float factor = Numbers::UPGRADATION_INCREASE_PERCENTAGE;
    switch (which) {
        case Upgrade::Speed:
            profile->SetCarMaxSpeedLevel(profile->CarMaxSpeedLevel() + 1);
            // Multiplies the stored value and not the starting one: with growth of a tenth, 100
            // becomes 110 and then 121.
            profile->SetCarMaxSpeed(profile->CarMaxSpeed() * factor);
            break;
        case Upgrade::Brake:
            profile->SetCarBrakeSensitivityLevel(profile->CarBrakeSensitivityLevel() + 1);
            profile->SetCarBrakeSensitivity(profile->CarBrakeSensitivity() * factor);
            break;
        case Upgrade::Steering:
            profile->SetCarSteeringSensitivityLevel(profile->CarSteeringSensitivityLevel() + 1);
            profile->SetCarSteeringSensitivity(profile->CarSteeringSensitivity() * factor);
            break;
    }
    // Called after the profile is written, since the car is passed no values of its own.
    if (CarController* car = GameManager::Dravo_CarController.Get()) car->SetUpgrades();
    UpdateGUI();
}

void GUIManager::WatchRewardedAd(const std::string& key) {
    // Stored before the video is asked for, because the request itself doesn't carry the key.
    AdmobManager::rewardOption = key;
    if (AdmobManager* ads = AdmobManager::instance.Get()) ads->ShowRewardBasedVideo();
}

void GUIManager::FreeCashReward() { CashUpdater(100); }

void GUIManager::ContinueGameReward() {
    GameManager* gm = GameManager::Instance.Get();
    if (gm) {
        // Player and car are treated alike; one that is missing or has no PlayerHealth is passed
        // over.
        for (const Ref<GameObject>& who : {gm->Player, gm->PlayerCar})
            if (GameObject* o = who.Get())
                if (auto* health = o->GetComponent<PlayerHealth>()) health->ResetHealth();
        gm->FoodLevel = 100;
    }
    // Switches off the animal that was attacking, so it is gone when play goes on.
    if (GameObject* animal = GameManager::CurrentAttackingAnimal.Get()) animal->SetActive(false);
    Show(failedPanel, false);
}

}  // namespace torvan
