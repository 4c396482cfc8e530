#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace torvan {

class Animator;
class CarController;
class PickableHandler;

/// The trip's HUD controller: each frame it shows the distance, the speed and the three fluid
/// gauges, picks the one line of advice, and offers the opening quests; it runs the hunger
/// countdown, pause, restart and back-to-menu, and sends the flying cash and experience amounts.
/// Other components reach it through `Instance`; its public operations are what the HUD's
/// buttons call.
class GUIManager : public Component {
public:
    static inline Ref<GUIManager> Instance;

    static constexpr float FUEL_WARNING_LEVEL = 0.15f;
    static constexpr float QUEST_ENABLE_LEVEL = 0.7f;
    static constexpr const char* UPGRADES_ANIM_BOOL = "IsOpen";

    // Buttons and panels.
    Ref<GameObject> weaponsBtn;
    Ref<GameObject> fireBtn;
    Ref<GameObject> shopPanel;
    Ref<GameObject> failedPanel;
    Ref<GameObject> loading;
    Ref<GameObject> pausePanel;  ///< shown while paused from the HUD's pause button or key
    Ref<GameObject> infoPopup;
    Ref<GameObject> interactBtn;
    Ref<GameObject> dropBtn;
    Ref<GameObject> enterCarBtn;
    Ref<GameObject> exitCarBtn;
    // Gauges: fill amount 0..1.
    Ref<Image> fuelBar;
    Ref<Image> coolantBar;
    Ref<Image> engineOilBar;
    Ref<Image> gasolineCanBar;
    // Texts.
    /// "Distance: 12 Miles": the profile's lifetime distance, whole miles.
    Ref<Text> distance;
    /// "87\KMH": the car's speed in whole km/h (the backslash is part of the text).
    Ref<Text> speed;
    Ref<Text> infoDesc;
    Ref<Text> hungerText;
    Ref<Text> datailsText;
    // Notices other parts of the game show.
    Ref<GameObject> dropFirst;
    Ref<GameObject> dropWeapon;
    Ref<GameObject> damageEffect;
    Ref<GameObject> animalKilled;
    Ref<GameObject> questStarted;
    Ref<GameObject> questCompleted;
    /// The out-of-fluid notice panel and its texts, filled by the car.
    Ref<GameObject> notEnoughFuel;
    Ref<Text> fuelTitle;
    Ref<Text> fuelDescription;
    // Shop half: the flying amounts and the texts they refresh.
    Ref<GameObject> cashItem;       ///< template of a flying cash amount
    Ref<GameObject> xpItem;         ///< template of a flying experience amount
    Ref<Transform> cashItemParent;  ///< where flying amounts start
    Ref<GameObject> notEnoughCash;
    Ref<GameObject> fullCan;
    Ref<Text> cash;
    Ref<Text> xpText;
    Ref<Text> speedLevel;
    Ref<Text> brakeLevel;
    Ref<Text> steeringLevel;
    Ref<Text> blueCampPriceTxt;
    Ref<Text> orangeCampPriceTxt;
    /// The upgrades panel slides in while its "IsOpen" is set; its close button shows only then.
    Ref<Animator> upgradesAnim;
    Ref<GameObject> closeUpgradesBtn2;
    // Each weapon's buy button gives way to its inventory (take it in hand) button once bought.
    Ref<GameObject> knifeBuyBtn, knifeInventoryBtn;
    Ref<GameObject> blowgunBuyBtn, blowgunInventoryBtn;
    Ref<GameObject> crossbowBuyBtn, crossbowInventoryBtn;
    Ref<GameObject> shotgunBuyBtn, shotgunInventoryBtn;
    Ref<GameObject> riflegunBuyBtn, riflegunInventoryBtn;
    /// The weapon bar's price tags, knife to rifle: a weapon not yet bought shows its price there.
    Ref<GameObject> weaponSlotPrice[5];

    /// Refreshes the shop texts from the profile.
    void UpdateGUI();

