/*
 * Drives the menu scene from PlayerPrefs keys and the profile's cash. Start writes the defaults,
 * checks the day and starts a one-second clock; button handlers do the rest. SelectLevel and
 * Select note an index, and a later purchase or ad reward acts on that note. An unlock is stored
 * first and then redrawn by UnlockLevel or ShowItem, which read the stored marks back. The ways to
 * another scene raise the loading screen, set leaving_ and load from a delayed routine.
 */
#include "game/menu/MainMenu.h"

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/LocalClock.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/menu/MenuAds.h"
#include "game/menu/RewardSystem.h"
#include "game/menu/SpinWheel.h"
#include "game/profile/GameData.h"

namespace torvan {

Ref<MainMenu> MainMenu::instance;
// Static, so the value outlives the component; Start puts it back to 0.
int MainMenu::GameMode = 0;

namespace {

// The value stored under a prefix plus an index, such as "Hair2" or "Chapter1Level0"; any other
// text there counts as locked.
constexpr const char* kUnlocked = "Unlocked";
constexpr int kTripScene = 2;
constexpr int kMenuScene = 1;
constexpr float kLoadingDelay = 2.5f;

bool IsUnlocked(const std::string& key) { return PlayerPrefs::GetString(key) == kUnlocked; }

void SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.Get()) o->SetActive(active);
}

GameObject* Child(GameObject* parent, int index) {
    if (!parent || index >= parent->transform()->childCount()) return nullptr;
    return parent->transform()->GetChild(index)->gameObject();
}

int Cash() { return GameData::Instance() ? GameData::Instance()->Cash() : 0; }

// Purchases spend the profile's cash, the one balance that the game's rewards fill.
bool Spend(int price) {
    GameData* profile = GameData::Instance();
    // A failed purchase leaves the balance untouched. A price equal to the balance passes: 300
    // cash pays for a 300 item and leaves 0.
    if (!profile || profile->Cash() < price) return false;
    profile->SetCash(profile->Cash() - price);
    return true;
}

// An index outside the list gives 0, so a short price list is never read past its end.
int PriceAt(const std::vector<int>& prices, int index) {
    return index >= 0 && index < static_cast<int>(prices.size()) ? prices[static_cast<std::size_t>(index)] : 0;
}

}  // namespace

// --- Start -----------------------------------------------------------------------------------

void MainMenu::Start() {
    menu::BannerRequestAppOpenShow();
    instance = this;
    Time::SetTimeScale(1);
    GameMode = 0;
    PlayerPrefs::SetString("Chapter1Level0", kUnlocked);
    PlayerPrefs::SetString("Chapter2Level0", kUnlocked);

    // "Start" becomes 1 at the end of the first run. Only later runs make the day check; the first
    // shows the daily reward at once.
    if (PlayerPrefs::GetInt("Start") == 1) {
        if (CheckNewDay()) {
            SetActive(dailyReward, true);
        } else if (GameObject* button = rewardBtn.Get()) {
            if (auto* pulse = button->GetComponent<MenuPulse>()) pulse->Stop();
            if (auto* image = button->GetComponent<Image>()) image->color = Color::white();
        }
    } else {
        for (const char* key : {"Hair0", "Cloth0", "Eyes0", "Chapter1Level0", "Chapter2Level0"})
            PlayerPrefs::SetString(key, kUnlocked);
        // A volume the player set before the menu ever ran (a trip's settings) is theirs to keep.
        if (!PlayerPrefs::HasKey("Volume")) PlayerPrefs::SetFloat("Volume", 1.0f);
        if (chooseFirstStartQuality) chooseFirstStartQuality();
        PlayerPrefs::SetInt("Start", 1);
        SetActive(dailyReward, true);
    }

    // Both are global listener settings, so the menu sets them itself. The volume is read after
    // the first-start branch, which may have just written the default.
    AudioListener::SetPause(false);
    AudioListener::SetVolume(PlayerPrefs::GetFloat("Volume"));
    if (applyStoredQuality) applyStoredQuality();
    timeRoutine_ = StartCoroutine(TimeUpdate());
    UpdateText();
    UnlockLevel();
}

