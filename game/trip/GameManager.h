#pragma once
#include <functional>
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3Int.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"

namespace torvan {

class CarController;
class ObjectPool;

/// The trip scene's controller. Publishes the scene's shared objects in static slots that the
/// other trip components read (the next trip scene's controller overwrites them, and a slot
/// whose object is gone reads null), starts the trip, streams the endless road and runs the
/// day-night cycle.
class GameManager : public Component {
public:
    static inline Ref<GameManager> Instance;
    static inline Ref<torvan::ObjectPool> ObjectPool;
    static inline Ref<CarController> Dravo_CarController;
    static inline int PumpIndex = 0;
    static inline int WeaponIndex = -1;
    static inline bool CanShowWrongMsg = false;
    static inline bool IsCashUpdated = false;

    static constexpr int PATCH_Z_OFFSET = 3000;  ///< metres between recycled patch positions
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

    Ref<AudioSource> click;
    Ref<Transform> exitPosition;  ///< found: the car's child 1, where the player stands after leaving it
    /// Made once at trip start and reused by every period.
    WaitForSeconds waitForDayNight;

    /// Plays the button click of the current trip controller, if there is one.
    static void OnButtonClickSound();
    void SetPreviousPatch(GameObject* patch);
    /// Moves the patch left behind 3000 m further ahead; `entered` becomes the one behind next.
    void SetNextPatchPosition(GameObject* entered);
    /// Where the next recycled patch goes (whole metres).
    Vector3Int NextPatchPosition() const { return NextPatchPosition_; }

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

private:
    Routine DayNightRoutine();
    void SetDayAfterSleep();
    Routine ColorBlend(Color start, Color end, float seconds, std::function<void(const Color&)> write);
    Routine SkyboxBlend(std::shared_ptr<Material> start, std::shared_ptr<Material> end, float seconds);
    static Color ColorLerp(const Color& start, const Color& end, float t);

    Vector3Int NextPatchPosition_;
    Coroutine fogRoutine_;
    Coroutine skyboxRoutine_;
    Coroutine skyboxColorRoutine_;
    Coroutine dayNightRoutine_;
    Coroutine lightRoutine_;
};

}  // namespace torvan
