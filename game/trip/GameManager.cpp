/*
 * Runs one trip: it finds the player and car, recycles road patches, keeps the world near the
 * origin and cycles day and night. Awake fills the shared references, and Start sets the first
 * patch target and starts the day timer. Entering a patch sends the one behind to the front, and
 * an origin shift moves the stored target along with the world. Each timer expiry flips
 * IsNightMode, which the sky, light and fog blends read to choose their targets.
 */
#include "game/trip/GameManager.h"

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderSettings.h"
#include "game/player/Controller.h"
#include "game/player/InputManager.h"
#include "game/supplies/CarInteractions.h"
#include "game/supplies/InteractionTrigger.h"
#include "game/frontend/Volume.h"
#include "game/trip/AppRun.h"
#include "game/trip/CarController.h"
#include "game/trip/CheckWrongDirection.h"
#include "game/trip/ObjectPool.h"
#include "game/trip/ResetObjects.h"

namespace torvan {

void GameManager::OnButtonClickSound() {
    GameManager* gm = Instance.Get();
    if (gm && gm->click) gm->click->Play();
}

// Also called from AppRun::ResetStatics, so the values set here apply both at app launch and at
// the start of each trip.
void GameManager::ResetTripStatics() {
    WeaponIndex = DEFAULT_WEAPON;
    CanShowWrongMsg = false;
    IsCashUpdated = false;
}

void GameManager::Awake() {
    // Runs before the trip's own setup, because starting a new run clears statics.
    AppRun::Begin();
    ResetTripStatics();
    Instance = this;
    // Remembers the shift already in force, so TripPosition can measure from this trip's own
    // start.
    tripOrigin_ = WorldOrigin::Current().offset();
    IsNightMode = false;
    ObjectPool = GetComponent<torvan::ObjectPool>();

    Controller* body = FindObjectOfType<Controller>();
    Player = body ? body->gameObject() : nullptr;
    // The car is recognised by its distance recorder, so a car without a CheckWrongDirection
    // leaves PlayerCar empty.
    CheckWrongDirection* recorder = FindObjectOfType<CheckWrongDirection>();
    PlayerCar = recorder ? recorder->gameObject() : nullptr;
    InputManager = body ? body->GetComponent<torvan::InputManager>() : nullptr;
    if (GameObject* car = PlayerCar.Get()) {
        // The exit point is the car's second child, so the order of the children matters.
        exitPosition = car->transform()->childCount() > 1 ? car->transform()->GetChild(1) : nullptr;
        Dravo_CarController = car->GetComponent<CarController>();
    } else {
        exitPosition = nullptr;
        Dravo_CarController = nullptr;
    }
    CarInteractions = PlayerCar ? PlayerCar->GetComponent<torvan::CarInteractions>() : nullptr;
    InteractionTrigger = pickablesParent ? pickablesParent->GetComponent<torvan::InteractionTrigger>() : nullptr;
}

void GameManager::Start() {
    FoodLevel = 100;
    NextPatchPosition_ = Vector3Int(0, 0, 0);
    // The first patch to be recycled goes to z = 6000, and later ones follow at steps of
    // PATCH_Z_OFFSET.
    NextPatchPosition_.z += 6000;
    waitForDayNight = WaitForSeconds{dayNightCircleTime};
    // A profile that never saw the settings plays at the default volume, not in silence.
    ApplyStoredVolume();

    // The sky the blends write into is our own copy, so the two sky materials the scene was
    // given keep their looks for every later switch.
    std::shared_ptr<Material> sky = RenderSettings::skybox();
    if (sky && (sky == daySkybox || sky == nightSkybox)) {
        sky = std::make_shared<Material>(*sky);
        RenderSettings::SetSkybox(sky);
    }
    if (sky && sky->GetColor(SKYBOX_COLOR_NAME) != daySkyboxColor) sky->SetColor(SKYBOX_COLOR_NAME, daySkyboxColor);

    DayNightCircle(false);
}

void GameManager::SetPreviousPatch(GameObject* patch) { PreviousPatch = patch; }

void GameManager::SetNextPatchPosition(GameObject* entered) {
    GameObject* behind = PreviousPatch.Get();
    // PreviousPatch must be set before the first call: without it nothing moves and the entered
    // patch is not remembered.
    if (!behind) return;
    if (auto* reset = behind->GetComponent<ResetObjects>()) reset->ResetPatchObjects();
    behind->transform()->SetPosition(Vector3(static_cast<float>(NextPatchPosition_.x),
                                             static_cast<float>(NextPatchPosition_.y),
                                             static_cast<float>(NextPatchPosition_.z)));
    NextPatchPosition_.z += PATCH_Z_OFFSET;
    // The patch just entered becomes the next one to be moved, when the player reaches the one
    // after it.
    PreviousPatch = entered;
    ++patchesRecycled;
}

void GameManager::LateUpdate() { KeepNearOrigin(); }

void GameManager::KeepNearOrigin() {
    const GameObject* car = PlayerCar.Get();
    if (!car) return;
    // Only along the road: the ground ends 200 m either side of it, and the road's centre line
    // stays at x = 0, where the patches and the lane keeping expect it.
    const float z = car->transform()->position().z;
    // The absolute value makes a long drive backwards shift the world too.
    if (std::abs(z) < ORIGIN_SHIFT_DISTANCE) return;
    // Whole patches, so the patches and the next patch position stay whole metres, exactly.
    const float patches = std::round(z / static_cast<float>(PATCH_Z_OFFSET));
    // If patches were 2000 m long, a car at z = 5200 would round 2.6 up to 3, shift the world by
    // 6000 and end up at -800.
    WorldOrigin::Current().Shift(Vector3(0, 0, patches * static_cast<float>(PATCH_Z_OFFSET)));
}

WorldPoint GameManager::TripPosition(const Vector3& position) const {
    const WorldPoint p = WorldOrigin::Current().TruePosition(position);
    return {p.x - tripOrigin_.x, p.y - tripOrigin_.y, p.z - tripOrigin_.z};
}

void GameManager::OnOriginShift(const Vector3& offset) {
    // Rounded rather than truncated, so a float such as 5999.9996 counts as 6000 and the integer
    // target does not slip by a metre against the patches.
    NextPatchPosition_ -= Vector3Int(static_cast<int>(std::lround(offset.x)), static_cast<int>(std::lround(offset.y)),
                                     static_cast<int>(std::lround(offset.z)));
}

bool GameManager::OnDesertPatch() const {
    const GameObject* patch = PreviousPatch.Get();
    // The test is for the digit 1 anywhere in the name, so a patch name containing "10" would
    // count as desert too. After a recycle, PreviousPatch is the patch just entered.
    return patch && patch->name.find('1') != std::string::npos;
}

// --- Day and night -------------------------------------------------------------------------

void GameManager::DayNightCircle(bool isOnSleep) {
    if (isOnSleep) {
        // Cleared before the blends start, because they read it: sleeping ends in daylight
        // whatever the time was.
        IsNightMode = false;
        SetDayAfterSleep();
        return;
    }
    // Dropping the pending wait keeps a single timer running, so sleeping restarts the full day
    // interval. DayNightRoutine ends by calling back here, which is how the cycle repeats.
    StopCoroutine(dayNightRoutine_);
    dayNightRoutine_ = StartCoroutine(DayNightRoutine());
}

Routine GameManager::DayNightRoutine() {
    co_await waitForDayNight;
    // Flipped before the three changes below, since each picks its target from this flag.
    IsNightMode = !IsNightMode;
    ++dayNightSwitches;
    ChangeSkyBox(skyboxChangeTime);
    ChangeDirectionalLight(directionalLightChangeTime);
    ChangeFogColor(fogChangeTime, OnDesertPatch());
    DayNightCircle(false);
}

void GameManager::SetDayAfterSleep() {
    ChangeSkyBox(1);
    ChangeDirectionalLight(1);
    ChangeFogColor(1, OnDesertPatch());
    DayNightCircle(false);
}

void GameManager::ChangeFogColor(bool isDesert) { ChangeFogColor(fogChangeTime, isDesert); }

void GameManager::ChangeFogColor(float time, bool isDesert) {
    // Stops the blend in progress so two do not write the fog in turn; the new one starts from the
    // current colour, so there is no jump.
    StopCoroutine(fogRoutine_);
    // Night overrides the patch type: desert and forest fog differ only by day.
    const Color target = IsNightMode ? nightFog : (isDesert ? desertFog : forestFog);
    fogRoutine_ = StartCoroutine(
        ColorBlend(RenderSettings::fogColor(), target, time, [](const Color& c) { RenderSettings::SetFogColor(c); }));
}

void GameManager::ChangeSkyBox(float time) {
    StopCoroutine(skyboxRoutine_);
    // The live sky material is passed as the start, and SkyboxBlend writes into it; Start made it
    // a copy for that reason.
    skyboxRoutine_ = StartCoroutine(SkyboxBlend(RenderSettings::skybox(), IsNightMode ? nightSkybox : daySkybox, time));
}

void GameManager::ChangeSkyBoxColor(float time) {
    StopCoroutine(skyboxColorRoutine_);
    std::shared_ptr<Material> sky = RenderSettings::skybox();
    if (!sky) return;
    skyboxColorRoutine_ =
        StartCoroutine(ColorBlend(sky->GetColor(SKYBOX_COLOR_NAME), IsNightMode ? nightSkyboxColor : daySkyboxColor,
                                  time, [](const Color& c) {
                                      // The sky is fetched again on each write, because a
                                      // finishing SkyboxBlend replaces the material while a colour
                                      // blend may still be running.
                                      if (auto current = RenderSettings::skybox()) current->SetColor(SKYBOX_COLOR_NAME, c);
                                  }));
}

void GameManager::ChangeDirectionalLight(float time) {
    StopCoroutine(lightRoutine_);
    Light* sun = directionalLight.Get();
    if (!sun) return;
    Ref<Light> target = sun;
    lightRoutine_ = StartCoroutine(ColorBlend(sun->color, IsNightMode ? nightLight : dayLight, time, [target](const Color& c) {
        // The light is resolved through the Ref at each step, so the blend skips its write if the
        // light is gone.
        if (Light* l = target.Get()) l->color = c;
    }));
}

// Parameters are taken by value because the coroutine outlives the call that started it;
// references to the caller's temporaries would dangle after the first wait.
Routine GameManager::ColorBlend(Color start, Color end, float seconds, std::function<void(const Color&)> write) {
    float t = 0;
    co_await NextFrame{};
    while (true) {
        // A 0.5 s frame in a 2 s blend adds 0.25, so four such frames finish it. A duration of
        // zero or less finishes at the first step.
        t += seconds > 0 ? Time::deltaTime() / seconds : 1.0f;
        if (t >= 1) {
            // Writes the target itself, so a last frame that overshoots 1 still lands on the exact
            // colour.
            write(end);
            co_return;
        }
        write(ColorLerp(start, end, t));
        co_await NextFrame{};
    }
}

// Moves the live sky towards the target, then swaps in a fresh copy of it. As each step starts
// from the last result, a value going from 0 to 1 with t at 0.1, 0.2 and 0.3 reads 0.1, 0.28 and
// 0.496.
Routine GameManager::SkyboxBlend(std::shared_ptr<Material> start, std::shared_ptr<Material> end, float seconds) {
    float t = 0;
    co_await NextFrame{};
    while (true) {
        t += seconds > 0 ? Time::deltaTime() / seconds : 1.0f;
        // Blending from the sky's own, already moved values front-loads the change.
        if (start && end) start->Lerp(*start, *end, t);
        if (t >= 1) break;
        co_await NextFrame{};
    }
    // A copy becomes the sky, so the next blend leaves the scene's night (or day) material intact.
    if (end) RenderSettings::SetSkybox(std::make_shared<Material>(*end));
    // The tint starts after the swap so that it is written to the new sky. A duration of exactly
    // 1, as sleeping passes, shortens the tint to 1 s as well; skyboxChangeTime set to 1 would do
    // the same.
    ChangeSkyBoxColor(seconds == 1 ? 1 : skyboxColorChangeTime);
}

// LerpAngle takes the shorter way round 360, which for channels between 0 and 1 is plain
// interpolation: 0.2 to 0.6 at t = 0.5 gives 0.4.
Color GameManager::ColorLerp(const Color& start, const Color& end, float t) {
    return Color(Mathf::LerpAngle(start.r, end.r, t), Mathf::LerpAngle(start.g, end.g, t),
                 Mathf::LerpAngle(start.b, end.b, t), Mathf::LerpAngle(start.a, end.a, t));
}

}  // namespace torvan