void MainMenu::OnDestroy() {
    // Cleared only if it still points here: a newer menu may have put itself there before this one
    // is destroyed.
    if (instance.Get() == this) instance = nullptr;
}

// The weekday name is the stamp of the last check, so a second call on the same day changes
// nothing. Day runs from 0 to 6: a stored 5 becomes 6, and a stored 6 reaches 7 and wraps to 0.
bool MainMenu::CheckNewDay() {
    const std::string today = LocalClock::WeekdayNameNow();
    if (PlayerPrefs::GetString("RewardDay") == today) return false;
    int day = PlayerPrefs::GetInt("Day") + 1;
    if (day >= 7) day = 0;
    PlayerPrefs::SetInt("Day", day);
    PlayerPrefs::SetString("RewardDay", today);
    PlayerPrefs::SetInt("Claim", 0);
    return true;
}

std::string MainMenu::CountdownText(float remaining) {
    // Minutes are cut, not rounded, and the seconds are the rest: 125 gives 2 and 5, shown as
    // "0:2:5".
    const int minutes = static_cast<int>(remaining / 60.0f);
    const int seconds = static_cast<int>(std::lround(std::fmod(remaining, 60.0f)));
    return "0:" + std::to_string(minutes) + ":" + std::to_string(seconds);
}

Routine MainMenu::TimeUpdate() {
    for (;;) {
        const float secs = static_cast<float>(LocalClock::SecondsSinceMidnightNow());
        const float timeSpin = PlayerPrefs::GetFloat("TimeSpin");
        if (Text* t = timeLeft.Get()) {
            // TimeSpin holds a second of the day, and the wait is an hour from it. With TimeSpin
            // at 36000 and the clock at 37800, 1800 seconds remain and the label reads "0:30:0".
            const float remaining = timeSpin - secs + 3600.0f;
            // No wait is shown in three cases: the clock is at or before the stored second, as it
            // can be after midnight; a spin is in stock; or the hour has run out.
            if (secs - timeSpin <= 0 || PlayerPrefs::GetInt("Spin") >= 1 || remaining <= 0)
                t->text = "Available";
            else
                t->text = CountdownText(remaining);
        }
        if (Text* t = spinText.Get()) t->text = std::to_string(PlayerPrefs::GetInt("Spin"));
        co_await WaitForSeconds{1};
    }
}

void MainMenu::UpdateText() {
    if (Text* t = coinsText.Get()) t->text = std::to_string(Cash());
    if (Text* t = spinText.Get()) t->text = std::to_string(PlayerPrefs::GetInt("Spin"));
}

// --- Into the trip ------------------------------------------------------------------------------

void MainMenu::Play() {
    // Puts the saved choices back on, since the shop may have left a locked item on view that was
    // only being tried.
    HairActive(PlayerPrefs::GetInt("Hair"));
    ClothActive(PlayerPrefs::GetInt("Cloth"));
    EyesActive(PlayerPrefs::GetInt("Eyes"));
    SetActive(mainBaby, false);
    menu::OneParamAnalyticsFunc("MainMenu", "ButtonName", "Play");
}

void MainMenu::Continue() {
    SetActive(loading, true);
    leaving_ = true;
    StartCoroutine(ContinueAfter(kLoadingDelay));
    menu::OneParamAnalyticsFunc("ContinueScreen", "ButtonName", "Continue");
}

void MainMenu::ContinueAgain() {
    SetActive(loading, true);
    PlayerPrefs::SetInt("Chapter1Level", 0);
    leaving_ = true;
    StartCoroutine(ContinueAfter(kLoadingDelay));
    menu::OneParamAnalyticsFunc("ContinueScreen", "ButtonName", "PlayAgain");
}

void MainMenu::OnPlay() {
    SetActive(loading, true);
    leaving_ = true;
    StartCoroutine(LoadAfter(kLoadingDelay, kTripScene, true));
}

Routine MainMenu::ContinueAfter(float seconds) {
    co_await WaitForSeconds{seconds};
    if (Component* loader = sceneLoader.Get())
        loader->SetEnabled(true);
    else
        SceneManager::LoadSceneAsync(kTripScene);
}

