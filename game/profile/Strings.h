/*
 * Keeps the text that several parts of the game must agree on letter for letter: names looked for
 * inside object names, keys of stored values and messages on screen. The three groups carry
 * different risks when edited, since a key also has to match what is already stored, and some
 * messages are read back by code as well as by the player.
 */
#pragma once

namespace torvan {

/// Object-name fragments (matched as case-sensitive substrings), preference keys and the texts
/// the game shows.
struct Strings {
    static constexpr const char* EMPTY = "";
    static constexpr const char* NAME_CAMP = "Camp";
    static constexpr const char* NAME_MEAT = "Meat";
    static constexpr const char* NAME_DOOR = "Door";
    static constexpr const char* NAME_BLUE = "Blue";
    // As a substring this also matches longer names such as "FuelCapGallon" and "FuelCapNozzel",
    // which the car carries beside "FuelCap" itself.
    static constexpr const char* NAME_FUEL_CAP = "FuelCap";
    // The trailing space is part of the text, so a number can be appended directly: "Level: 3".
    static constexpr const char* LEVEL_NUMBER = "Level: ";

    // The string is the identity of a stored value. With a different string, a value saved under
    // the old one is no longer found, while the constant's own name can change freely.
    static constexpr const char* PP_XP = "ExperiencePoints";
    static constexpr const char* PP_CASH = "Cash";
    // Around 1,000,000 metres neighbouring floats lie 0.0625 apart, so adding a step of 0.02 to
    // this value alone would change nothing.
    static constexpr const char* PP_DISTANCE_TRAVELED = "DistanceTraveled";
    /// Our own key: the lifetime distance's part below the float's resolution.
    static constexpr const char* PP_DISTANCE_TRAVELED_REMAINDER = "DistanceTraveledRemainder";
    static constexpr const char* PP_CAMP_BLUE_PRICE = "BlueCampPrice";
    static constexpr const char* PP_CAMP_ORANGE_PRICE = "OrangeCampPrice";
    static constexpr const char* PP_FUEL_CAPACITY = "FuelCapacity";
    static constexpr const char* PP_CAR_MAX_SPEED = "CarMaxSpeed";
    static constexpr const char* PP_CAR_MAX_SPEED_LEVEL = "CarMaxSpeedLevel";
    static constexpr const char* PP_CAR_BRAKE_SENSITIVITY = "CarBrakeSensitivity";
    static constexpr const char* PP_CAR_BRAKE_SENSITIVITY_LEVEL = "CarBrakeSensitivityLevel";
    static constexpr const char* PP_CAR_STEERING_SENSITIVITY = "CarSteeringSensitivity";
    static constexpr const char* PP_CAR_STEERING_SENSITIVITY_LEVEL = "CarSteeringSensitivityLevel";
    static constexpr const char* PP_TUTORIAL_NUMNER = "TutorialNumber";
    static constexpr const char* PP_IS_KNIFE_UNLOCKED = "IsKnifeUnlocked";
    static constexpr const char* PP_IS_BLOWGUN_UNLOCKED = "IsBlowgunUnlocked";
    static constexpr const char* PP_IS_CROSSBOW_UNLOCKED = "IsCrossbowUnlocked";
    static constexpr const char* PP_IS_SHOTGUN_UNLOCKED = "IsShotgunUnlocked";
    static constexpr const char* PP_IS_RIFLEGUN_UNLOCKED = "IsRiflegunUnlocked";

    static constexpr const char* LOW_FUEL_TITLE = "Low Fuel";
    static constexpr const char* LOW_FUEL_DESC = "You Don't Have Enough Fuel";
    static constexpr const char* LOW_GASOLINE_TITLE = "Low Gasoline";
    static constexpr const char* LOW_GASOLINE_DESC = "You Don't Have Enough Gasoline";
    static constexpr const char* LOW_COOLANT_TITLE = "Low Coolant";
    static constexpr const char* LOW_COOLANT_DESC = "You Don't Have Enough Coolant";
    static constexpr const char* LOW_ENGINE_OIL_TITLE = "Low Engine Oil";
    static constexpr const char* LOW_ENGINE_OIL_DESC = "You Don't Have Enough Engine Oil";

    static constexpr const char* WRONG = "WRONG DIRECTION!";
    // Autopilot::FluidsRunningOut recognises this wording by its ending " Running Out!" and by the
    // names "Gasoline", "Engine Oil" and "Coolant", so a reworded warning has to keep both.
    static constexpr const char* ALL_LOW = "Gasoline, Engine Oil and Coolant Running Out!";
    static constexpr const char* GASOLINE_ENGINE_OIL_LOW = "Gasoline and Engine Oil Running Out!";
    static constexpr const char* GASOLINE_COOLANT_LOW = "Gasoline and Coolant Running Out!";
    static constexpr const char* ENGINE_OIL_COOLANT_LOW = "Engine Oil and Coolant Running Out!";
    static constexpr const char* GASOLINE_LOW = "Gasoline Running Out!";
    static constexpr const char* ENGINE_OIL_LOW = "Engine Oil Running Out!";
    static constexpr const char* COOLANT_LOW = "Coolant Running Out!";
    static constexpr const char* BORDER_MSG = "Reach the Border of Torvan!";
};

}  // namespace torvan
