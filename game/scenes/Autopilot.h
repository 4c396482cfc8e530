#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/WorldOrigin.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace torvan {

class Image;
class ScriptedInputSource;
class Text;

/// The bot that plays the trip. It sees what a player sees (where the car, its parts, the cans
/// and its own hand are, which buttons and panels the HUD shows and what they say) and acts only
/// through the input layer's sticks, look axes, driving controls and on-screen buttons, never by
/// touching game state.
///
/// It keeps the car in its lane until the advice line (or a gauge, or the car dying) says a fluid
/// is running out; then it stops, gets out, takes the matching can from over the trunk, opens the
/// fuel cap or the bonnet with it, waits out the pour, puts the can back in its trunk slot, and
/// gets in again. Once the gasoline can is empty it stops at the next roadside pump instead and
/// carries the nozzle to the fuel cap, while the cash lasts. A fluid whose trunk can is empty is
/// bought in the shop instead, through the HUD's shop buttons: a can of engine oil or coolant, or
/// gasoline a litre a press into a can, unless a pump ahead is as cheap and the tank gets there.
/// At the end of a stop it buys the car's upgrades it can afford while keeping enough cash for the
/// next round of fluids, a weapon and a camp. It buys a knife while the trip's first cash is there;
/// once the belly shows under 70 it stops by the next animal near the road, runs the animal down,
/// eats the meat and drives on; a boar that charges it on foot, or bites at the car while it
/// crawls, is fought off on foot. It starts each lesson the quest list offers; the engine oil and
/// coolant lessons are topped up at once, and at night the sleeping one has it take a camp from the
/// shop, pitch it off the road, sleep in it and wake. When the cash falls short of what it keeps
/// back it watches the shop's "Free Cash" ads to their end. A step that takes too long is given up
/// with one log line, and the bot heads back to the car.
class Autopilot : public Component, public IOriginShiftHandler {
public:
    /// The car's fluids, in the order the bot sees to them.
    enum class Fluid { Gasoline, EngineOil, Coolant };
    static constexpr int kFluids = 3;
    /// What the bot is doing.
    enum class Step {
        Driving,       ///< lane keeping, watching the advice line and the gauges
        Stopping,      ///< braking to a standstill
        GettingOut,    ///< the get-out button is pressed; waiting to stand beside the car
        FetchingCan,   ///< reaching over the trunk for the can the next fluid needs, or for the pump's nozzle
        CarryingCan,   ///< taking it to the fuel cap or the bonnet and opening that
        Pouring,       ///< the can (or nozzle) pours at the car; waiting for it to finish
        ReturningCan,  ///< holding the can over the trunk and dropping it into its slot
        GettingIn,     ///< walking to the driver's door and pressing get-in
        Shopping,      ///< in the shop, buying a can (or gasoline by the litre) for the next fluid
        Upgrading,     ///< in the shop's upgrades panel, buying what the cash allows
        Stranded,      ///< the car is dry and nothing is left to pour; parked for good
        Hunting,       ///< on foot with a weapon: after an animal, or its meat, or fending one off
        WatchingAd,    ///< in the shop, watching a "Free Cash" ad to its end for the cash
        Camping,       ///< at night: taking a camp from the shop, pitching it, sleeping in it
    };

    /// The lane the bot keeps to: metres right of the road's centre line.
    float laneX = 2.0f;
    /// Half the road's width, metres: further out than this the car has left the road.
    float roadHalfWidth = 5.0f;
    /// Name of the car it looks for on screen.
    std::string carName = "PlayerCar";
    /// How far a unit of look input turns the view in a frame, degrees, and the walking
    /// speed at a full stick, m/s: what a player learns of the controls by feel. The trip sets
    /// both from the on-foot player.
    float lookSensitivity = 0.34f;
    float walkSpeed = 12;
    /// Seconds any one step may take before the bot gives it up.
    float stepTimeout = 30;
    /// Once out of the car anyway, a fluid whose gauge is at or below this is topped up too.
    float topUpLevel = 0.3f;