Routine MainMenu::LoadAfter(float seconds, int buildIndex, bool hideLevelSelection) {
    co_await WaitForSeconds{seconds};
    if (hideLevelSelection) SetActive(levelSelectionPanel, false);
    SceneManager::LoadScene(buildIndex);
}

// The mode is stored exactly as given, so a reader must compare with the same spelling, "Challeng"
// included. Null, from PlayBalloonArcher, leaves the earlier value in place.
void MainMenu::PlayBalloon(const char* mode) {
    if (mode) PlayerPrefs::SetString("Balloon", mode);
    SetActive(loading, true);
    leaving_ = true;
    StartCoroutine(LoadAfter(kLoadingDelay, kMenuScene, false));
}

void MainMenu::PlayBalloon123() { PlayBalloon("123"); }
void MainMenu::PlayBalloonABC() { PlayBalloon("ABC"); }
void MainMenu::PlayBalloonChallenge() { PlayBalloon("Challeng"); }
void MainMenu::PlayBalloonFree() { PlayBalloon("Free"); }
void MainMenu::PlayBalloonArcher() { PlayBalloon(nullptr); }

// --- Chapters and levels ----------------------------------------------------------------------

std::string MainMenu::ChapterKey() {
    if (GameMode == 1) return "Chapter1Level";
    if (GameMode == 2) return "Chapter2Level";
    return {};
}

void MainMenu::SelectChpater(int chapter) {
    GameMode = chapter;
    UnlockLevel();
}

void MainMenu::NextPlayerSelection() { UnlockLevel(); }

// Redraws the lock badges and moves levelIndex to the highest unlocked level, as each later match
// overwrites the one before. It is held inside the chapter: with 3 levels, an unlocked index 4
// gives 2. In mode 0 nothing happens, so Start's call has no effect until a chapter is chosen.
void MainMenu::UnlockLevel() {
    if (GameMode != 1 && GameMode != 2) return;
    TotalLevels = GameMode == 1 ? GameMode1Levels : GameMode2Levels;
    const std::string key = ChapterKey();
    for (std::size_t i = 0; i < levelButtons.size(); ++i) {
        GameObject* badge = Child(levelButtons[i].Get(), 0);
        const int index = static_cast<int>(i);
        if (IsUnlocked(key + std::to_string(index))) {
            if (badge) badge->SetActive(false);
            levelIndex = index < TotalLevels ? index : TotalLevels - 1;
        } else if (badge) {
            badge->SetActive(true);
        }
    }
    SetShine(levelIndex);
}

// Every lit shine goes off first, so at most one stays lit; an index outside the list leaves none.
void MainMenu::SetShine(int index) {
    for (const Ref<GameObject>& shine : shines)
        if (GameObject* s = shine.Get(); s && s->activeSelf()) s->SetActive(false);
    if (index >= 0 && index < static_cast<int>(shines.size())) SetActive(shines[static_cast<std::size_t>(index)], true);
}

void MainMenu::SelectLevel(int index) {
    // Noted even when the level is locked, because UnlockLevelYes and RewardUnlockLevel unlock
    // whatever levelIndex names.
    levelIndex = index;
    if (GameMode != 1 && GameMode != 2) return;
    const std::string key = ChapterKey();
    const int count = GameMode == 1 ? GameMode1Levels : GameMode2Levels;
    // Only an unlocked level is stored as the choice. With 5 levels in the chapter, a locked index
    // 4 is offered for coins, while a locked index 5 gets the coming panel.
    if (IsUnlocked(key + std::to_string(index))) {
        SetShine(index);
        PlayerPrefs::SetInt(key, index);
    } else if (index < count) {
        SetActive(lockedlevelPanel, true);
        if (Text* t = levelPriceText.Get())
            t->text = "YOU NEED " + std::to_string(PriceAt(levelPrices, index)) + " COINS TO UNLOCK THIS LEVEL.";
        menu::TwoParamAnalyticsFunc("LevelSelection", "ButtonName", "PlayLevel", "LevelIndex",
                                    std::to_string(PlayerPrefs::GetInt(key)));
    } else {
        SetActive(coming, true);
        // Moves levelIndex back to the highest unlocked level, so it does not stay on one the
        // chapter lacks.
        UnlockLevel();
    }
}

