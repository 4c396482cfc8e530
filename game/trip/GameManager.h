#pragma once
#include <functional>
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/WorldOrigin.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3Int.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "game/supplies/EPickableType.h"

namespace torvan {

class CarController;
class CarInteractions;
class Interaction;
class InteractionTrigger;
class PickableHandler;
class InputManager;
class ObjectPool;

/// The trip scene's controller. Publishes the scene's shared objects in static slots that the
/// other trip components read (the next trip scene's controller overwrites them, and a slot
/// whose object is gone reads null), starts the trip, streams the endless road, keeps the world
/// near the origin as the car drives on, and runs the day-night cycle.
class GameManager : public Component, public IOriginShiftHandler {
public:
    static inline Ref<GameManager> Instance;
    static inline Ref<torvan::ObjectPool> ObjectPool;
    static inline Ref<CarController> Dravo_CarController;
    static inline Ref<torvan::InputManager> InputManager;
    static inline int PumpIndex = 0;
    static inline int WeaponIndex = -1;
    static inline bool CanShowWrongMsg = false;
    static inline bool IsCashUpdated = false;
    /// The animal that last attacked the player; a continued trip sends it away.
    static inline Ref<GameObject> CurrentAttackingAnimal;
    /// What every trip scene starts with, whatever the last one left: no weapon in hand, the
    /// wrong-direction warning not armed, no upgrade's cost in flight. Done at creation, so
    /// nothing woken with the scene sees the last trip's values. `PumpIndex`, the camp slots and
    /// the quest chain are kept for the app run (see AppRun).
    static void ResetTripStatics();

    static constexpr int PATCH_Z_OFFSET = 3000;  ///< metres between recycled patch positions
    /// Once the car is this far from the origin along the road, the world is moved back by
    /// whole patches: positions then never need more than a fraction of a millimetre's steps.
    static constexpr float ORIGIN_SHIFT_DISTANCE = PATCH_Z_OFFSET;
    static constexpr const char* SKYBOX_COLOR_NAME = "_Tint";
    static constexpr int DEFAULT_WEAPON = -1;

    bool IsNightMode = false;
    /// The patch the car entered last: the one it is on, and the next to be moved ahead.
    Ref<GameObject> PreviousPatch;
    float FoodLevel = 100;           ///< 0..100
    float HungerConsumption = 0.02f;  ///< food per second

    Ref<GameObject> Player;     ///< the on-foot player's object
    Ref<GameObject> PlayerCar;  ///< found: the object carrying CheckWrongDirection

    // Day and night: transition seconds, period, and the looks blended towards.
    float fogChangeTime = 2;
    float skyboxChangeTime = 2;
    float skyboxColorChangeTime = 2;
    float directionalLightChangeTime = 2;
    float dayNightCircleTime = 600;  ///< seconds of each day and of each night
    Color desertFog;
    Color forestFog;
    Color nightFog;
    Color dayLight;
    Color nightLight;
    Color daySkyboxColor;
    Color nightSkyboxColor;
    std::shared_ptr<Material> daySkybox;
    std::shared_ptr<Material> nightSkybox;
    Ref<Light> directionalLight;

    // Driving and walking, camps and sleep.
    Ref<GameObject> PlayerControls;  ///< the on-foot set: controls, body, camera
    Ref<GameObject> CarControls;     ///< the driving set
    Ref<GameObject> sleepCam;
    Ref<GameObject> sleepCutscene;
    bool dravoTutOnce = true;
    bool dropTutOnce = true;

    /// Hands control to the car: swaps the control sets, shuts the car, lets go of any item.
    void EnterCar();
    /// Puts the player on foot beside the car.
    void ExitCar();
    /// After a pick-up: the "Drop" tutorial, once, on the first trips.
    void DropTutorial();
    /// At night: the sleep cutscene from the pitched camp.
    void GoToSleep();
    /// End of the sleep cutscene: the player stands at the camp's exit and the camp shrinks away.
    void AwakeFromSleep();

    Ref<AudioSource> click;
    Ref<Transform> exitPosition;  ///< found: the car's child 1, where the player stands after leaving it
    /// Made once at trip start and reused by every period.
    WaitForSeconds waitForDayNight;

    /// Plays the button click of the current trip controller, if there is one.
    static void OnButtonClickSound();
    void SetPreviousPatch(GameObject* patch);
    /// Moves the patch left behind 3000 m further ahead; `entered` becomes the one behind next.
    void SetNextPatchPosition(GameObject* entered);
    /// Where the next recycled patch goes (whole metres, in today's coordinates).
    Vector3Int NextPatchPosition() const { return NextPatchPosition_; }
    /// Moves the world back by whole patches when the car has gone far enough along the road.
    void KeepNearOrigin();
    /// Where a position of today's world lies in this trip's first coordinates, however far the
    /// world has moved back since (an earlier trip of the same run may have moved it too).
    WorldPoint TripPosition(const Vector3& position) const;
    void OnOriginShift(const Vector3& offset) override;

