/*
 * Keeps rewarded ads loaded ahead of time, shows one on demand and pays out the reward its caller
 * asked for. A caller puts a key in the static rewardOption and then calls ShowRewardBasedVideo;
 * when the network reports the reward as earned, OnRewardEarned leads to
 * AllRewardsOnWatchingRewardedAds, which matches the key to the HUD or menu object that pays it.
 * Closing an ad starts the next load. Network callbacks can outlive the manager, so they hold a
 * Ref and check it before touching members. Update stops game time while an ad is playing.
 */
#include "game/ads/AdmobManager.h"

#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/AdLocalNetwork.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/AdOverlay.h"
#include "game/hud/GUIManager.h"
#include "game/menu/MainMenu.h"
#include "game/menu/RewardSystem.h"
#include "game/menu/SpinWheel.h"

namespace torvan {

namespace {

// A reward amount as the log has always shown it: "1", "2.5".
std::string Amount(double amount) {
    char text[32];
    // Fifteen significant digits drop trailing zeros and hide binary rounding noise: 1.0 prints as
    // "1" and 0.1 as "0.1". The longest result, with sign and exponent, is 22 characters, so the
    // buffer is large enough.
    std::snprintf(text, sizeof text, "%.15g", amount);
    return text;
}

}  // namespace

// The first manager awake keeps the instance. A later one returns before the resets below, so it
// cannot wipe the running manager's pending reward key or slot counters.
void AdmobManager::Awake() {
    if (AdmobManager* first = instance.Get(); first && first != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    // A new run's first manager: the run's counters start over, as they do at a launch.
    rewardOption.clear();
    rewardBasedVideoNo = 0;
    intersNo = 0;
    bannerNo = 0;
    openAdCounter = 0;
    DontDestroyOnLoad(gameObject());
}

// A duplicate is destroyed too, so the pointer is cleared only by its owner; otherwise the
// surviving manager would lose its instance.
void AdmobManager::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

// Order matters here: the consent value, keyword and test units must be in place before the first
// request, because CreateAdRequest and RewardedUnit read them.
void AdmobManager::Start() {
    if (instance.Get() != this) return;
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    // With no stored choice the value is 1, which CreateAdRequest turns into a request for
    // non-personalised ads.
    NpaValue = PlayerPrefs::GetInt("npa", 1);
    const AdSettings settings = LoadAdSettings();
    keyword_ = settings.keyword;
    testRewardedUnit_ = settings.of(AdFormat::Rewarded).testUnit;
    testBannerUnit_ = settings.of(AdFormat::Banner).testUnit;
    AdOverlay::Ensure();
    StartInterstitialRequests();
    // The app's state reaches OnAppStateChanged through the window's focus (OnApplicationFocus).
    RequestAndLoadAppOpenAd();
    InitializeNotifications();
    if (loadBannerInStart) RequestBanner();
    // RequestRewardedVideo takes its slot from the static counter, so the counter is stepped
    // through 0, 1 and 2 and is left at 2.
    for (int n = 0; n < 3; ++n) {
        rewardBasedVideoNo = n;
        RequestRewardedVideo();
    }
    RequestRewardedInterstitialVideo();
    CheckAnalyticsDependencies();
}

AdRequest AdmobManager::CreateAdRequest() const {
    AdRequest r;
    r.keywords.push_back(keyword_);
    r.nonPersonalized = NpaValue == 1;
    return r;
}

// A filled slot is not enough: the network must also agree that the ad can be shown. The null test
// comes first, so an empty slot never reaches CanShow.
bool AdmobManager::Ready(const AdPtr& ad) const { return ad && AdNetworkHost::Network().CanShow(ad.get()); }

// With testAds on, all three slots share one test unit. Otherwise 0 and 1 pick their own ids and
// any other number gets the third, so the caller checks the range. The result refers to a member
// and lives no longer than the manager.
const std::string& AdmobManager::RewardedUnit(int n) const {
    if (testAds) return testRewardedUnit_;
    return n == 0 ? ANDROID_RewardedIdMy0 : n == 1 ? ANDROID_RewardedIdMy1 : ANDROID_RewardedIdMy2;
}

// Refills the slot named by rewardBasedVideoNo. The slot is emptied at once and stays empty until
// the load succeeds, so a failed load leaves nothing for Ready to accept.
void AdmobManager::RequestRewardedVideo() {
    Log::Info("Request Reward");
    const int n = rewardBasedVideoNo;
    // The counter is a public static, so its range is checked before it indexes the three-slot
    // array.
    if (n < 0 || n > 2) return;
    Log::Info("<color=red>Rewarded Video Request: </color> " + std::to_string(n));
    adUnitId = RewardedUnit(n);
    AdNetwork& net = AdNetworkHost::Network();
    AdPtr& slot = rewardedAds_[static_cast<std::size_t>(n)];
    if (slot) {
        net.Release(slot);
        slot.reset();
    }
    Ref<AdmobManager> self(this);
    // The slot number is captured by value: the static counter may have moved on by the time the
    // answer arrives, as it does in Start's loop, and the ad must still land in the slot it was
    // asked for.
    net.Load(AdFormat::Rewarded, adUnitId, CreateAdRequest(), [self, n](AdPtr ad, const AdError* error) {
        AdmobManager* m = self.Get();
        if (!m) return;
        if (error) {
            Log::Info("Rewarded ad failed to load with error: " + error->message);
            return;
        }
        if (!ad) {
            Log::Info("Rewarded ad failed to load.");
            return;
        }
        Log::Info("Rewarded ad loaded.");
        m->rewardedAds_[static_cast<std::size_t>(n)] = ad;
        ad->events.opened = [self] {
            Log::Info("Rewarded ad opening.");
            // Looked up again because this event fires long after the load callback has returned,
            // when the manager may be gone.
            if (AdmobManager* m = self.Get()) m->OnAdOpeningEvent.Invoke();
        };
        ad->events.closed = [self] {
            Log::Info("Rewarded ad closed.");
            if (AdmobManager* m = self.Get()) {
                m->OnAdClosedEvent.Invoke();
                // The slot refilled is whichever one the counter names at the moment of closing.
                m->RequestRewardedVideo();
            }
        };
        ad->events.impression = [] { Log::Info("Rewarded ad recorded an impression."); };
        ad->events.clicked = [] { Log::Info("Rewarded ad recorded a click."); };
        ad->events.failedToShow = [](const AdError& e) {
            Log::Info("Rewarded ad failed to show with error: " + e.message);
        };
        ad->events.paid = [](const AdValue& v) {
            Log::Info("Rewarded ad received a paid event. (currency: " + v.currencyCode +
                      ", value: " + std::to_string(v.valueMicros));
        };
    });
}

// Same scheme as RequestRewardedVideo with a single slot, so no index has to be carried into the
// callback.
void AdmobManager::RequestRewardedInterstitialVideo() {
    adUnitId = ANDROID_RewardedInterstitialId0;
    AdNetwork& net = AdNetworkHost::Network();
    if (rewardedInterstitialAd0_) {
        net.Release(rewardedInterstitialAd0_);
        rewardedInterstitialAd0_.reset();
    }
    Log::Info("Loading the rewarded ad.");
    Ref<AdmobManager> self(this);
    net.Load(AdFormat::RewardedInterstitial, adUnitId, CreateAdRequest(), [self](AdPtr ad, const AdError* error) {
        AdmobManager* m = self.Get();
        if (!m) return;
        if (error) {
            Log::Info("Rewarded intersitial ad failed to load with error: " + error->message);
            return;
        }
        if (!ad) {
            Log::Info("Rewarded intersitial ad failed to load.");
            return;
        }
        Log::Info("Rewarded interstitial ad loaded.");
        m->rewardedInterstitialAd0_ = ad;
        ad->events.opened = [self] {
            Log::Info("Rewarded intersitial ad opening.");
            if (AdmobManager* m = self.Get()) m->OnAdOpeningEvent.Invoke();
        };
        ad->events.closed = [self] {
            Log::Info("Rewarded intersitial ad closed.");
            if (AdmobManager* m = self.Get()) {
                m->OnAdClosedEvent.Invoke();
                m->RequestRewardedInterstitialVideo();
            }
        };
        ad->events.impression = [] { Log::Info("Rewarded intersitial ad recorded an impression."); };
        ad->events.clicked = [] { Log::Info("Rewarded intersitial ad recorded a click."); };
        ad->events.failedToShow = [](const AdError& e) {
            Log::Info("Rewarded intersitial ad failed to show with error: " + e.message);
        };
        ad->events.paid = [](const AdValue& v) {
            Log::Info("Rewarded intersitial ad received a paid event. (currency: " + v.currencyCode +
                      ", value: " + std::to_string(v.valueMicros));
        };
    });
}

// Set rewardOption before calling: the earned callback carries no key of its own and reads the
// static when the reward comes in.
void AdmobManager::ShowRewardBasedVideo() {
    AdNetwork& net = AdNetworkHost::Network();
    if (!net.Reachable()) {
        ShowNoAds();
        return;
    }
    Ref<AdmobManager> self(this);
    auto earned = [self](const AdReward& reward) {
        if (AdmobManager* m = self.Get()) m->OnRewardEarned(reward);
    };
    // Lower slots win. If slot 0 is empty and slot 1 is ready, slot 1 is shown, the counter
    // becomes 1 and the request that follows goes to slot 1.
    for (int n = 0; n < 3; ++n) {
        const AdPtr ad = rewardedAds_[static_cast<std::size_t>(n)];
        if (!Ready(ad)) continue;
        rewardBasedVideoNo = n;
        net.Show(ad, earned);
        RequestRewardedVideo();
        Log::Info("<color=red>Rewarded Video Show: </color> " + std::to_string(n));
        return;
    }
    if (Ready(rewardedInterstitialAd0_)) {
        net.Show(rewardedInterstitialAd0_, earned);
        return;
    }
    // Nothing was ready, so new loads are started for a later try; of the three rewarded slots
    // only the one the counter names is asked for.
    RequestRewardedInterstitialVideo();
    RequestRewardedVideo();
    // Dropped so that this offer's key cannot be paid out by an ad watched later for something
    // else.
    rewardOption.clear();
    ShowNoAds();
}

void AdmobManager::OnRewardEarned(const AdReward& reward) {
    Log::Info("Rewarded ad rewarded the user. Type: " + reward.type + ", amount: " + Amount(reward.amount) + ".");
    AllRewardsOnWatchingRewardedAds();
}

void AdmobManager::AllRewardsOnWatchingRewardedAds() {
    // Taken off first: a grant that offers another ad sets a key of its own.
    const std::string key = std::move(rewardOption);
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    rewardOption.clear();
    bool granted = false;
    GUIManager* hud = GUIManager::Instance.Get();
    MainMenu* menu = MainMenu::instance.Get();
    RewardSystem* daily = menu ? menu->rewardSystem.Get() : nullptr;
    SpinWheel* wheel = menu ? menu->spinWheel.Get() : nullptr;
    // Each key also needs its target object alive. If "Coins" arrives with no menu, no branch
    // matches: nothing is paid or counted, and the key is already spent.
    if (key == "FreeCash" && hud) {
        hud->FreeCashReward();
        granted = true;
    } else if (key == "Continue" && hud) {
        hud->ContinueGameReward();
        granted = true;
    } else if (key == "Coins" && menu) {
        menu->RewardCoins();
        granted = true;
    } else if (key == "UnlockLevel" && menu) {
        menu->RewardUnlockLevel();
        granted = true;
    } else if (key == "DoubleCoinsReward" && daily) {
        daily->RewardDoubleCoins();
        granted = true;
    } else if (key == "FreeSpin" && wheel) {
        wheel->RewardSpin();
        granted = true;
    } else if (key == "DoubleCoinsSpin" && wheel) {
        wheel->RewardCoins();
        granted = true;
    }
    // "DoubleCoins", "DoubleCoins1", "DoubleCoins2" and "SkipLevel" are known keys that no
    // offer in this game makes; like any other text they grant nothing.
    if (!granted) return;
    // Only paid rewards reach this tally. Two "Coins" rewards leave one entry with count 2, and
    // grants("Coins") then returns 2.
    for (auto& [k, count] : grants_)
        if (k == key) {
            ++count;
            return;
        }
    grants_.emplace_back(key, 1);
}

int AdmobManager::grants(const std::string& key) const {
    for (const auto& [k, count] : grants_)
        if (k == key) return count;
    return 0;
}

void AdmobManager::ShowNoAds() {
    if (GameObject* panel = noAdsAvailable.Get()) panel->SetActive(true);
}

void AdmobManager::Update() {
    if (instance.Get() != this) return;
    // Runs before the time scale is touched and also while an ad is up; the retry time is on the
    // unscaled clock, so the freeze does not delay it.
    UpdateBannerRetry();
    // The game behind a full-screen ad stands still until the ad is gone.
    const bool up = AdNetworkHost::Network().playing().has_value();
    // holding_ makes each branch run once per ad. Without it the second frame would save the
    // frozen 0 as the scale to restore. A game at 0.5 goes to 0 and comes back to 0.5.
    if (up && !holding_) {
        holding_ = true;
        heldScale_ = Time::timeScale();
        Time::SetTimeScale(0);
    } else if (!up && holding_) {
        holding_ = false;
        // Unless something else set the scale meanwhile.
        if (Time::timeScale() == 0) Time::SetTimeScale(heldScale_);
    }
}

}  // namespace torvan