// Payment comes first, so nothing is unlocked when it fails. The mark and the choice are written
// before UnlockLevel, which reads the marks and may change levelIndex.
void MainMenu::UnlockLevelYes() {
    if (!Spend(PriceAt(levelPrices, levelIndex))) {
        SetActive(notEnoughPanelLevel, true);
        return;
    }
    if (GameMode == 1 || GameMode == 2) {
        const std::string key = ChapterKey();
        PlayerPrefs::SetString(key + std::to_string(levelIndex), kUnlocked);
        PlayerPrefs::SetInt(key, levelIndex);
    }
    UpdateText();
    UnlockLevel();
}

void MainMenu::WatchAdToUnlockLevel() {
    if (!menu::ShowRewardBasedVideo("UnlockLevel")) ShowNoAd();
}

// The same unlock as a purchase but without payment; levelIndex must still name the level the ad
// was offered for.
void MainMenu::RewardUnlockLevel() {
    if (GameMode == 1 || GameMode == 2) {
        const std::string key = ChapterKey();
        PlayerPrefs::SetString(key + std::to_string(levelIndex), kUnlocked);
        PlayerPrefs::SetInt(key, levelIndex);
    }
    UnlockLevel();
    SetActive(notEnoughPanelLevel, false);
}

// --- Dress-up shop ------------------------------------------------------------------------------

MainMenu::CategoryInfo MainMenu::Info(Category c) {
    // The pointers lead into this component, so the result must not outlive it. Lock badges sit at
    // child 1 for hair and cloth but at child 0 for eyes and diper, whose buttons also keep their
    // sprite.
    switch (c) {
        case Category::Hair: return {&hair, "Hair", 1, true, &hairsIndex};
        case Category::Cloth: return {&cloth, "Cloth", 1, true, &clothsIndex};
        case Category::Eyes: return {&eyes, "Eyes", 0, true, &eyesIndex};
        case Category::Diper: break;
    }
    return {&diper, "Diper", 0, false, &diperIndex};
}

// Shows one item of a category and redraws its buttons' lock state. It does not ask whether the
// item is unlocked, so a locked one can be tried on, and it saves nothing.
void MainMenu::ShowItem(Category c, int index) {
    const CategoryInfo info = Info(c);
    for (std::size_t i = 0; i < info.data->buttons.size(); ++i) {
        if (i < info.data->items.size()) SetActive(info.data->items[i], false);
        Button* button = info.data->buttons[i].Get();
        if (!button) continue;
        const bool open = IsUnlocked(info.prefix + std::to_string(i));
        if (GameObject* badge = Child(button->gameObject(), info.badgeChild)) badge->SetActive(!open);
        if (info.swapsSprite)
            if (auto* image = button->GetComponent<Image>()) {
                const MenuSprite& look = open ? unlockedSprite : lockedSprite;
                image->sprite = look.sprite;
                image->color = look.color;
            }
    }
    // Shown last, after the loop has hidden the others; an index out of range leaves the category
    // with nothing on.
    if (index >= 0 && index < static_cast<int>(info.data->items.size()))
        SetActive(info.data->items[static_cast<std::size_t>(index)], true);
}

void MainMenu::HideBuyButtonsFor(Category c) {
    switch (c) {
        case Category::Hair:
            SetActive(eyes.buyButton, false);
            SetActive(cloth.buyButton, false);
            break;
        case Category::Cloth:
            SetActive(eyes.buyButton, false);
            SetActive(hair.buyButton, false);
            break;
        case Category::Eyes:
            SetActive(cloth.buyButton, false);
            SetActive(hair.buyButton, false);
            break;
        case Category::Diper: break;
    }
}

