#include "game/scenes/AutopilotMenu.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/AdNetwork.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/AdOverlay.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/menu/MainMenu.h"
#include "game/menu/SpinWheel.h"
#include "game/profile/GameData.h"
#include "game/scenes/AutopilotShared.h"

namespace torvan {
namespace {

// Lives for the app run, so the trip's summary can still tell what happened in the menu.
struct MenuAutopilotRecord final : EngineSystem {
    explicit MenuAutopilotRecord(Engine&) {}
    bool ran = false;
    bool claimed = false;
    std::optional<bool> doubled;
    bool noAdsShown = false;  // the menu's no-ad notice or the manager's no-ads panel came up
    std::optional<int> npa;     // the ads choice it made on the privacy screen
    std::optional<int> rating;  // the stars it gave the launch rating panel
    std::optional<int> prize;
    std::optional<int> cashAfterMenu;
};

MenuAutopilotRecord& Record() { return Engine::Current()->System<MenuAutopilotRecord>(); }

GameObject* Shown(const char* name) {
    GameObject* o = GameObject::Find(name);
    return o && o->activeInHierarchy() ? o : nullptr;
}

// A number as the screen shows it; nothing when the text is not one.
std::optional<int> ShownNumber(const Text* text) {
    if (!text) return std::nullopt;
    try {
        std::size_t used = 0;
        const int value = std::stoi(text->text, &used);
        if (used == text->text.size()) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// A player's pause between taps: the screen has settled and the next panel is up.
constexpr float kBeat = 0.6f;

}  // namespace

void AddMenuAutopilot(Scene& scene) { scene.CreateGameObject("MenuAutopilot")->AddComponent<MenuAutopilot>(); }

nlohmann::json MenuAutopilotReport() {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    const MenuAutopilotRecord& r = Record();
    if (!r.ran) return nullptr;
    return {{"consent_npa", r.npa ? nlohmann::json(*r.npa) : nlohmann::json()},
            {"launch_rating", r.rating ? nlohmann::json(*r.rating) : nlohmann::json()},
            {"daily_reward_claimed", r.claimed},
            {"daily_reward_doubled", r.doubled ? nlohmann::json(*r.doubled) : nlohmann::json()},
            {"no_ads_shown", r.noAdsShown},
            {"spin_prize", r.prize ? nlohmann::json(*r.prize) : nlohmann::json()},
            {"cash_after_menu", r.cashAfterMenu ? nlohmann::json(*r.cashAfterMenu) : nlohmann::json()}};
}

bool MenuAutopilot::TapNamed(const char* name) { return autopilot::TapButton(Shown(name)); }

void MenuAutopilot::Update() {
    const float now = Time::unscaledTime();
    if (now < nextAt_) return;
    nextAt_ = now + kBeat;
    // A full-screen ad takes every tap while it is up: watch it to its end, then close it.
    if (const auto& playing = AdNetworkHost::Network().playing()) {
        if (playing->finished) TapNamed("AdClose");
        return;
    }
    if (PassStartUpScreens()) return;
    if (MainMenu::instance.Get()) RunMenu();
}

// The start-up scene's screens once the slideshow has handed over: on the privacy screen it
// picks non-personalised ads and goes on; the launch rating panel of later launches gets five
// stars, which stores the rating and keeps the panel out of the launches after.
bool MenuAutopilot::PassStartUpScreens() {
    MenuAutopilotRecord& record = Record();
    if (Shown("AdPanel")) {
        if (!choseAds_) {
            choseAds_ = TapNamed("UnpersonalisedChoice");
        } else if (TapNamed("ConsentContinue")) {
            record.ran = true;
            record.npa = 1;
        }
        return true;
    }
    if (Shown("RateUsPanel")) {
        if (TapNamed("RateUsStar5")) {
            record.ran = true;
            record.rating = 5;
        }
        return true;
    }
    return false;
}

void MenuAutopilot::RunMenu() {
    MenuAutopilotRecord& record = Record();
    record.ran = true;
    MainMenu& menu = *MainMenu::instance.Get();
    switch (step_) {
        case Step::Waiting:
            step_ = Step::Reward;
            break;
        case Step::Reward:
            if (Shown("DailyReward")) {
                if (TapNamed("ClaimButton")) record.claimed = true;
                step_ = Step::RewardDone;
            } else {
                step_ = Step::Wheel;
            }
            break;
        case Step::RewardDone:
            // The claimed coins are doubled by watching an ad to its end, once.
            if (!triedDouble_ && Shown("DoubleReward")) {
                triedDouble_ = true;
                GameData* profile = GameData::Instance();
                if (profile && TapNamed("DoubleReward")) {
                    cashBeforeAd_ = profile->Cash();
                    tries_ = 0;
                    step_ = Step::Doubling;
                    break;
                }
            }
            // The congratulations first, then the panel itself if it is still up.
            if (TapNamed("CongratsOk")) break;
            if (TapNamed("DailyRewardClose")) break;
            step_ = Step::Wheel;
            break;
        case Step::Doubling: {
            // The ad plays with its countdown; its close button says "Close" once the reward is
            // earned, and the bot closes it then. With no ad to be had the menu shows its notice
            // instead, and after a few beats the bot goes on without the doubling.
            AdOverlay& overlay = AdOverlay::Ensure();
            if (overlay.fullScreenShowing()) {
                tries_ = 0;
                if (overlay.closeText() == AdOverlay::CloseText(true, true) && overlay.closeButton())
                    autopilot::TapButton(overlay.closeButton()->gameObject());
                break;
            }
            if (Shown("noAdsAvailable") || Shown("NoAdNotice")) record.noAdsShown = true;
            if (TapNamed("NoAdsOk")) break;
            GameData* profile = GameData::Instance();
            if (profile && cashBeforeAd_ && profile->Cash() > *cashBeforeAd_) {
                record.doubled = true;
            } else if (++tries_ > 8) {
                record.doubled = false;
            } else {
                break;
            }
            tries_ = 0;
            step_ = Step::RewardDone;
            break;
        }
        case Step::Wheel:
            if (!Shown("SpinWheelPanel")) {
                if (!TapNamed("SpinButton") && ++tries_ > 5) step_ = Step::Levels;
                break;
            }
            tries_ = 0;
            step_ = TapNamed("SpinWheelButton") ? Step::Spinning : Step::WheelDone;
            break;
        case Step::Spinning:
            if (GameObject* won = Shown("SpinCongrats")) {
                if (SpinWheel* wheel = menu.spinWheel.Get()) record.prize = ShownNumber(wheel->congrateMsg.Get());
                TapNamed("SpinCongratsOk");
                (void)won;
                step_ = Step::WheelDone;
            } else if (++tries_ > 60) {
                step_ = Step::WheelDone;  // the wheel never stopped: go on without its prize
            }
            break;
        case Step::WheelDone:
            if (TapNamed("SpinWheelPanelClose")) break;
            tries_ = 0;
            step_ = Step::Levels;
            break;
        case Step::Levels:
            if (!Shown("LevelSelection")) {
                if (!TapNamed("PlayButton") && ++tries_ > 5) step_ = Step::Leaving;
                break;
            }
            if (!Shown("Levels")) {
                TapNamed("Chapter1Button");
                break;
            }
            record.cashAfterMenu = ShownNumber(menu.coinsText.Get());
            if (TapNamed("StartButton")) step_ = Step::Leaving;
            break;
        case Step::Leaving: break;
    }
}

}  // namespace torvan
