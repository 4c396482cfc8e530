#pragma once
// The game's one advertising component. It lives from the first scene that has one for the
// rest of the app run, keeps up to three rewarded ads and one rewarded interstitial loaded on
// the engine's ad network, and turns a watched rewarded ad into the reward its caller named.
#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/ReviewClient.h"
#include "engine/platform/LocalClock.h"

namespace torvan {

class GameObject;
class Text;

class AdmobManager : public Component {
public:
    /// The living manager, or null.
    static inline Ref<AdmobManager> instance;

    // Set by the scene builder from assets/config/ads.json.
    std::string ANDROID_RewardedIdMy0, ANDROID_RewardedIdMy1, ANDROID_RewardedIdMy2;
    std::string ANDROID_RewardedInterstitialId0;
    bool testAds = false;
    /// Tells the player that no ad can be shown; only ever shown from here.
    Ref<GameObject> noAdsAvailable;

    Event<> OnAdOpeningEvent;
    Event<> OnAdClosedEvent;

    // State for one app run: back to launch values when a new run's first manager wakes.
    static inline std::string rewardOption;
    static inline int rewardBasedVideoNo = 0;
    std::string adUnitId;
    int NpaValue = 1;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void RequestRewardedVideo();
    void RequestRewardedInterstitialVideo();
    /// Shows the first ready rewarded ad (then the rewarded interstitial) for `rewardOption`,
    /// or the no-ads panel; the reward is granted only once the network says it was earned.
    void ShowRewardBasedVideo();
    /// Grants the reward `rewardOption` names, then clears it.
    void AllRewardsOnWatchingRewardedAds();

    /// Slot `n`'s rewarded ad, or the rewarded interstitial (tests and the summary).
    const AdPtr& rewardedAd(int n) const { return rewardedAds_[static_cast<std::size_t>(n)]; }
    const AdPtr& rewardedInterstitialAd() const { return rewardedInterstitialAd0_; }
    /// The request every load carries: the configured keyword, and the player's choice on
    /// personalised ads.
    AdRequest CreateAdRequest() const;
    /// What the grants of this run added up to, by reward key.
    int grants(const std::string& key) const;

    // ---- Review prompt and store links (AdmobManagerReview.cpp) ----
    /// The rating panel, the text it shows once a rating is picked, and its five lit stars.
    Ref<GameObject> reviewPanel;
    Ref<GameObject> reviewPaneltext;
    std::array<Ref<GameObject>, 5> starImage;
    /// Which publisher's developer page MoreGames opens; MoreGamesLink when neither.
    bool isQuillon = false;
    bool isVendrelle = false;
    std::string MoreGamesLink;
    /// Store addresses, from assets/config/ads.json: the app-details page (the package id goes
    /// on its end), the package id, and each publisher's developer page.
    std::string appDetailsAddress;
    std::string packageName;
    std::string quillonDeveloperPage;
    std::string vendrelleDeveloperPage;

    /// Calls of ShowTheReview since the prompt was last considered, in this run.
    int reviewCounter = 0;
    /// The last rating picked, 1 to 5.
    int startcOUNT = 0;
    /// The client of the review flow under way; a new one for each flow.
    std::shared_ptr<ReviewClient> _reviewManager;
    static constexpr const char* kReviewStarsKey = "ReviewStars";

    /// Offers the rating panel every second call, while no rating above 3 is stored.
    void ShowTheReview();
    /// A star button: records the rating and closes the panel a second later, asking for the
    /// store's review after a 4 or a 5.
    void Stars(int star);
    /// Opens the app's own store page.
    void RateUs();
    /// Opens a publisher's developer page.
    void MoreGames();
    /// The app's own store page.
    std::string StoreAddress() const { return appDetailsAddress + packageName; }

private:
    Routine CancelRate();
    Routine OkThanks();
    Routine StartInAppReview();
    // One rating routine at a time: a new pick stops the one waiting to close the panel.
    Coroutine rateRoutine_;
    Coroutine reviewRoutine_;

public:
    // ---- end of the review block ----
    // --- Banners, the app-open ad, status lines and the app's state ---------------------------
    /// The banner size chosen in the settings, as the ads settings name it.
    enum class BannerAdSizes : int32_t {
        StandardBanner_320x50 = 0,
        LargeBanner_320x100 = 1,
        IABMediumRectangle_300x250 = 2,
        IABBanner_468x60 = 3,
        Leaderboard_728x90 = 4,
        SmartBanner = 5,
    };
    enum class AppState { Foreground, Background };