    // What it saw and did, for the end-of-run report.
    float maxLaneOffset = 0;  ///< metres, largest distance from the road's centre line
    bool leftRoad = false;
    float maxSpeedSeen = 0;  ///< km/h, from the car's movement between frames
    int refuels = 0;         ///< gasoline pours through the fuel cap that the gauge showed
    int pumpRefuels = 0;     ///< of those, the ones from a roadside pump
    int engineOilRefills = 0;
    int coolantRefills = 0;
    int shopRefills = 0;      ///< of all those pours, the ones from a can bought in the shop
    int exits = 0;            ///< times it got out of the car
    int entries = 0;          ///< times it got in, the first one at the trip's start included
    float secondsOnFoot = 0;  ///< game seconds spent out of the car
    int stepsGivenUp = 0;
    int questsStarted = 0;             ///< "Start" taps on the quest list
    double odometer = 0;               ///< metres the car moved while the bot had the wheel
    double odometerAtFirstRefuel = -1; ///< the odometer when the first refuel ended; -1 before
    std::string stoppedBy;             ///< once stranded: why ("out of cash" once the shop can't be paid)
    /// What the shop sold it, by item: "coolant_can", "engine_oil_can", "gasoline_litre",
    /// "speed_upgrade", "brake_upgrade", "steering_upgrade".
    std::map<std::string, int> purchases;
    /// The belly's level, per cent, below which it goes hunting on the next animal it sees.
    float huntAtFood = 70;
    // The hunt, as the HUD told it.
    int killsByWeapon = 0;
    int killsByCar = 0;
    int meatEaten = 0;
    int bitesTaken = 0;  ///< drops of the player's health bar
    float healthMin = 100;  ///< per cent, the lowest the health bar showed
    int sleeps = 0;         ///< nights slept through in a camp, woken outside it
    int adsWatched = 0;     ///< "Free Cash" ads it sat through to the end and was paid for
    int carAttacks = 0;     ///< times it drove off an animal that set on the car

    Step step() const { return step_; }
    static const char* StepName(Step step);
    /// The fluid's name as the item details spell it: "Gasoline", "EngineOil", "Coolant".
    static const char* FluidName(Fluid fluid);
    /// The fluids an advice line says are running out, in the bot's order; none for any text
    /// that is not a running-out warning.
    static std::vector<Fluid> FluidsRunningOut(const std::string& advice);
    /// Where to walk next on the ground (x and z; y is ignored and kept from `to`) to get from
    /// `from` to `to` without entering the box |x| < halfSize.x, |z| < halfSize.z: `to` itself
    /// when the straight way is clear (or `from` is inside the box), else the next corner, a
    /// little outside the box, on the shortest way round it.
    static Vector3 Waypoint(const Vector3& from, const Vector3& to, const Vector3& halfSize);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    /// Where it last saw the car moves with the world: the shift is no movement of the car's.
    void OnOriginShift(const Vector3& offset) override { lastPosition_ -= offset; }

private:
    // Where the hand goes for one reach, in the car's frame: the point, the body's heading there
    // (degrees, 0 along the car's nose, 90 to its right) and the way the hand moves in on the
    // last stretch (so it meets what it reaches for before anything beside it).
    struct Reach {
        Vector3 hand;
        float yaw = 0;
        Vector3 approach;
    };
    // One stretch of a walk: the hand (or, for `body`, the body's centre) to a point.
    struct Leg {
        Vector3 point;
        float yaw = 0;
        float tolerance = 0.05f;
        bool body = false;
    };

    // Seeing, the screen and the steps (Autopilot.cpp).
    void See();
    bool Shown(const Ref<GameObject>& o) const;
    bool Shown(const GameObject* o) const;
    bool Tap(GameObject* button);
    void Press(const char* button);
    bool HandleOverlays();
    void StartQuests();
    void Enter(Step step);
    void GiveUp(const std::string& why);
    float Gauge(Fluid fluid) const;
    Vector3 CarLocal(const Transform* t) const;

