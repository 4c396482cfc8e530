#include "game/profile/GameData.h"

#include <nlohmann/json.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/profile/Numbers.h"
#include "game/profile/Strings.h"

namespace torvan {
namespace {

int IntOr(const char* key, int fallback) { return PlayerPrefs::HasKey(key) ? PlayerPrefs::GetInt(key) : fallback; }
float FloatOr(const char* key, float fallback) {
    return PlayerPrefs::HasKey(key) ? PlayerPrefs::GetFloat(key) : fallback;
}
// A flag is on only when its key holds exactly 1.
bool Flag(const char* key) { return PlayerPrefs::HasKey(key) && PlayerPrefs::GetInt(key) == 1; }
void SetFlag(const char* key, bool value) { PlayerPrefs::SetInt(key, value ? 1 : 0); }

}  // namespace

std::unique_ptr<GameData> GameData::FromJson(const nlohmann::json& asset) {
    auto data = std::make_unique<GameData>();
    if (auto it = asset.find("isTesting"); it != asset.end() && it->is_boolean()) data->isTesting = it->get<bool>();
    return data;
}

GameData* GameData::Instance() {
    static Ref<GameData> held;
    if (!held) held = Resources::Load<GameData>("GameData");
    return held.Get();
}

int GameData::Cash() const { return isTesting ? TESTING_CASH : IntOr(Strings::PP_CASH, Numbers::STARTING_CASH); }
void GameData::SetCash(int value) { PlayerPrefs::SetInt(Strings::PP_CASH, value); }
int GameData::XP() const { return IntOr(Strings::PP_XP, 0); }
void GameData::SetXP(int value) { PlayerPrefs::SetInt(Strings::PP_XP, value); }
int GameData::TutorialNumber() const { return IntOr(Strings::PP_TUTORIAL_NUMNER, 0); }
void GameData::SetTutorialNumber(int value) { PlayerPrefs::SetInt(Strings::PP_TUTORIAL_NUMNER, value); }

float GameData::CarMaxSpeed() const {
    return FloatOr(Strings::PP_CAR_MAX_SPEED, static_cast<float>(Numbers::STARTING_CAR_MAX_SPEED));
}
void GameData::SetCarMaxSpeed(float value) { PlayerPrefs::SetFloat(Strings::PP_CAR_MAX_SPEED, value); }
int GameData::CarMaxSpeedLevel() const { return PlayerPrefs::GetInt(Strings::PP_CAR_MAX_SPEED_LEVEL); }
void GameData::SetCarMaxSpeedLevel(int value) { PlayerPrefs::SetInt(Strings::PP_CAR_MAX_SPEED_LEVEL, value); }
float GameData::CarBrakeSensitivity() const {
    return FloatOr(Strings::PP_CAR_BRAKE_SENSITIVITY, Numbers::STARTING_CAR_BRAKE_TORQUE);
}
void GameData::SetCarBrakeSensitivity(float value) { PlayerPrefs::SetFloat(Strings::PP_CAR_BRAKE_SENSITIVITY, value); }
int GameData::CarBrakeSensitivityLevel() const { return PlayerPrefs::GetInt(Strings::PP_CAR_BRAKE_SENSITIVITY_LEVEL); }
void GameData::SetCarBrakeSensitivityLevel(int value) {
    PlayerPrefs::SetInt(Strings::PP_CAR_BRAKE_SENSITIVITY_LEVEL, value);
}
float GameData::CarSteeringSensitivity() const {
    return FloatOr(Strings::PP_CAR_STEERING_SENSITIVITY, Numbers::STARTING_CAR_STEERING_SENSITIVITY);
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

void GameData::AddDistanceTravelled(double metres) {
    // At 1.6e7 m a float's step is 2 m, so a half-metre physics step would round to nothing.
    // A remainder left over from a total someone else has since overwritten is below one float
    // step of that total, so carrying it on is harmless.
    const double exact = static_cast<double>(DistanceTravelled()) +
                         static_cast<double>(PlayerPrefs::GetFloat(Strings::PP_DISTANCE_TRAVELED_REMAINDER, 0.0f)) +
                         metres;
    const float stored = static_cast<float>(exact);
    PlayerPrefs::SetFloat(Strings::PP_DISTANCE_TRAVELED, stored);
    PlayerPrefs::SetFloat(Strings::PP_DISTANCE_TRAVELED_REMAINDER, static_cast<float>(exact - stored));
}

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

int GameData::BlueCampPrice() const { return IntOr(Strings::PP_CAMP_BLUE_PRICE, Numbers::BLUE_CAMP_PRICE); }
void GameData::SetBlueCampPrice(int value) { PlayerPrefs::SetInt(Strings::PP_CAMP_BLUE_PRICE, value); }
int GameData::OrangeCampPrice() const { return IntOr(Strings::PP_CAMP_ORANGE_PRICE, Numbers::ORANGE_CAMP_PRICE); }
void GameData::SetOrangeCampPrice(int value) { PlayerPrefs::SetInt(Strings::PP_CAMP_ORANGE_PRICE, value); }

}  // namespace torvan