    // Set by the scene builder from assets/config/ads.json.
    std::string ANDROID_BannerId0, ANDROID_BannerId1, ANDROID_BannerId2;
    std::string ANDROID_AppOpenId;
    BannerAdSizes bannerAdsize = BannerAdSizes::StandardBanner_320x50;
    BannerPosition bannerAdPosition = BannerPosition::Bottom;
    bool loadBannerInStart = false;
    /// Shown behind a loaded banner.
    Ref<GameObject> bannerBG;
    /// Shows the latest status line; may be unset (then status lines go to the log only).
    Ref<Text> statusText;
    Event<> OnAdLoadedEvent;
    Event<> OnAdFailedToLoadEvent;

    AdPtr bannerView0, bannerView1, bannerView2;
    /// The banner slot the next banner request uses.
    static inline int bannerNo = 0;
    AdPtr appOpenAd;
    /// How long a loaded app-open ad stays usable, in seconds.
    static constexpr double APPOPEN_TIMEOUT = 4 * 3600.0;
    LocalDateTime appOpenExpireTime;
    /// 1 from the first menu start of the app run on.
    static inline int openAdCounter = 0;

    /// At the first menu start of the run: a banner, and the app-open ad if one is ready.
    void BannerRequest_AppOpenShow();
    /// Loads a banner into slot `bannerNo`.
    void RequestBanner();
    // Act on the first slot (0, 1, 2) that holds a view, whatever its state.
    void ShowBannerAd();
    void HideBannerAd();
    void DestroyBannerAd();
    void RequestAndLoadAppOpenAd();
    /// Held, showable and not past `appOpenExpireTime` on the local clock.
    bool IsAppOpenAdAvailable() const;
    void ShowAppOpenAd();
    void DestroyAppOpenAd();
    /// The window's focus is the app's state (gained is foreground, lost is background): see
    /// OnApplicationFocus.
    void OnAppStateChanged(AppState state);
    AdPtr& bannerView(int n) { return n == 0 ? bannerView0 : n == 1 ? bannerView1 : bannerView2; }
    /// Seconds a failed banner waits before the next slot is asked; 0 when none waits.
    double bannerRetryDelay() const { return bannerRetryAt_ ? bannerRetryDelay_ : 0; }
    /// The first wait after a failure, and the longest.
    static constexpr double kBannerRetryFirst = 1;
    static constexpr double kBannerRetryMax = 64;
    /// Reads the banner and app-open settings and builds `bannerBG` (and `statusText` when the
    /// settings ask for it) on the manager's canvas `root`.
    void BuildBannerParts(Scene& scene, GameObject* root);

private:
    void PrintStatus(const std::string& message);
    void OnBannerFailed(const std::string& message);
    void UpdateBannerRetry();
    void SetBannerBG(bool shown);
    int FirstBannerSlot() const;
    // A failed banner's next request waits, doubling with each failure in a row.
    std::optional<double> bannerRetryAt_;  // on the unscaled clock
    double bannerRetryDelay_ = 0;
    std::string testBannerUnit_;
    // --- end of banners and app-open ------------------------------------------------------------

private:
    bool Ready(const AdPtr& ad) const;
    void OnRewardEarned(const AdReward& reward);
    void ShowNoAds();
    const std::string& RewardedUnit(int n) const;