    // At the wheel, and the pumps on the way (AutopilotDriving.cpp).
    void UpdateDriving(Transform* car);
    void UpdateStopping(Transform* car);
    void Drive(Transform* car, float throttle, float brake);
    std::vector<Fluid> LowFluids() const;
    void Strand(Fluid dry);
    bool ApproachPump(Transform* car);
    Transform* NearestPump(float& ahead) const;
    bool PumpUsable() const;
    bool CanRunningLow() const;
    bool PreferPump() const;
    int Cash() const;

    // The shop: cans, gasoline by the litre and the car's upgrades (AutopilotShop.cpp).
    void SeeShop(Transform* hud);
    /// Whether the fluid comes from the shop this stop: its trunk can is empty and the shop's
    /// price is in the wallet (gasoline: a pump at hand is no dearer, so that goes first).
    bool ShopFor(Fluid fluid) const;
    /// Whether the shop could sell a can of it (a litre, for gasoline) with the cash shown.
    bool ShopSells(Fluid fluid) const;
    /// With the gasoline low and its can empty: a pump ahead is no dearer than the shop and the
    /// tank still gets there, so it drives on to that.
    bool PumpAheadWorthIt() const;
    int ShopPrice(Fluid fluid) const;
    /// Cash kept back from upgrades: a tank of gasoline, an engine oil can and a coolant can.
    int Reserve() const;
    bool WantsUpgrade() const;
    /// Whether a paid or earned amount is still flying to the wallet, so the cash shown is not
    /// yet what it will be.
    bool AmountsInFlight() const;
    void UpdateShopping();
    void UpdateUpgrading();
    /// Closes the shop (the upgrades panel first); true once nothing of it shows.
    bool CloseShop();
    void CountPurchase(const char* item, int count = 1);

    // Cash from rewarded ads, and the ad on screen (AutopilotAds.cpp).
    void SeeAds(Transform* hud);
    /// The cash is short of what the next round of fluids, a weapon and a camp would cost, and
    /// the shop offered an ad not long refused.
    bool WantsFreeCash() const;
    /// A full-screen ad or the no-ads notice is up: sits it out and closes it. True while one is.
    bool HandleAd();
    void UpdateWatchingAd();
    /// Where the stop goes once the ads are watched: the refills, the upgrades or the car.
    void AfterAds();

    // The quests that ask for something of the bot, and the camp (AutopilotCamp.cpp).
    /// Whether the quest list shows quest `index` as started.
    bool QuestStarted(int index) const;
    /// Fluids a started quest wants poured, whatever their gauges say.
    std::vector<Fluid> QuestFluids() const;
    /// At the wheel, a started quest to sleep in a camp: time to stop for the night.
    bool WantsCamp() const;
    void UpdateCamping();
    Transform* PitchedCamp() const;
    bool OwnsCamp() const;
    /// At the wheel: an animal biting at the car, which holds it back. Backs off and drives on
    /// hard, over it if it stays in the way. True while doing that.
    bool FendOffFromCar();

    // The hunt: arming, stalking, firing, eating, and fighting off a charge (AutopilotHunt.cpp).
    void SeeHunt(Transform* hud);
    /// Each frame: the health bar's drops (bites) and the kill notice (by the car, at the wheel).
    void WatchHunt();
    /// At the wheel: hungry, armed or able to buy a weapon, and an animal near the road ahead.
    bool WantsHunt(const Transform* car) const;
    /// On foot, a charging animal close by: the hunt takes over to fight it off.
    bool Charged();
    Transform* NearestAnimal(const Vector3& from, float within, bool chargersOnly) const;
    void UpdateHunting();
    /// Turns the view towards `at`; the angle still off, degrees.
    float AimAt(const Vector3& at);
    /// Walks towards `at` (around the car), stopping `standOff` metres short.
    void Stalk(const Vector3& at, float standOff);
    int OwnedWeapon() const;
    int Food() const;

