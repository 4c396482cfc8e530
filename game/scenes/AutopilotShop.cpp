#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/scenes/Autopilot.h"
#include "game/scenes/AutopilotShared.h"

namespace torvan {

using namespace autopilot;

namespace {

// The shop's upgrades in the order the bot evens them out, and what each is called in the report.
constexpr const char* kUpgradeNames[3] = {"UpgradeSpeed", "UpgradeBrake", "UpgradeSteering"};
constexpr const char* kUpgradeItems[3] = {"speed_upgrade", "brake_upgrade", "steering_upgrade"};
// Seconds a tapped price may take to fly into the wallet before the bot stops waiting for it.
constexpr float kLandingWait = 4;

int LevelIn(const Text* label) {
    if (!label) return 0;
    const auto colon = label->text.find(':');
    return colon == std::string::npos ? 0 : std::atoi(label->text.c_str() + colon + 1);
}

}  // namespace

void Autopilot::SeeShop(Transform* hud) {
    auto text = [hud](const std::string& name) -> Text* {
        GameObject* o = FindUnder(hud, name);
        return o ? o->GetComponent<Text>() : nullptr;
    };
    shopBtn_ = FindUnder(hud, "ShopButton");
    if (GameObject* from = FindUnder(hud, "CashItemParent")) amountsFlyFrom_ = from->transform();
    shopPanel_ = FindUnder(hud, "ShopPanel");
    shopCloseBtn_ = FindUnder(hud, "ShopCloseButton");
    notEnoughCash_ = FindUnder(hud, "NotEnoughCash");
    fullCan_ = FindUnder(hud, "FullCan");
    const char* cards[kFluids] = {"ShopGasoline", "ShopEngineOil", "ShopCoolant"};
    for (int i = 0; i < kFluids; ++i) {
        shopBuyBtns_[i] = FindUnder(hud, std::string(cards[i]) + "BuyButton");
        shopPrices_[i] = text(std::string(cards[i]) + "PriceText");
    }
    if (GameObject* bar = FindUnder(hud, "GasolineCanBar")) shopCanBar_ = bar->GetComponent<Image>();
    upgradesBtn_ = FindUnder(hud, "UpgradesButton");
    closeUpgradesBtn_ = FindUnder(hud, "CloseUpgradesButton");
    for (int i = 0; i < 3; ++i) {
        const std::string name = kUpgradeNames[i];
        upgradeBtns_[i] = FindUnder(hud, name + "Button");
        upgradeLevels_[i] = text(name + "Level");
        upgradePrices_[i] = text(name + "PriceText");
    }
}

void Autopilot::CountPurchase(const char* item, int count) {
    purchases[item] += count;
}

int Autopilot::ShopPrice(Fluid fluid) const {
    constexpr int fallback[kFluids] = {kLitrePrice, kEngineOilCanPrice, kCoolantCanPrice};
    const int i = static_cast<int>(fluid);
    const Text* label = shopPrices_[i].Get();
    return label ? PriceIn(label->text, fallback[i]) : fallback[i];
}

bool Autopilot::ShopSells(Fluid fluid) const {
    return shopBtn_ && shopBuyBtns_[static_cast<int>(fluid)] && Cash() >= ShopPrice(fluid);
}

bool Autopilot::ShopFor(Fluid fluid) const {
    if (!exhausted_[static_cast<int>(fluid)] || !ShopSells(fluid)) return false;
    return !(fluid == Fluid::Gasoline && PreferPump() && kLitrePrice <= ShopPrice(fluid));
}

bool Autopilot::PumpAheadWorthIt() const {
    // A litre costs the same at a pump; the pump fills the tank in one go with no can to carry,
    // so it wins every tie, as long as what is left in the tank gets the car there.
    if (ShopPrice(Fluid::Gasoline) < kLitrePrice || Cash() < kLitrePrice) return false;
    float ahead = 0;
    if (!NearestPump(ahead) || ahead < -2) return false;
    const float perLitre = metresPerLitre_ > 0 ? metresPerLitre_ : kMetresPerLitre;
    // Most of what the gauge says is left; running dry short of it only means the shop after all.
    return ahead < Gauge(Fluid::Gasoline) * kTankLitres * perLitre * 0.8f;
}

int Autopilot::Reserve() const {
    int reserve = static_cast<int>(kTankLitres) * ShopPrice(Fluid::Gasoline) + ShopPrice(Fluid::EngineOil) +
                  ShopPrice(Fluid::Coolant);
    // The hunt needs a weapon and the night a camp: what they cost is kept back until bought.
    if (OwnedWeapon() < 0 && weaponBuyBtns_[0]) reserve += kKnifePrice;
    if (campBtn_ && !OwnsCamp()) reserve += PriceIn(campPrice_ ? campPrice_->text : std::string(), 0);
    return reserve;
}

bool Autopilot::WantsUpgrade() const {
    if (!upgradesBtn_ || !shopBtn_) return false;
    // Cash from an ad pays for the fluids it was watched for, not for upgrades.
    if (adsWatched > adsWatchedAtStop_) return false;
    for (int i = 0; i < 3; ++i) {
        const Text* price = upgradePrices_[i].Get();
        if (upgradeBtns_[i] && Cash() - (price ? PriceIn(price->text, kUpgradePrice) : kUpgradePrice) >= Reserve())
            return true;
    }
    return false;
}

bool Autopilot::AmountsInFlight() const {
    const Transform* from = amountsFlyFrom_.Get();
    if (!from) return false;
    for (int i = 0; i < from->childCount(); ++i)
        if (from->GetChild(i)->gameObject()->activeInHierarchy()) return true;
    return false;
}

bool Autopilot::CloseShop() {
    const float now = Time::time();
    if (!Shown(shopPanel_)) return true;
    if (now - lastPress_ < 0.3f) return false;
    lastPress_ = now;
    // The upgrades panel lies over the store's close button: back out of it first.
    if (!Tap(closeUpgradesBtn_.Get())) Tap(shopCloseBtn_.Get());
    return false;
}

// Opens the shop, buys what the next fluid needs and closes the shop again; the can is then in
// hand and carried to the car like one from the trunk.
void Autopilot::UpdateShopping() {
    const float now = Time::time();
    const Fluid f = todo_.front();
    const int i = static_cast<int>(f);
    const bool gasoline = f == Fluid::Gasoline;
    auto done = [&](bool bought) {
        shopStage_ = ShopStage::Closing;
        waitStarted_ = now;
        if (!bought) {
            Log::Warning(std::string("Autopilot: the shop sold no ") + FluidName(f) + "; driving on without it");
            skipUntil_[i] = now + 120;
            todo_.erase(todo_.begin());
        }
        usingShopCan_ = bought;
    };
    switch (shopStage_) {
        case ShopStage::Opening:
            if (subStep_ == SubStep::Walking) {
                WalkUntilArrived(now);
                return;
            }
            if (Shown(shopPanel_)) {
                shopStage_ = ShopStage::Buying;
                litresBought_ = 0;
                // Enough for the tank's room, within what the wallet holds.
                const int room = static_cast<int>(std::ceil((1 - Gauge(f)) * kTankLitres));
                litresWanted_ = std::clamp(room, 1, static_cast<int>(kTankLitres));
                litresWanted_ = std::min(litresWanted_, Cash() / std::max(1, ShopPrice(f)));
                return;
            }
            if (now - lastPress_ > 0.5f) {
                lastPress_ = now;
                Tap(shopBtn_.Get());
            }
            return;
        case ShopStage::Buying:
            if (now - lastPress_ < 0.3f) return;
            if (gasoline && litresBought_ >= litresWanted_) {
                done(litresBought_ > 0);
                return;
            }
            barBefore_ = shopCanBar_ ? shopCanBar_->fillAmount() : 0;
            cashBefore_ = Cash();
            lastPress_ = now;
            if (!Tap(shopBuyBtns_[i].Get())) {
                done(gasoline && litresBought_ > 0);  // the litres already in the can still pour
                return;
            }
            shopStage_ = ShopStage::Waiting;
            waitStarted_ = now;
            return;
        case ShopStage::Waiting: {
            const bool refused = Shown(notEnoughCash_) || Shown(fullCan_);
            if (!gasoline) {
                // A can bought: the store closes and the can is in hand.
                if (!Shown(shopPanel_) && Shown(dropBtn_)) {
                    CountPurchase(f == Fluid::EngineOil ? "engine_oil_can" : "coolant_can");
                    done(true);
                } else if (refused || now - waitStarted_ > 1.5f) {
                    done(false);
                }
                return;
            }
            // A litre: the can's bar on the store fills a tenth more over half a second.
            const float bar = shopCanBar_ ? shopCanBar_->fillAmount() : 0;
            if (bar > barBefore_ + 0.5f / kTankLitres && now - waitStarted_ >= 0.6f) {
                ++litresBought_;
                CountPurchase("gasoline_litre");
                shopStage_ = ShopStage::Buying;
            } else if (refused || now - waitStarted_ > 1.5f) {
                done(litresBought_ > 0 && Shown(dropBtn_));
            }
            return;
        }
        case ShopStage::Closing:
            if (!CloseShop()) {
                if (now - waitStarted_ > 5) GiveUp("the shop would not close");
                return;
            }
            if (todo_.empty() || !usingShopCan_) {
                NextRefill();
                return;
            }
            gaugeBefore_ = Gauge(f);
            canLitres_[i] = -1;
            Enter(Step::CarryingCan);
            return;
    }
}

// Buys upgrades one at a time, each only once the last one's price has landed, evening the
// three out, for as long as the cash above the reserve pays for one.
void Autopilot::UpdateUpgrading() {
    const float now = Time::time();
    auto finish = [&] {
        shopStage_ = ShopStage::Closing;
        waitStarted_ = now;
    };
    switch (shopStage_) {
        case ShopStage::Opening:
            if (subStep_ == SubStep::Walking) {
                WalkUntilArrived(now);
                return;
            }
            if (Shown(closeUpgradesBtn_)) {
                shopStage_ = ShopStage::Buying;
                return;
            }
            if (now - lastPress_ < 0.5f) return;
            lastPress_ = now;
            if (!Shown(shopPanel_))
                Tap(shopBtn_.Get());
            else
                Tap(upgradesBtn_.Get());
            return;
        case ShopStage::Buying: {
            // What the stop paid must have landed before the cash says what is spare.
            if (now - lastPress_ < 0.3f || AmountsInFlight()) return;
            if (!WantsUpgrade()) {
                finish();
                return;
            }
            int pick = -1;
            for (int u = 0; u < 3; ++u)
                if (upgradeBtns_[u] && (pick < 0 || LevelIn(upgradeLevels_[u].Get()) < LevelIn(upgradeLevels_[pick].Get())))
                    pick = u;
            cashBefore_ = Cash();
            levelBefore_ = pick >= 0 ? LevelIn(upgradeLevels_[pick].Get()) : 0;
            lastPress_ = now;
            if (pick < 0 || !Tap(upgradeBtns_[pick].Get())) {
                finish();
                return;
            }
            upgradeBought_ = pick;
            shopStage_ = ShopStage::Waiting;
            waitStarted_ = now;
            return;
        }
        case ShopStage::Waiting: {
            const int u = upgradeBought_;
            const bool levelled = LevelIn(upgradeLevels_[u].Get()) > levelBefore_;
            if (levelled && Cash() < cashBefore_) {
                CountPurchase(kUpgradeItems[u]);
                Log::Info(std::string("Autopilot: bought ") + kUpgradeNames[u] + ", cash " + std::to_string(Cash()));
                upgradeBought_ = -1;
                shopStage_ = ShopStage::Buying;
            } else if (Shown(notEnoughCash_) || now - waitStarted_ > kLandingWait) {
                if (levelled) CountPurchase(kUpgradeItems[u]);
                upgradeBought_ = -1;
                finish();
            }
            return;
        }
        case ShopStage::Closing:
            if (!CloseShop()) {
                if (now - waitStarted_ > 5) GiveUp("the shop would not close");
                return;
            }
            Enter(Step::GettingIn);
            return;
    }
}

}  // namespace torvan
