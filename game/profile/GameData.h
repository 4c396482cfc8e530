#pragma once
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/ScriptableObject.h"

namespace torvan {

/// The player's profile. Holds nothing itself: every property reads or writes the preference
/// store at the moment of use, so a value written in one scene is seen at once in any other.
class GameData : public ScriptableObject {
public:
    static constexpr const char* kAssetType = "GameData";
    /// Reads the asset's fields ("isTesting").
    static std::unique_ptr<GameData> FromJson(const nlohmann::json& asset);

    /// The one profile, loaded from the data asset "GameData" on first use and again whenever
    /// the engine has unloaded it; null when the asset is missing or is not a profile.
    /// Callers ask for it each time instead of keeping it.
    static GameData* Instance();

    /// While set, Cash reads TESTING_CASH whatever the store holds (writes still reach it).
    bool isTesting = false;

    int Cash() const;
    void SetCash(int value);
    int XP() const;
    void SetXP(int value);
    int TutorialNumber() const;
    void SetTutorialNumber(int value);

    /// Earnings and spending: the total stops at the int range's ends instead of wrapping, so a
    /// reward in testing mode (Cash at its maximum) or on a damaged profile stays a sane number.
    void AddCash(int amount);
    void AddXP(int amount);
    /// Counts one more trip and returns the new count.
    int RaiseTutorialNumber();
    /// `value + amount`, held at INT_MAX or INT_MIN where the sum would leave the int range; for
    /// every counter the game raises (cash, experience, trips, upgrade levels).
    static int SaturatingAdd(int value, int amount);

    // A stored float the game can't have produced (infinite, NaN, a car value at or below zero)
    // reads as the default, with one warning naming the key.
    float CarMaxSpeed() const;  ///< km/h
    void SetCarMaxSpeed(float value);
    int CarMaxSpeedLevel() const;
    void SetCarMaxSpeedLevel(int value);
    float CarBrakeSensitivity() const;  ///< brake torque
    void SetCarBrakeSensitivity(float value);
    int CarBrakeSensitivityLevel() const;
    void SetCarBrakeSensitivityLevel(int value);
    float CarSteeringSensitivity() const;  ///< degrees of wheel lock
    void SetCarSteeringSensitivity(float value);
    int CarSteeringSensitivityLevel() const;
    void SetCarSteeringSensitivityLevel(int value);

    float DistanceTravelled() const;  ///< metres, lifetime
    void SetDistanceTravelled(float metres);
    float GetMiles() const;
    /// Adds one step's driving to the lifetime distance without losing it to float rounding:
    /// "DistanceTraveled" stays a float that everything reads, and the part of the true total
    /// that the float cannot hold is carried under "DistanceTraveledRemainder".
    void AddDistanceTravelled(double metres);

    bool IsKnifeUnlocked() const;
    void SetIsKnifeUnlocked(bool value);
    bool IsBlowgunUnlocked() const;
    void SetIsBlowgunUnlocked(bool value);
    bool IsCrossbowUnlocked() const;
    void SetIsCrossbowUnlocked(bool value);
    bool IsShotgunUnlocked() const;
    void SetIsShotgunUnlocked(bool value);
    bool IsRiflegunUnlocked() const;
    void SetIsRiflegunUnlocked(bool value);

    int BlueCampPrice() const;
    void SetBlueCampPrice(int value);
    int OrangeCampPrice() const;
    void SetOrangeCampPrice(int value);

private:
    static constexpr int TESTING_CASH = 2147483647;
    static constexpr float MILES = 1609.34f;
};

}  // namespace torvan