    // On foot: walking, reaching and the refills (AutopilotOnFoot.cpp).
    void UpdateGettingOut();
    void UpdateFetching();
    void UpdateCarrying();
    void UpdatePouring();
    void UpdateReturning();
    void UpdateGettingIn();
    void PlanRefills(std::vector<Fluid> warned);
    /// Whether one of these fluids (or one low anyway) has no can to pour and the cash shown
    /// can't buy it.
    bool RefillsWantCash(const std::vector<Fluid>& warned) const;
    void NextRefill();
    bool Walk();
    /// One step of the walk; on arrival the step moves on to Arrived and its wait starts now.
    void WalkUntilArrived(float now);
    void StandStill();
    void GoTo(const Reach& reach);
    Reach CanReach(Fluid fluid) const;
    Reach FillerReach(Fluid fluid) const;
    Reach DropReach(Fluid fluid) const;
    Reach NozzleReach() const;
    bool CanInSlot(Fluid fluid) const;
    bool FillerLooksOpen(Fluid fluid) const;
    GameObject* PourFigure(Fluid fluid) const;

    // The shop's buttons and what it shows, found once.
    Ref<GameObject> shopBtn_;
    Ref<Transform> amountsFlyFrom_;
    Ref<GameObject> shopPanel_;
    Ref<GameObject> shopCloseBtn_;
    Ref<GameObject> notEnoughCash_;
    Ref<GameObject> fullCan_;
    std::array<Ref<GameObject>, kFluids> shopBuyBtns_;
    std::array<Ref<Text>, kFluids> shopPrices_;
    Ref<Image> shopCanBar_;
    Ref<GameObject> upgradesBtn_;
    Ref<GameObject> closeUpgradesBtn_;
    std::array<Ref<GameObject>, 3> upgradeBtns_;
    std::array<Ref<Text>, 3> upgradeLevels_;
    std::array<Ref<Text>, 3> upgradePrices_;
    // How far a visit to the shop has got.
    enum class ShopStage { Opening, Buying, Waiting, Closing };
    ShopStage shopStage_ = ShopStage::Opening;
    int litresWanted_ = 0;
    int litresBought_ = 0;
    float barBefore_ = 0;
    int cashBefore_ = 0;
    int upgradeBought_ = -1;  // the upgrade whose cost is in flight, -1 for none
    int levelBefore_ = 0;
    bool usingShopCan_ = false;  // the can in hand came from the shop: let go of it after the pour
    // Metres per litre of gasoline as last seen between stops, to tell whether a pump is in reach.
    double odometerAtDrive_ = 0;
    float gaugeAtDrive_ = -1;
    float metresPerLitre_ = 0;

    ScriptedInputSource* input_ = nullptr;
    Step step_ = Step::GettingIn;
    float stepStarted_ = 0;  // game seconds
    // How far an on-foot step has got: walking up to what it reaches for, there and waiting for
    // the HUD to offer the button it needs, or the button pressed and waiting for what it does.
    enum class SubStep { Walking, Arrived, Pressed };
    SubStep subStep_ = SubStep::Walking;
    float waitStarted_ = 0;  // game seconds, when the sub-step began
    int tries_ = 0;

    // What it looks at, found once.
    Ref<Transform> car_;
    Ref<GameObject> player_;
    Ref<Transform> camera_;
    Ref<Transform> hand_;
    Ref<Transform> fuelCap_;
    Ref<Transform> bonnet_;
    Ref<Transform> door_;
    Quaternion fuelCapShut_;
    Quaternion bonnetShut_;
    std::array<Ref<Transform>, kFluids> slots_;
    std::array<Ref<Transform>, kFluids> cans_;
    Ref<GameObject> interactBtn_;
    Ref<GameObject> dropBtn_;
    Ref<GameObject> enterCarBtn_;
    Ref<GameObject> exitCarBtn_;
    Ref<GameObject> infoPopup_;
    Ref<GameObject> notEnoughFuel_;
    Ref<GameObject> fuelOkBtn_;
    Ref<GameObject> failedPanel_;
    Ref<Text> fuelTitle_;
    Ref<Text> infoDesc_;
    Ref<Text> details_;
    Ref<Text> hunger_;
    Ref<Text> cash_;
    Ref<GameObject> gallonFigure_;
    Ref<GameObject> nozzleFigure_;
    Ref<GameObject> oilFigure_;
    Ref<GameObject> coolantFigure_;
    std::vector<Ref<Transform>> pumps_;
    std::array<Ref<Image>, kFluids> gauges_;
    std::vector<Ref<GameObject>> questButtons_;
    std::vector<Ref<Text>> questStatus_;
    bool seen_ = false;
    bool onFoot_ = true;  // the trip starts beside the car

