#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menu/MenuPulse.h"

namespace torvan {

class RewardSystem;
class SpinWheel;

/// A button's look in the dress-up shop: a sprite name and its tint.
struct MenuSprite {
    std::string sprite = "rounded";
    Color color = Color::white();
};

/// One dress-up category as the scene wires it: its item buttons, the items on the character
/// (indexed like the buttons), the price of each and the buy button.
struct DressUpCategory {
    std::vector<Ref<Button>> buttons;
    std::vector<Ref<GameObject>> items;
    std::vector<int> prices;
    Ref<GameObject> buyButton;
};

/// The menu scene's controller: the stored defaults and the day check at start, the level
/// chapters, the dress-up shop, the ad offers, the links and the ways into the trip.
class MainMenu : public Component {
public:
    static Ref<MainMenu> instance;
    /// The chosen chapter: 0 at every menu start, then 1 or 2.
    static int GameMode;

    // --- Wired by the scene ---------------------------------------------------------------------
    int GameMode1Levels = 5;
    int GameMode2Levels = 3;
    std::vector<Ref<GameObject>> levelButtons;  ///< each one's first child is its lock badge
    std::vector<int> levelPrices;
    std::vector<Ref<GameObject>> shines;
    Ref<GameObject> lockedlevelPanel;
    Ref<Text> levelPriceText;
    Ref<GameObject> notEnoughPanelLevel;
    Ref<GameObject> levelSelectionPanel;
    Ref<GameObject> coming;

    Ref<GameObject> dailyReward;
    Ref<GameObject> rewardBtn;  ///< with a MenuPulse and an Image
    Ref<RewardSystem> rewardSystem;
    Ref<SpinWheel> spinWheel;

    Ref<Text> coinsText;
    Ref<Text> spinText;
    Ref<Text> timeLeft;

    Ref<GameObject> loading;
    /// Enabled by Continue to load the trip behind the loading screen; when the scene has none,
    /// the trip is loaded asynchronously from here.
    Ref<Component> sceneLoader;
    Ref<GameObject> playBtn;
    Ref<AudioSource> clickAudioSource;
    /// Says why an ad offer did nothing; may be null.
    Ref<GameObject> noAdNotice;

    DressUpCategory hair, cloth, eyes, diper;
    Ref<GameObject> nextButton;
    Ref<GameObject> notEnoughPanel;
    MenuSprite lockedSprite{"rounded", Color(0.35f, 0.35f, 0.4f, 1)};
    MenuSprite unlockedSprite{"rounded", Color(1, 1, 1, 1)};
    Ref<GameObject> Baby;
    Ref<GameObject> mainBaby;

    /// The settings' first-start quality choice (from the machine's memory) and the applying of
    /// the stored quality; either may be empty.
    std::function<void()> chooseFirstStartQuality;
    std::function<void()> applyStoredQuality;

    /// The store listing (followed by the package name), the developer page and the privacy page.
    std::string storeListingAddress;
    std::string packageName;
    std::string developerPageAddress;
    std::string privacyPolicyAddress;

    // --- Runtime --------------------------------------------------------------------------------
    int TotalLevels = 0;
    int levelIndex = 0;
    int hairsIndex = 0, clothsIndex = 0, eyesIndex = 0, diperIndex = 0;

    void Start() override;
    void OnDestroy() override;

    /// The day check: a new reward day when the stored weekday is not today's.
    static bool CheckNewDay();
    /// "0:" + whole minutes + ":" + the rounded remaining seconds, no leading zeros.
    static std::string CountdownText(float remaining);

    // --- Button handlers ------------------------------------------------------------------------
    void Play();
    void Continue();
    void ContinueAgain();
    void OnPlay();
    void SelectChpater(int chapter);
    void NextPlayerSelection();
    void SelectLevel(int index);
    void UnlockLevelYes();
    void WatchAdToUnlockLevel();
    void SelectHair(int index);
    void SelectCloth(int index);
    void SelectEyes(int index);
    void SelectDiper(int index);
    void BuyHair();
    void BuyCloth();
    void BuyEyes();
    void BuyDiper();
    void WatchAdToGetCoins();
    void RateUs();
    void MoreGames();
    void PrivacyPolicy();
    void ExitYes();
    void ClickSound();
    void PlayBalloon123();
    void PlayBalloonABC();
    void PlayBalloonChallenge();
    void PlayBalloonFree();
    void PlayBalloonArcher();

    // --- Reward callbacks (the ads manager) and shared operations --------------------------------
    void RewardCoins();
    void RewardUnlockLevel();
    void UnlockLevel();
    void SetShine(int index);
    void UpdateText();
    void HairActive(int index);
    void ClothActive(int index);
    void EyesActive(int index);
    void DiperActive(int index);

    /// The chapter key of the current mode ("Chapter1Level" or "Chapter2Level"); empty in mode 0.
    static std::string ChapterKey();
    /// Whether the last leave for another scene has been asked for (the loading screen is up).
    bool leaving() const { return leaving_; }

private:
    enum class Category { Hair, Cloth, Eyes, Diper };
    struct CategoryInfo {
        DressUpCategory* data;
        const char* prefix;
        int badgeChild;
        bool swapsSprite;
        int* selected;
    };
    CategoryInfo Info(Category c);
    void ShowItem(Category c, int index);
    void Select(Category c, int index);
    void Buy(Category c);
    void HideBuyButtonsFor(Category c);
    void ShowNoAd();
    Routine TimeUpdate();
    Routine LoadAfter(float seconds, int buildIndex, bool hideLevelSelection);
    Routine ContinueAfter(float seconds);
    Routine ShowBabyAfter(float seconds);
    void PlayBalloon(const char* mode);
    void OpenAddress(const std::string& address);

    Coroutine timeRoutine_;
    Coroutine babyRoutine_;
    bool leaving_ = false;
};

}  // namespace torvan
