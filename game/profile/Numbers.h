/*
 * Holds compile-time constants and no state, so the values are read without creating an object.
 * Three start levels pair with a capacity and stay within it: fuel starts at 4 of 10 litres, while
 * coolant (2 of 2) and engine oil (4 of 4) start full.
 */
#pragma once

namespace torvan {

/// The game's numeric constants: prices, capacities (litres), start values, the upgrade factor.
struct Numbers {
    static constexpr int MINUS_ONE = -1;
    static constexpr int ZERO = 0;
    static constexpr int ONE = 1;
    static constexpr int TWO = 2;
    static constexpr int THREE = 3;
    static constexpr int FOUR = 4;
    static constexpr int FIVE = 5;
    static constexpr int DEFAULT_WEAPON = -1;
    static constexpr int STARTING_CASH = 500;
    static constexpr int UPGRADATION_PRICE = 50;
    static constexpr int STARTING_FUEL = 4;
    static constexpr int FUEL_PER_LITERS_PRICE = 25;
    static constexpr int FUEL_CAPACITY = 10;
    static constexpr int STARTING_COOLANT = 2;
    static constexpr int COOLANT_BUY_PRICE = 20;
    static constexpr int COOLANT_CAPACITY = 2;
    static constexpr int STARTING_ENGINE_OIL = 4;
    static constexpr int ENGINE_OIL_BUY_PRICE = 100;
    static constexpr int ENGINE_OIL_CAPACITY = 4;
    static constexpr int STARTING_CAR_MAX_SPEED = 100;
    static constexpr int BLUE_CAMP_PRICE = 250;
    static constexpr int ORANGE_CAMP_PRICE = 400;
    static constexpr int KNIFE_PRICE = 200;
    static constexpr int BLOWGUN_PRICE = 400;
    static constexpr int CROSSBOW_PRICE = 600;
    static constexpr int SHOTGUN_PRICE = 2000;
    static constexpr int RIFLEGUN_PRICE = 4000;
    static constexpr float TOTAL_FOOD = 100.0f;
    static constexpr float STARTING_CAR_BRAKE_TORQUE = 2000.0f;
    static constexpr float STARTING_CAR_STEERING_SENSITIVITY = 15.0f;
    // A multiplier and not a percentage to add: 1.1 makes a value a tenth larger, so one step
    // takes the starting speed of 100 to about 110.
    static constexpr float UPGRADATION_INCREASE_PERCENTAGE = 1.1f;
};

}  // namespace torvan