    // Driving.
    Vector3 lastPosition_;
    bool hasLast_ = false;
    float sinceMove_ = 0;  ///< seconds since the car was last seen to move
    Vector3 velocity_;     ///< m/s, as last seen
    float speedKmh_ = 0;
    float steer_ = 0;
    float slowSince_ = -1;  // game seconds the car has crawled while the bot asked it to go
    float stillSince_ = -1;

    // The refills of this stop, and what there is no point stopping for again.
    std::vector<Fluid> todo_;
    std::array<bool, kFluids> exhausted_{};
    std::array<float, kFluids> skipUntil_{};  // game seconds
    float gaugeBefore_ = 0;
    bool usingPump_ = false;
    float pourStarted_ = 0;
    std::array<float, kFluids> canLitres_{-1, -1, -1};  // what each can was last seen to hold; -1 unknown
    bool haveReach_ = false;
    Reach lastReach_;
    std::vector<Leg> legs_;

    // The hunt's HUD: the weapons' shop cards, the ammo, the health bar and the kill notice.
    std::array<Ref<GameObject>, 5> weaponBuyBtns_;
    std::array<Ref<GameObject>, 5> weaponEquipBtns_;
    Ref<GameObject> crosshair_;
    Ref<Text> ammo_;
    Ref<Image> healthBar_;
    Ref<GameObject> animalKilled_;
    enum class HuntStage { Arming, Stalking, Meat, Done };
    HuntStage huntStage_ = HuntStage::Arming;
    bool huntPending_ = false;  // stopping the car to go hunting
    bool weaponOut_ = false;
    bool armOnly_ = false;   // buying the weapon ahead of the hunt, while the cash is there
    bool armTried_ = false;
    int weaponBought_ = -1;  // owned, as the shop's cards last said; -1 for none
    Ref<Transform> prey_;
    Vector3 preyLast_;
    Ref<Transform> meat_;
    float lastHealth_ = -1;
    bool killShown_ = false;
    float huntProgress_ = 0;  // game seconds, when the hunt last got somewhere
    float foodBefore_ = 0;
    float huntGivenUpAt_ = -1;  // game seconds; a hunt given up is not tried again at once

    // Ads and the camp.
    Ref<GameObject> freeCashBtn_;
    Ref<GameObject> noAdsOk_;
    Ref<Text> campPrice_;
    Ref<GameObject> campBtn_;
    Ref<Image> carHealthBar_;
    Ref<GameObject> questBadge_;
    enum class AdStage { Opening, Tapped, Playing, Landing, Closing };
    AdStage adStage_ = AdStage::Opening;
    float adStageAt_ = 0;        // unscaled seconds: an ad holds the game's clock still
    float adRefusedAt_ = -1000;  // game seconds, when the last ask came to nothing
    int adsThisStop_ = 0;
    int adsWatchedAtStop_ = 0;  // adsWatched when the stop began
    bool adsBeforeRefills_ = false;  // the stop's refills are still to be planned
    int cashBeforeAd_ = 0;
    int adTarget_ = -1;  // the cash the ads are for; -1: the reserve
    float lastAdTap_ = -1000;    // unscaled seconds
    enum class CampStage { Clearing, Taking, Pitching, Reaching, Asleep, Waking };
    CampStage campStage_ = CampStage::Clearing;
    bool campPending_ = false;
    float campGivenUpAt_ = -1000;
    float carHealthLast_ = -1;
    float carBitAt_ = -1000;     // game seconds the car's health bar last dropped
    float backingSince_ = -1;    // game seconds; -1 while not backing off

    float lastPress_ = -1;
    float lastQuestTap_ = -1;
    bool sawFailure_ = false;
};

}  // namespace torvan