    std::array<AdPtr, 3> rewardedAds_;
    AdPtr rewardedInterstitialAd0_;
    std::string keyword_;
    std::string testRewardedUnit_;
    // The game is held still while a full-screen ad is up, and given back its own time scale.
    bool holding_ = false;
    float heldScale_ = 1;
    std::vector<std::pair<std::string, int>> grants_;

    // ---- Analytics and reminders (AdmobManagerAnalytics.cpp) ----
public:
    /// Texts for the reminder shown when the player has left the game ("manager" section of
    /// assets/config/ads.json); one is drawn at each focus loss, none scheduled when empty.
    std::vector<std::string> notificationText;

    /// Log one event with one, two or three string parameters, in the order given.
    void OneParamAnalyticsFunc(std::string_view EventName, std::string_view param1, std::string_view param1Value);
    void TwoParamAnalyticsFunc(std::string_view EventName, std::string_view param1, std::string_view param1Value,
                               std::string_view param2, std::string_view param2Value);
    void ThreeParamAnalyticsFunc(std::string_view EventName, std::string_view param1, std::string_view param1Value,
                                 std::string_view param2, std::string_view param2Value, std::string_view param3,
                                 std::string_view param3Value);
    /// Gaining focus cancels the pending reminder; losing it schedules one. Either way the app's
    /// state changes (OnAppStateChanged).
    void OnApplicationFocus(bool hasFocus) override;
    /// The analytics client's default instance, once its dependency check answered "available".
    bool analyticsReady() const { return analyticsReady_; }

private:
    /// Start-up: cancels reminders left pending (also on regaining focus).
    void InitializeNotifications();
    /// Start-up: asks the analytics client to check its dependencies.
    void CheckAnalyticsDependencies();
    void ScheduleReminder();
    bool analyticsReady_ = false;
    // ---- end of analytics and reminders ----

    // --- Interstitials: three slots shown on the trip's pause behind a loading panel ---------
public:
    std::string ANDROID_InterstitialId0, ANDROID_InterstitialId1, ANDROID_InterstitialId2;
    /// Shown around an interstitial, above the HUD and under the ad.
    Ref<GameObject> loadingAdvertPanel;
    /// The slot the next interstitial request fills; 2 after start-up, later the slot last shown.
    static inline int intersNo = 0;

    /// Loads an interstitial into slot `intersNo`.
    void RequestInterstitial();
    /// Shows the first ready interstitial behind the loading panel, or asks for one.
    void ShowInterstitial();
    const AdPtr& interstitial(int n) const { return interstitials_[static_cast<std::size_t>(n)]; }
    /// Interstitial routines still running (started by ShowInterstitial, not yet at their end).
    int interstitialRoutines() const { return interstitialRoutines_; }

private:
    Routine Wait_advert0();
    Routine Wait_advert1();
    Routine Wait_advert2();
    Routine WaitAdvert(int n);
    void StartInterstitialRequests();
    std::array<AdPtr, 3> interstitials_;  // interstitial0, interstitial1, interstitial2
    int interstitialRoutines_ = 0;
    // --- end of interstitials ----------------------------------------------------------------
};

/// The reminder texts under "notificationText" in the "manager" section of the ads settings; the
/// strings of the list, the rest left out with a warning.
std::vector<std::string> ReadNotificationTexts(const nlohmann::json& manager);

/// For pictures of a rewarded ad: the menu offers its free cash as soon as an ad has loaded.
void StageRewardedAd(Scene& scene);

/// Makes the manager's object with its no-ads panel, set from assets/config/ads.json, in
/// `scene`; a second one (a scene loaded again) gives way to the first as it wakes.
AdmobManager* BuildAdmobManager(Scene& scene);

/// On the manager's object: offers the rating prompt each time the player comes back to the
/// menu from a trip, so every second return shows it.
class ReviewOnMenuReturn : public Component {
public:
    void Update() override;

private:
    bool inTrip_ = false;
};

}  // namespace torvan
