#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace torvan {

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

    /// Refreshes the shop texts from the profile.
    void UpdateGUI();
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
