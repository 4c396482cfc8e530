#pragma once
#include "engine/vehicle/VehicleController.h"

namespace torvan {

/// The player's car: the vehicle controller plus what the trip asks of it. It carries three
/// fluids, drains them while the engine turns, kills the engine with a notice on the HUD when
/// one runs dry, and takes its top speed, brakes and steering from the profile's upgrades.
/// The trip controller keeps it in `GameManager::Dravo_CarController`.
class CarController : public VehicleController {
public:
    // Fluids, litres. The HUD shows level ÷ capacity; the fill routines pour into the levels.
    // Each drains only while its switch is on (set on the scene's car), at rate × rpm ÷ 10000
    // litres per second.
    float fuel = 0;
    float fuelCapacity = 0;
    bool useFuelConsumption = false;
    float fuelConsumptionRate = 0.1f;

    float engineOil = 0;
    float engineOilCapacity = 0;
    bool useEngineOilConsumption = false;
    float engineOilConsumptionRate = 0.05f;

    float coolant = 0;
    float coolantCapacity = 0;
    bool useCoolantConsumption = false;
    float coolantConsumptionRate = 0.025f;

    /// Top speed, brake torque and steering from the profile, each rounded to a whole number
    /// (halves to even). Runs at start and after every upgrade bought in the shop.
    void SetUpgrades();
    /// One physics step of drain at `rpm` over `deltaTime` seconds: gasoline, engine oil, then
    /// coolant. A fluid that is empty afterwards takes the engine's permission to pull.
    void ConsumeFluids(float rpm, float deltaTime);
    /// With the permission to pull gone, cuts the throttle and marks the engine stopped; if it
    /// was running and a fluid is empty, tells the player which one.
    void StopEngineWhenStarved();

    void Start() override;

protected:
    void OnFixedStep() override;
    void OnInputStep() override;

private:
    void ShowOutOfFluid(const char* title, const char* description) const;
};

}  // namespace torvan