    /// true: sleep ended the night, so day returns at once; false: (re)start the period timer.
    void DayNightCircle(bool isOnSleep);
    void ChangeFogColor(bool isDesert);
    void ChangeFogColor(float time, bool isDesert);
    void ChangeSkyBox(float time);
    void ChangeSkyBoxColor(float time);
    void ChangeDirectionalLight(float time);

    /// Whether the car is on a desert patch (its name holds "1") rather than forest.
    bool OnDesertPatch() const;

    // Counts for the end-of-run report.
    int patchesRecycled = 0;
    int dayNightSwitches = 0;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    Routine DayNightRoutine();
    void SetDayAfterSleep();
    Routine ColorBlend(Color start, Color end, float seconds, std::function<void(const Color&)> write);
    Routine SkyboxBlend(std::shared_ptr<Material> start, std::shared_ptr<Material> end, float seconds);
    static Color ColorLerp(const Color& start, const Color& end, float t);

    Vector3Int NextPatchPosition_;
    WorldPoint tripOrigin_;  ///< the world's offset when this trip began
    Coroutine fogRoutine_;
    Coroutine skyboxRoutine_;
    Coroutine skyboxColorRoutine_;
    Coroutine dayNightRoutine_;
    Coroutine lightRoutine_;
    Coroutine campScaleRoutine_;
    Routine DravoTut();
    Routine DropTut();
    Routine ScaleCamp(Ref<GameObject> camp, Vector3 start, Vector3 end, float seconds);

    // Refuelling: the carried items, the interaction slots and the fill routines
    // (GameManagerSupplies.cpp).
public:
    /// The interactable the player is at (set by the interaction trigger).
    static inline Ref<torvan::Interaction> Interaction;
    /// The car's doors and lids, found on the player's car.
    static inline Ref<torvan::CarInteractions> CarInteractions;
    /// The item the player is at or carries.
    static inline Ref<torvan::PickableHandler> PickableHandler;
    /// Found on `pickablesParent`.
    static inline Ref<torvan::InteractionTrigger> InteractionTrigger;
    /// The camp pitched last, with its camera point (child 1) and exit point (child 2).
    static inline Ref<GameObject> CurrentCamp;
    static inline Ref<Transform> campCameraPosition;
    static inline Ref<Transform> campExitPosition;

    // Templates the shop and the camps hand out through the pool.
    Ref<GameObject> CoolantTemplate;
    Ref<GameObject> EngineOilTemplate;
    Ref<GameObject> GasolineTemplate;
    Ref<GameObject> campBlueClosed;  ///< packed tents: carried items
    Ref<GameObject> campOrangeClosed;
    Ref<GameObject> campBlueOpened;  ///< pitched camps
    Ref<GameObject> campOrangeOpened;
    // Markers where the carried item goes, and the figures shown while pouring.
    Ref<GameObject> fuelCapBlink;
    Ref<GameObject> bonnetBlink;
    Ref<GameObject> coolantBlink;
    Ref<GameObject> engineOilBlink;
    Ref<GameObject> fuelCapGallon;
    Ref<GameObject> fuelCapNozzel;  ///< carries the NozzelLine of the hose
    Ref<GameObject> bonnetCoolant;
    Ref<GameObject> bonnetEngineOil;
    // Hose ends at the two pumps of the desert (patch1) and the forest (patch2) station.
    Ref<Transform> patch1_Pump_Connector1;
    Ref<Transform> patch2_Pump_Connector1;
    Ref<Transform> patch1_Pump_Connector2;
    Ref<Transform> patch2_Pump_Connector2;
    /// The hand point where carried items hang; it carries the InteractionTrigger.
    Ref<Transform> pickablesParent;

    /// Starts pouring the carried gasoline can or pump nozzle into the tank (bound to the fuel
    /// cap's open event). Pump gasoline is paid first, 25 a litre.
    void FillGasoline();
    /// Starts pouring the carried coolant can (bound to the bonnet's open event).
    void FillCoolant();
    /// Starts pouring the carried engine oil can (bound to the bonnet's open event).
    void FillEngineOil();
    /// Stops the running fill, leaving everything else as it is.
    void StopFillRoutine();
    /// Shows or hides the markers for where an item of `kind` goes.
    void SetDummies(EPickableType kind, bool active);
    /// Registers the interactable the player is at; null clears it.
    static void SetInteractionReference(torvan::Interaction* interaction);
    /// Registers the item the player is at or carries; null clears it.
    static void SetPickableHandler(torvan::PickableHandler* item);

private:
    /// Seconds to fill the missing amount at a litre a second.
    static float RemainingTime(float level, float capacity);
    Transform* PumpConnector() const;
    Routine GasolineRoutine(bool fromPump, float seconds);
    /// The coolant or engine oil fill under the bonnet.
    Routine BonnetRoutine(EPickableType kind);
    void FinishFill(torvan::PickableHandler* item);

    Coroutine fillRoutine_;
};

}  // namespace torvan