    // The shop's buttons.
    void OpenShop();
    void CloseShop();
    void BuyShopKnife();
    void BuyShopBlowgun();
    void BuyShopCrossbow();
    void BuyShopShotgun();
    void BuyShopRiflegun();
    void BuyShopCoolant();
    void BuyShopEngineOil();
    /// One litre of gasoline into the can in hand (a new can when there is none).
    void BuyShopGasoline();
    void BuyCampBlue();
    void BuyCampOrange();
    void OpenCloseUpgrades();
    /// One level of top speed, brakes or steering for 50: the value grows by a tenth and the car
    /// takes it at once. Ignored while an earlier upgrade's cost is still in flight.
    void UpgradeSpeed();
    void UpgradeBrake();
    void UpgradeSteering();
    /// Asks the ads layer for a rewarded video; "FreeCash" and "Continue" are the trip's keys.
    void WatchRewardedAd(const std::string& key);
    /// +100 cash at once, no flying amount.
    void FreeCashReward();
    /// Revives a failed trip: both healths, food and the failure panel.
    void ContinueGameReward();
    /// A weapon bar slot or key: takes a bought weapon in hand, puts it away when it is already
    /// in hand, and opens the shop for one not yet bought.
    void OnWeaponSlot(int index);
    /// Whether the profile owns weapon `index` (0 knife .. 4 rifle).
    static bool IsWeaponUnlocked(int index);
    /// The price of weapon `index`.
    static int WeaponPrice(int index);
    /// Restarts the hunger countdown.
    void StartHungerProcess();
    /// Sets the game's time scale: 0 pauses, 1 resumes.
    void OnPause(float pause);
    /// The pause button: pauses with the pause panel up, or resumes.
    void TogglePause();
    void OnRestart();
    void OnMainMenu();

    /// Sends a flying cash amount (signed) that changes the profile when it lands.
    void AddOrDeductCash(int amount);
    /// Cash sent off as payments this trip (for the end-of-run report).
    int cashSpent = 0;
    /// Sends a flying experience amount that changes the profile when it lands.
    void AddExperience(int xp);
    /// A cash amount landed on the cash display.
    void CashUpdater(int amount);
    /// An experience amount landed.
    void ExperienceUpdater(int amount);
    /// Selects a weapon (0 knife .. 4 rifle), -1 for none.
    void SelectWeapon(int index);
    /// Uses whatever the player stands at.
    void OnInteract();
    /// Lets go of the carried item.
    void OnDrop();
    /// Hands control to the car.
    void EnterCar();
    /// Back on foot beside the car.
    void ExitCar();

    /// How near the driver's door (metres) the player must be for the get-in button.
    float enterCarDistance = 3.5f;

    /// Puts a pooled copy of the item template `pickable` into the player's hands; returns its
    /// handler, or null when the template is no carried item.
    PickableHandler* InstantiatePickable(GameObject* pickable);

    /// Moves an image's fill from `start` to `end` over `time` seconds.
    void StartFillImage(Image* image, float start, float end, float time);

    /// The fluid fractions of the last frame (level ÷ capacity).
    float fuelValue() const { return fuelValue_; }
    float coolantValue() const { return coolantValue_; }
    float engineOilValue() const { return engineOilValue_; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    Routine HungerProcess();
    Routine FillImage(Ref<Image> image, float start, float end, float time);
    void SpawnAmount(GameObject* itemTemplate, int amount);
    void UpdateAdvice(float carSpeed);
    void OfferQuests();
    void HandleButtons(CarController* car);
    void UnlockInventory();
    void BuyWeapon(int index);
    void BuyCan(GameObject* canTemplate, int price);
    void BuyCamp(bool blue);
    enum class Upgrade { Speed, Brake, Steering };
    void BuyUpgrade(Upgrade which);
    void DeductCashNSetGasoline(int price);
    void SetGasolineBar();
    void ShowNotice(const Ref<GameObject>& notice);

    float fuelValue_ = 0;
    float coolantValue_ = 0;
    float engineOilValue_ = 0;
    bool fireTutOnce = true;
    double shownMiles_ = -1;
    double shownKmh_ = -1;
    int shownFood_ = -1;
    Coroutine hungerRoutine;
    Coroutine fillRoutine;
};

}  // namespace torvan