// Tries the item on but saves it only if unlocked. A locked one brings up the buy button and takes
// away the next button, and the stored choice stays as it was. The index is noted either way for
// Buy.
void MainMenu::Select(Category c, int index) {
    const CategoryInfo info = Info(c);
    ShowItem(c, index);
    if (IsUnlocked(info.prefix + std::to_string(index))) {
        SetActive(info.data->buyButton, false);
        SetActive(nextButton, true);
        PlayerPrefs::SetInt(info.prefix, index);
    } else {
        SetActive(info.data->buyButton, true);
        SetActive(nextButton, false);
    }
    *info.selected = index;
    HideBuyButtonsFor(c);
}

void MainMenu::Buy(Category c) {
    const CategoryInfo info = Info(c);
    const int index = *info.selected;
    // Pays for the item Select noted last. On failure the character gives way to the notice, and
    // ShowBabyAfter later reverses both.
    if (!Spend(PriceAt(info.data->prices, index))) {
        SetActive(notEnoughPanel, true);
        SetActive(Baby, false);
    } else {
        // The mark must be written before Select, which then takes its unlocked path, saving the
        // choice and hiding the buy button. With 500 cash and a price of 200, UpdateText then
        // shows 300.
        PlayerPrefs::SetString(info.prefix + std::to_string(index), kUnlocked);
        if (c == Category::Eyes) PlayerPrefs::SetInt("Eyes", index);
        Select(c, index);
        UpdateText();
    }
    ShowItem(c, index);
}

void MainMenu::HairActive(int index) { ShowItem(Category::Hair, index); }
void MainMenu::ClothActive(int index) { ShowItem(Category::Cloth, index); }
void MainMenu::EyesActive(int index) { ShowItem(Category::Eyes, index); }
void MainMenu::DiperActive(int index) { ShowItem(Category::Diper, index); }
void MainMenu::SelectHair(int index) { Select(Category::Hair, index); }
void MainMenu::SelectCloth(int index) { Select(Category::Cloth, index); }
void MainMenu::SelectEyes(int index) { Select(Category::Eyes, index); }
void MainMenu::SelectDiper(int index) { Select(Category::Diper, index); }
void MainMenu::BuyHair() { Buy(Category::Hair); }
void MainMenu::BuyCloth() { Buy(Category::Cloth); }
void MainMenu::BuyEyes() { Buy(Category::Eyes); }
void MainMenu::BuyDiper() { Buy(Category::Diper); }

// --- Ads, links, exit, sound -------------------------------------------------------------------

void MainMenu::ShowNoAd() { SetActive(noAdNotice, true); }

void MainMenu::WatchAdToGetCoins() {
    if (!menu::ShowRewardBasedVideo("Coins")) ShowNoAd();
}

void MainMenu::RewardCoins() {
    if (GameData* profile = GameData::Instance()) profile->AddCash(500);
    UpdateText();
    // Drops a pending ShowBabyAfter, so a second reward restarts the quarter second instead of
    // running two routines.
    StopCoroutine(babyRoutine_);
    babyRoutine_ = StartCoroutine(ShowBabyAfter(0.25f));
}

Routine MainMenu::ShowBabyAfter(float seconds) {
    co_await WaitForSeconds{seconds};
    SetActive(Baby, true);
    SetActive(notEnoughPanel, false);
}

void MainMenu::OpenAddress(const std::string& address) { Application::OpenURL(address); }

void MainMenu::RateUs() {
    OpenAddress(storeListingAddress + packageName);
    menu::OneParamAnalyticsFunc("MainMenu", "ButtonName", "RateUs");
}

void MainMenu::MoreGames() {
    OpenAddress(developerPageAddress);
    menu::OneParamAnalyticsFunc("MainMenu", "ButtonName", "MoreGames");
}

void MainMenu::PrivacyPolicy() {
    OpenAddress(privacyPolicyAddress);
    menu::OneParamAnalyticsFunc("MainMenu", "ButtonName", "PrivacyPolicy");
}

void MainMenu::ExitYes() { Application::Quit(); }

void MainMenu::ClickSound() {
    if (AudioSource* source = clickAudioSource.Get()) source->Play();
}

}  // namespace torvan
