/*
 * Turns engine speed into fluid use and stops the car when a fluid runs out. On the physics step
 * the switched-on fluids drain, and an empty one sets throttlePermission to 0. On the input step,
 * while the car can be controlled, that flag cuts the throttle, marks the engine stopped and may
 * raise the HUD notice. Nothing here gives the permission back.
 */
#include "game/trip/CarController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "game/hud/GUIManager.h"
#include "game/profile/GameData.h"
#include "game/profile/Numbers.h"
#include "game/profile/Strings.h"

namespace torvan {

namespace {

// The car sets off with its oil and coolant a little short of full, so topping them up is
// worth something from the first stop.
constexpr float kStartingShortfall = 1.1f;

// level += rpm ÷ −10000 × rate × step: the level falls by rpm ÷ 10000 × rate litres a second.
// Returns whether the fluid is now empty.
bool Drain(float& level, float capacity, float rpm, float rate, float deltaTime) {
    // At 3000 rpm and a rate of 0.1 the level falls 0.03 litres a second, or 0.0006 in a 0.02 s
    // step.
    level += rpm / -10000.0f * rate * deltaTime;
    // Stops an overshooting step at exactly 0 and also trims a level above capacity.
    level = Mathf::Clamp(level, 0.0f, capacity);
    return level <= 0;
}

}  // namespace

void CarController::SetUpgrades() {
    GameData* data = GameData::Instance();
    if (!data) return;
    maxSpeed = Mathf::Round(data->CarMaxSpeed());
    brakeTorque = Mathf::Round(data->CarBrakeSensitivity());
    steeringSensitivity = Mathf::Round(data->CarSteeringSensitivity());
}

void CarController::Start() {
    SetUpgrades();
    fuelCapacity = static_cast<float>(Numbers::FUEL_CAPACITY);
    fuel = static_cast<float>(Numbers::STARTING_FUEL);
    engineOilCapacity = static_cast<float>(Numbers::ENGINE_OIL_CAPACITY);
    // Only the level is divided, not the capacity: a starting constant of 11 would give 10 litres.
    engineOil = static_cast<float>(Numbers::STARTING_ENGINE_OIL) / kStartingShortfall;
    coolantCapacity = static_cast<float>(Numbers::COOLANT_CAPACITY);
    coolant = static_cast<float>(Numbers::STARTING_COOLANT) / kStartingShortfall;
}

void CarController::ConsumeFluids(float rpm, float deltaTime) {
    // The switch is tested first, so a fluid that is switched off neither drains nor stops the
    // car, even at 0. A switched-on fluid at 0 takes the permission again on every step, even at 0
    // rpm.
    if (useFuelConsumption && Drain(fuel, fuelCapacity, rpm, fuelConsumptionRate, deltaTime))
        throttlePermission = 0;
    if (useEngineOilConsumption &&
        Drain(engineOil, engineOilCapacity, rpm, engineOilConsumptionRate, deltaTime))
        throttlePermission = 0;
    if (useCoolantConsumption && Drain(coolant, coolantCapacity, rpm, coolantConsumptionRate, deltaTime))
        throttlePermission = 0;
}

void CarController::StopEngineWhenStarved() {
    if (throttlePermission > 0) return;
    throttleInput = 0;
    // With all three fluids present, for example after a refill while the permission is still
    // gone, the engine is stopped without a notice.
    if (fuel > 0 && coolant > 0 && engineOil > 0) {
        MarkEngineStopped();
    } else if (engineRunning()) {
        MarkEngineStopped();
        // One notice is shown even if several fluids are empty: gasoline comes before coolant, and
        // coolant before engine oil.
        if (fuel <= 0) {
            ShowOutOfFluid(Strings::LOW_GASOLINE_TITLE, Strings::LOW_GASOLINE_DESC);
        } else if (coolant <= 0) {
            ShowOutOfFluid(Strings::LOW_COOLANT_TITLE, Strings::LOW_COOLANT_DESC);
        } else {
            ShowOutOfFluid(Strings::LOW_ENGINE_OIL_TITLE, Strings::LOW_ENGINE_OIL_DESC);
        }
    }
}

void CarController::ShowOutOfFluid(const char* title, const char* description) const {
    GUIManager* hud = GUIManager::Instance;
    if (!hud) return;
    if (hud->fuelTitle) hud->fuelTitle->text = title;
    if (hud->fuelDescription) hud->fuelDescription->text = description;
    if (hud->notEnoughFuel) hud->notEnoughFuel->SetActive(true);
}

void CarController::OnFixedStep() { ConsumeFluids(engineRPM(), Time::deltaTime()); }

void CarController::OnInputStep() {
    if (canControl) StopEngineWhenStarved();
}

}  // namespace torvan
