/*
 * Reads and writes the saved profile through PlayerPrefs, keeping no copy of the values in the
 * object. Setters store what they are given unchecked, so bad data is dealt with on reading: the
 * checked getters put a default in place of a missing key or an unusable float. The Add methods
 * read the present value through its getter, sum, and write back, with integer sums held at the
 * int limits. Only isTesting comes from the loaded asset rather than the store.
 */
#include "game/profile/GameData.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/profile/Numbers.h"
#include "game/profile/Strings.h"

namespace torvan {
namespace {

// The store reads a key of another type as the default passed here, so that is the fallback too.
int IntOr(const char* key, int fallback) {
    return PlayerPrefs::HasKey(key) ? PlayerPrefs::GetInt(key, fallback) : fallback;
}

enum class Range { Finite, Positive };

// No play produces an infinite or NaN float, nor a car value at or below zero; such a value is
// damage, and read as it is it would run the car backwards or poison every sum it joins.
float FloatOr(const char* key, float fallback, Range range = Range::Finite) {
    // A missing key is normal in a new profile, so it takes the fallback without a warning.
    if (!PlayerPrefs::HasKey(key)) return fallback;
    const float v = PlayerPrefs::GetFloat(key, fallback);
    // The finite test is needed for Positive too: NaN fails v > 0, but infinity passes it.
    if (std::isfinite(v) && (range == Range::Finite || v > 0)) return v;
    // The warning needs a running engine; the fallback is returned with or without one.
    if (Engine* engine = Engine::Current()) {
        std::ostringstream line;
        line << "Profile: key \"" << key << "\" holds " << v << ", which the game never stores; it reads as "
             << fallback;
        engine->prefs().WarnOnce(key, line.str());
    }
    return fallback;
}
// A flag is on only when its key holds exactly 1.
bool Flag(const char* key) { return PlayerPrefs::HasKey(key) && PlayerPrefs::GetInt(key) == 1; }
// Off is stored as 0 rather than by removing the key; Flag reads both the same way.
void SetFlag(const char* key, bool value) { PlayerPrefs::SetInt(key, value ? 1 : 0); }

}  // namespace

// A missing or non-boolean isTesting keeps the member's default. An asset that is not a JSON
// object does the same, since find then returns end().
std::unique_ptr<GameData> GameData::FromJson(const nlohmann::json& asset) {
    auto data = std::make_unique<GameData>();
    if (auto it = asset.find("isTesting"); it != asset.end() && it->is_boolean()) data->isTesting = it->get<bool>();
    return data;
}

// Loads the asset on first use and keeps the reference for later calls. While the reference is
// empty each call tries the load again, and the result can be null, so callers must check it.
GameData* GameData::Instance() {
    static Ref<GameData> held;
    if (!held) held = Resources::Load<GameData>("GameData");
    return held.Get();
}

// Adds without signed overflow, which is undefined in C++. A sum can only overflow when both
// numbers have the same sign, so the sign of amount tells which limit was passed: INT_MAX - 5 plus
// 10 gives INT_MAX.
int GameData::SaturatingAdd(int value, int amount) {
    int sum;
    if (__builtin_add_overflow(value, amount, &sum)) return amount > 0 ? INT_MAX : INT_MIN;
    return sum;
}

void GameData::AddCash(int amount) { SetCash(SaturatingAdd(Cash(), amount)); }
void GameData::AddXP(int amount) { SetXP(SaturatingAdd(XP(), amount)); }
// Returns the new count so that the caller need not read it back; at INT_MAX it stays there.
int GameData::RaiseTutorialNumber() {
    const int trips = SaturatingAdd(TutorialNumber(), 1);
    SetTutorialNumber(trips);
    return trips;
}

// With isTesting on, the stored balance is not consulted, though SetCash still writes to it.
int GameData::Cash() const { return isTesting ? TESTING_CASH : IntOr(Strings::PP_CASH, Numbers::STARTING_CASH); }
void GameData::SetCash(int value) { PlayerPrefs::SetInt(Strings::PP_CASH, value); }
int GameData::XP() const { return IntOr(Strings::PP_XP, 0); }
void GameData::SetXP(int value) { PlayerPrefs::SetInt(Strings::PP_XP, value); }
int GameData::TutorialNumber() const { return IntOr(Strings::PP_TUTORIAL_NUMNER, 0); }
void GameData::SetTutorialNumber(int value) { PlayerPrefs::SetInt(Strings::PP_TUTORIAL_NUMNER, value); }

float GameData::CarMaxSpeed() const {
    return FloatOr(Strings::PP_CAR_MAX_SPEED, static_cast<float>(Numbers::STARTING_CAR_MAX_SPEED), Range::Positive);
}
void GameData::SetCarMaxSpeed(float value) { PlayerPrefs::SetFloat(Strings::PP_CAR_MAX_SPEED, value); }
int GameData::CarMaxSpeedLevel() const { return PlayerPrefs::GetInt(Strings::PP_CAR_MAX_SPEED_LEVEL); }
void GameData::SetCarMaxSpeedLevel(int value) { PlayerPrefs::SetInt(Strings::PP_CAR_MAX_SPEED_LEVEL, value); }
float GameData::CarBrakeSensitivity() const {
    return FloatOr(Strings::PP_CAR_BRAKE_SENSITIVITY, Numbers::STARTING_CAR_BRAKE_TORQUE, Range::Positive);
}
void GameData::SetCarBrakeSensitivity(float value) { PlayerPrefs::SetFloat(Strings::PP_CAR_BRAKE_SENSITIVITY, value); }
int GameData::CarBrakeSensitivityLevel() const { return PlayerPrefs::GetInt(Strings::PP_CAR_BRAKE_SENSITIVITY_LEVEL); }
void GameData::SetCarBrakeSensitivityLevel(int value) {
    PlayerPrefs::SetInt(Strings::PP_CAR_BRAKE_SENSITIVITY_LEVEL, value);
}
float GameData::CarSteeringSensitivity() const {
    return FloatOr(Strings::PP_CAR_STEERING_SENSITIVITY, Numbers::STARTING_CAR_STEERING_SENSITIVITY, Range::Positive);
}
void GameData::SetCarSteeringSensitivity(float value) {
    PlayerPrefs::SetFloat(Strings::PP_CAR_STEERING_SENSITIVITY, value);
}
int GameData::CarSteeringSensitivityLevel() const {
    return PlayerPrefs::GetInt(Strings::PP_CAR_STEERING_SENSITIVITY_LEVEL);
}
void GameData::SetCarSteeringSensitivityLevel(int value) {
    PlayerPrefs::SetInt(Strings::PP_CAR_STEERING_SENSITIVITY_LEVEL, value);
}

float GameData::DistanceTravelled() const { return FloatOr(Strings::PP_DISTANCE_TRAVELED, 0.0f); }
void GameData::SetDistanceTravelled(float metres) { PlayerPrefs::SetFloat(Strings::PP_DISTANCE_TRAVELED, metres); }
float GameData::GetMiles() const { return DistanceTravelled() / MILES; }

// Keeps the total as two floats, the rounded value and what the rounding lost, and sums them in
// double. From 16777216 m, steps of 0.5 leave the stored total unchanged twice while the remainder
// grows to 1.0; the third makes 16777217.5, stored as 16777218 with a remainder of -0.5.
void GameData::AddDistanceTravelled(double metres) {
    // At 1.6e7 m a float's step is 2 m, so a half-metre physics step would round to nothing.
    // A remainder left over from a total someone else has since overwritten is below one float
    // step of that total, so carrying it on is harmless.
    const double exact = static_cast<double>(DistanceTravelled()) +
                         static_cast<double>(FloatOr(Strings::PP_DISTANCE_TRAVELED_REMAINDER, 0.0f)) + metres;
    // Past the float's range the odometer stops instead of turning infinite.
    const float stored = static_cast<float>(std::clamp(exact, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
    // Both keys must be written together: a new total beside an old remainder would count part of
    // the distance twice or lose it.
    PlayerPrefs::SetFloat(Strings::PP_DISTANCE_TRAVELED, stored);
    // Rounding goes to the nearest float, so the remainder may be negative; that is why it is read
    // back with the Finite range and not Positive.
    PlayerPrefs::SetFloat(Strings::PP_DISTANCE_TRAVELED_REMAINDER, static_cast<float>(exact - stored));
}

// Each weapon has its own key, and one that was never written reads as locked.
bool GameData::IsKnifeUnlocked() const { return Flag(Strings::PP_IS_KNIFE_UNLOCKED); }
void GameData::SetIsKnifeUnlocked(bool value) { SetFlag(Strings::PP_IS_KNIFE_UNLOCKED, value); }
bool GameData::IsBlowgunUnlocked() const { return Flag(Strings::PP_IS_BLOWGUN_UNLOCKED); }
void GameData::SetIsBlowgunUnlocked(bool value) { SetFlag(Strings::PP_IS_BLOWGUN_UNLOCKED, value); }
bool GameData::IsCrossbowUnlocked() const { return Flag(Strings::PP_IS_CROSSBOW_UNLOCKED); }
void GameData::SetIsCrossbowUnlocked(bool value) { SetFlag(Strings::PP_IS_CROSSBOW_UNLOCKED, value); }
bool GameData::IsShotgunUnlocked() const { return Flag(Strings::PP_IS_SHOTGUN_UNLOCKED); }
void GameData::SetIsShotgunUnlocked(bool value) { SetFlag(Strings::PP_IS_SHOTGUN_UNLOCKED, value); }
bool GameData::IsRiflegunUnlocked() const { return Flag(Strings::PP_IS_RIFLEGUN_UNLOCKED); }
void GameData::SetIsRiflegunUnlocked(bool value) { SetFlag(Strings::PP_IS_RIFLEGUN_UNLOCKED, value); }

// A stored price wins over the constant, so changing Numbers::BLUE_CAMP_PRICE reaches only
// profiles without this key. The orange camp works the same way.
int GameData::BlueCampPrice() const { return IntOr(Strings::PP_CAMP_BLUE_PRICE, Numbers::BLUE_CAMP_PRICE); }
void GameData::SetBlueCampPrice(int value) { PlayerPrefs::SetInt(Strings::PP_CAMP_BLUE_PRICE, value); }
int GameData::OrangeCampPrice() const { return IntOr(Strings::PP_CAMP_ORANGE_PRICE, Numbers::ORANGE_CAMP_PRICE); }
void GameData::SetOrangeCampPrice(int value) { PlayerPrefs::SetInt(Strings::PP_CAMP_ORANGE_PRICE, value); }

}  // namespace torvan
