// The ads manager's banners, its app-open ad, its status lines and its view of the app's state.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainLoopExecutor.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/AdOverlay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/ads/AdmobManager.h"
#include "game/scenes/TripHudParts.h"

namespace torvan {

namespace {

using Sizes = AdmobManager::BannerAdSizes;

// Used only in warnings. The loader is given the same path without its extension, so a move of the
// file means changing both.
constexpr const char* kFile = "config/ads.json";
// Around the banner on each side, in canvas units.
constexpr float kBackdropMargin = 10;

struct SizeName {
    const char* name;
    Sizes size;
};
// The settings text has to equal one of these names in full, case included. A new size needs a row
// here and a case in NetworkSize.
constexpr SizeName kSizeNames[] = {
    {"StandardBanner_320x50", Sizes::StandardBanner_320x50},
    {"LargeBanner_320x100", Sizes::LargeBanner_320x100},
    {"IABMediumRectangle_300x250", Sizes::IABMediumRectangle_300x250},
    {"IABBanner_468x60", Sizes::IABBanner_468x60},
    {"Leaderboard_728x90", Sizes::Leaderboard_728x90},
    {"SmartBanner", Sizes::SmartBanner},
};

struct PositionName {
    const char* name;
    BannerPosition position;
};
constexpr PositionName kPositionNames[] = {
    {"top", BannerPosition::Top},          {"bottom", BannerPosition::Bottom},
    {"top_left", BannerPosition::TopLeft}, {"top_right", BannerPosition::TopRight},
    {"bottom_left", BannerPosition::BottomLeft}, {"bottom_right", BannerPosition::BottomRight},
    {"center", BannerPosition::Center},
};

// The switch has no default, so a compiler with switch warnings on can point out a size that was
// added to the enum but not here. The return after it only serves a value outside the enum.
BannerSize NetworkSize(Sizes s) {
    switch (s) {
        case Sizes::StandardBanner_320x50: return BannerSize::Standard320x50;
        // A mobile SDK's default request has no size for it; the local network does, so the
        // player gets the banner the settings chose.
        case Sizes::LargeBanner_320x100: return BannerSize::Large320x100;
        case Sizes::IABMediumRectangle_300x250: return BannerSize::MediumRectangle300x250;
        case Sizes::IABBanner_468x60: return BannerSize::IABBanner468x60;
        case Sizes::Leaderboard_728x90: return BannerSize::Leaderboard728x90;
        case Sizes::SmartBanner: return BannerSize::Smart;
    }
    return BannerSize::Standard320x50;
}

// Gives the banner's spot as fractions of the screen, with x running from left to right and y from
// bottom to top. UpdateBannerRetry uses the result twice: as the backdrop's anchor, and to work
// out which way to push its margin.
Vector2 Anchor(BannerPosition p) {
    switch (p) {
        case BannerPosition::Top: return Vector2(0.5f, 1);
        case BannerPosition::Bottom: return Vector2(0.5f, 0);
        case BannerPosition::TopLeft: return Vector2(0, 1);
        case BannerPosition::TopRight: return Vector2(1, 1);
        case BannerPosition::BottomLeft: return Vector2(0, 0);
        case BannerPosition::BottomRight: return Vector2(1, 0);
        case BannerPosition::Center: return Vector2(0.5f, 0.5f);
    }
    return Vector2(0.5f, 0);
}

// Compares field by field from the year down, so 31 December 23:59:59 comes before 1 January
// 00:00:00 of the next year: the year decides and the rest is not looked at. Equal times are not
// "before", which makes an app-open ad unavailable from the very second it expires.
bool Before(const LocalDateTime& a, const LocalDateTime& b) {
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second) <
           std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

std::string PaidLine(const char* sentence, const AdValue& v) {
    return std::string(sentence) + " (currency: " + v.currencyCode + ", value: " + std::to_string(v.valueMicros);
}

}  // namespace

// --- Status lines --------------------------------------------------------------------------------

void AdmobManager::PrintStatus(const std::string& message) {
    // The log line is written at once, on the caller's thread; only the change to the on-screen
    // text waits for the main loop. Without a status line the log is all there is.
    Log::Info(message);
    Ref<Text> target = statusText;
    if (!target) return;
    // The task carries its own copy of the message and a Ref to the text, not the manager, so it
    // does not depend on the manager still being there. The text is looked up again when the task
    // runs, since it may have gone in the meantime.
    MainLoopExecutor::Enqueue([target, message] {
        if (Text* t = target.Get()) t->text = message;
    });
}

// --- Settings and the scene's parts --------------------------------------------------------------

void AdmobManager::BuildBannerParts(Scene& scene, GameObject* root) {
    bool showStatus = false;
    if (auto loaded = Resources::LoadJson("config/ads")) {
        const nlohmann::json& j = loaded.value();
        // A root that is not an object yields the same end() as a missing key, so the one test
        // below covers both.
        auto manager = j.is_object() ? j.find("manager") : j.end();
        if (manager != j.end() && manager->is_object()) {
            // A missing key is passed over in silence and a value of the wrong type is logged. In
            // both cases the member keeps what it held.
            auto text = [&](const char* key, std::string& out) {
                if (auto it = manager->find(key); it != manager->end()) {
                    if (it->is_string()) out = it->get<std::string>();
                    else Log::Warning(std::string(kFile) + ": \"" + key + "\" is not a text; left empty");
                }
            };
            // The warning prints the value still held in the member, which is the one that stays
            // in force.
            auto flag = [&](const char* key, bool& out) {
                if (auto it = manager->find(key); it != manager->end()) {
                    if (it->is_boolean()) out = it->get<bool>();
                    else Log::Warning(std::string(kFile) + ": \"" + key + "\" is not true or false; using " +
                                      (out ? "true" : "false"));
                }
            };
            text("ANDROID_BannerId0", ANDROID_BannerId0);
            text("ANDROID_BannerId1", ANDROID_BannerId1);
            text("ANDROID_BannerId2", ANDROID_BannerId2);
            text("ANDROID_AppOpenId", ANDROID_AppOpenId);
            flag("loadBannerInStart", loadBannerInStart);
            flag("showStatusText", showStatus);
            if (auto it = manager->find("bannerAdsize"); it != manager->end()) {
                // The type test has to come first, because reading a non-string as a string
                // throws. A number here therefore matches no row and ends in the same warning as
                // an unknown name.
                const auto* found = std::find_if(std::begin(kSizeNames), std::end(kSizeNames), [&](const SizeName& n) {
                    return it->is_string() && it->get<std::string>() == n.name;
                });
                if (found != std::end(kSizeNames)) bannerAdsize = found->size;
                else Log::Warning(std::string(kFile) + ": \"bannerAdsize\" names no banner size; using StandardBanner_320x50");
            }
            if (auto it = manager->find("bannerAdPosition"); it != manager->end()) {
                const auto* found = std::find_if(std::begin(kPositionNames), std::end(kPositionNames),
                                                 [&](const PositionName& n) {
                                                     return it->is_string() && it->get<std::string>() == n.name;
                                                 });
                if (found != std::end(kPositionNames)) bannerAdPosition = found->position;
                else Log::Warning(std::string(kFile) + ": \"bannerAdPosition\" names no position; using bottom");
            }
        }
    }

    using namespace hud;
    // First on the manager's canvas, so the no-ads panel lies over it; the banner itself is
    // drawn by the ad overlay, above both.
    GameObject* backdrop = UiObject(scene, "bannerBG", root);
    Paint(backdrop, kBannerPanel, "", false);
    backdrop->transform()->SetAsFirstSibling();
    // Hidden until a banner has loaded; the load callback in RequestBanner turns it on.
    backdrop->SetActive(false);
    bannerBG = backdrop;

    if (showStatus) {
        // A developer's line in the bottom-left corner, clear of the taps of whatever is under it.
        GameObject* line = Placed(scene, "AdStatus", root, Vector2(0, 0), Vector2(12, 8), Vector2(900, 34));
        statusText = Label(line, "", 22, TextAnchor::LowerLeft, Color(1, 1, 1, 0.85f));
        statusText->wrap = false;
    }
}

// --- Banners -------------------------------------------------------------------------------------

void AdmobManager::SetBannerBG(bool shown) {
    // Does nothing if the backdrop is gone or already in the wanted state, so callers need not
    // check either.
    if (GameObject* bg = bannerBG.Get(); bg && bg->activeSelf() != shown) bg->SetActive(shown);
}

// Finds the lowest slot that holds a view, whether or not that view is on screen: with slots 1 and
// 2 filled it gives 1. The result is -1 when all three are empty, and callers must test for that
// before indexing.
int AdmobManager::FirstBannerSlot() const {
    const AdPtr* slots[] = {&bannerView0, &bannerView1, &bannerView2};
    for (int n = 0; n < 3; ++n)
        if (*slots[n]) return n;
    return -1;
}

// Replaces the view in slot bannerNo: releases the old one, creates and wires a new one, then
// starts the load. The outcome arrives in the load callback, where a failure goes on to
// OnBannerFailed.
void AdmobManager::RequestBanner() {
    const int n = bannerNo;
    // An index out of range returns before anything is touched, so a retry that is waiting stays
    // waiting.
    if (n < 0 || n > 2) return;
    // Whatever was waiting to retry is overtaken by this request.
    bannerRetryAt_.reset();
    AdNetwork& net = AdNetworkHost::Network();
    AdPtr& slot = bannerView(n);
    if (slot) {
        net.Release(slot);
        slot.reset();
    }
    // In test mode the three slots share one unit; otherwise each slot has its own.
    const std::string& unit = testAds ? testBannerUnit_
                              : n == 0 ? ANDROID_BannerId0
                              : n == 1 ? ANDROID_BannerId1
                                       : ANDROID_BannerId2;
    AdPtr view = net.CreateBanner(unit, NetworkSize(bannerAdsize), bannerAdPosition);
    slot = view;

    // Each handler keeps this Ref and looks the manager up again when it runs, so an event that
    // arrives after the manager is gone is dropped. Capturing the bare pointer would leave it
    // dangling.
    Ref<AdmobManager> self(this);
    // The handlers are attached before LoadBanner is called, so no event can come ahead of them,
    // even if the network answers at once.
    view->events.impression = [self] {
        if (AdmobManager* m = self.Get()) m->PrintStatus("Banner ad recorded an impression.");
    };
    view->events.clicked = [self] {
        if (AdmobManager* m = self.Get()) m->PrintStatus("Banner ad recorded a click.");
    };
    view->events.opened = [self] {
        if (AdmobManager* m = self.Get()) {
            m->PrintStatus("Banner ad opening.");
            m->OnAdOpeningEvent.Invoke();
        }
    };
    view->events.closed = [self] {
        if (AdmobManager* m = self.Get()) {
            m->PrintStatus("Banner ad closed.");
            m->OnAdClosedEvent.Invoke();
            m->SetBannerBG(false);
        }
    };
    view->events.paid = [self](const AdValue& v) {
        if (AdmobManager* m = self.Get()) m->PrintStatus(PaidLine("Banner ad received a paid event.", v));
    };
    net.LoadBanner(view, CreateAdRequest(), [self](AdPtr ad, const AdError* error) {
        AdmobManager* m = self.Get();
        if (!m) return;
        if (ad) {
            m->PrintStatus("Banner ad loaded.");
            // Ends the run of failures: the next one starts again from the shortest wait.
            m->bannerRetryDelay_ = 0;
            m->OnAdLoadedEvent.Invoke();
            m->SetBannerBG(true);
            return;
        }
        // The error may be null even though no ad came; the message is then empty.
        m->OnBannerFailed(error ? error->message : std::string());
    });
}

void AdmobManager::OnBannerFailed(const std::string& message) {
    PrintStatus("Banner ad failed to load with error: " + message);
    OnAdFailedToLoadEvent.Invoke();
    SetBannerBG(false);
    // Wraps round from 2 to 0, so a failing unit is not asked again until the other two have had
    // their turn.
    bannerNo = (bannerNo + 1) % 3;
    // The next slot is asked after a wait that doubles with each failure in a row: with no
    // network every request fails at once, and asking again at once would do nothing else.
    bannerRetryDelay_ = bannerRetryDelay_ <= 0 ? kBannerRetryFirst : std::min(bannerRetryDelay_ * 2, kBannerRetryMax);
    // Unscaled time keeps running while the game is paused with a time scale of 0, so the wait
    // does too. UpdateBannerRetry picks the time up.
    bannerRetryAt_ = Time::State().unscaledTime + bannerRetryDelay_;
}

void AdmobManager::UpdateBannerRetry() {
    // RequestBanner clears bannerRetryAt_, so a retry that has come due fires once and not on each
    // later call.
    if (bannerRetryAt_ && Time::State().unscaledTime >= *bannerRetryAt_) RequestBanner();
    // The backdrop follows the banner of the first slot on screen, whose size may follow the
    // screen's.
    GameObject* bg = bannerBG.Get();
    if (!bg || !bg->activeSelf()) return;
    const Ad* shown = nullptr;
    // Visibility counts here, unlike in FirstBannerSlot: a view that is held but hidden must not
    // give the backdrop its size.
    for (int n = 0; n < 3 && !shown; ++n)
        if (const AdPtr& v = bannerView(n); v && v->visible()) shown = v.get();
    auto* rt = bg->GetComponent<RectTransform>();
    if (!shown || !rt) {
        // Shrunk to nothing instead of switched off: an inactive backdrop would be turned away by
        // the check above and would not get its size back when a banner becomes visible.
        if (rt) rt->sizeDelta = Vector2(0, 0);
        return;
    }
    const auto* canvas = gameObject()->GetComponent<Canvas>();
    const Vector2 canvasSize = canvas ? canvas->size() : Vector2(1920, 1080);
    float w = 0, h = 0;
    // BannerPixels works in dp, so the canvas size is divided by the units per dp going in, and
    // the width and height it fills in are multiplied back below.
    BannerPixels(shown->bannerSize(), canvasSize.x / AdOverlay::kUnitsPerDp, canvasSize.y / AdOverlay::kUnitsPerDp, w, h);
    // At 2 units per dp, for example, a banner of 320 by 50 dp takes 640 by 100 units and its
    // backdrop 660 by 120. Only the width is capped at the canvas, before the margins are added.
    const Vector2 size(std::min(w * AdOverlay::kUnitsPerDp, canvasSize.x) + 2 * kBackdropMargin,
                       h * AdOverlay::kUnitsPerDp + 2 * kBackdropMargin);
    // The offset pushes the backdrop outwards by one margin on each axis where the anchor is at an
    // edge. Top left (0, 1) gives (-10, 10), bottom (0.5, 0) gives (0, -10) and the centre gives
    // no shift. As the backdrop is two margins larger than the banner, this leaves 10 units on
    // every side.
    const Vector2 anchor = Anchor(shown->bannerPosition());
    // Around the banner, which is placed by its anchor point; past a screen edge the margin
    // just isn't seen.
    rt->Place(anchor, Vector2((2 * anchor.x - 1) * kBackdropMargin, (2 * anchor.y - 1) * kBackdropMargin), size);
}

void AdmobManager::ShowBannerAd() {
    const int n = FirstBannerSlot();
    if (n < 0) return;
    AdNetworkHost::Network().Show(bannerView(n));
    SetBannerBG(false);
}

void AdmobManager::HideBannerAd() {
    const int n = FirstBannerSlot();
    if (n < 0) return;
    // The backdrop goes together with the banner, so no empty panel is left behind.
    SetBannerBG(false);
    Log::Info("Banner Hidden");
    AdNetworkHost::Network().Hide(bannerView(n));
}

void AdmobManager::DestroyBannerAd() {
    const int n = FirstBannerSlot();
    if (n < 0) return;
    SetBannerBG(false);
    // The slot keeps its reference to the spent view.
    AdNetworkHost::Network().Release(bannerView(n));
}

void AdmobManager::BannerRequest_AppOpenShow() {
    // Only the call that finds the counter at 0 does anything. Setting it to 1 also opens the way
    // for OnAppStateChanged, which shows the app-open ad only while the counter is 1.
    if (openAdCounter != 0) return;
    openAdCounter = 1;
    RequestBanner();
    ShowAppOpenAd();
}

// --- App-open ad ---------------------------------------------------------------------------------

void AdmobManager::DestroyAppOpenAd() {
    if (!appOpenAd) return;
    // The network needs the pointer for the release, so the reset comes second. With the pointer
    // empty, IsAppOpenAdAvailable says no until another ad has loaded.
    AdNetworkHost::Network().Release(appOpenAd);
    appOpenAd.reset();
}

void AdmobManager::RequestAndLoadAppOpenAd() {
    PrintStatus("Requesting App Open ad.");
    // The held ad is given up before the new one is asked for, so nothing can be shown while the
    // load is under way.
    DestroyAppOpenAd();
    Ref<AdmobManager> self(this);
    // Test mode leaves the app-open unit alone.
    AdNetworkHost::Network().Load(AdFormat::AppOpen, ANDROID_AppOpenId, CreateAdRequest(), [self](AdPtr ad, const AdError* error) {
        AdmobManager* m = self.Get();
        if (!m) return;
        // Both failure branches leave appOpenAd empty, so a later ShowAppOpenAd returns quietly.
        if (error) {
            m->PrintStatus("App open ad failed to load with error: " + error->message);
            return;
        }
        if (!ad) {
            m->PrintStatus("App open ad failed to load.");
            return;
        }
        m->PrintStatus("AppOpenadloadedPleasebackgroundtheappandreturn");
        m->appOpenAd = ad;
        // The lifetime is counted from the moment the ad arrives, not from the request.
        m->appOpenExpireTime = LocalClock::NowLocal().Plus(APPOPEN_TIMEOUT);
        // Here the handlers can only be attached after the load, because the ad object first
        // appears in this callback. They look the manager up afresh, as they run long after the
        // callback's own pointer was checked.
        ad->events.opened = [self] {
            if (AdmobManager* m = self.Get()) {
                m->PrintStatus("App open ad opened.");
                m->OnAdOpeningEvent.Invoke();
            }
        };
        ad->events.closed = [self] {
            if (AdmobManager* m = self.Get()) {
                m->PrintStatus("App open ad closed.");
                m->OnAdClosedEvent.Invoke();
                // Closing one ad starts loading the next, so that one can be ready for a later
                // return to the app.
                m->RequestAndLoadAppOpenAd();
            }
        };
        ad->events.impression = [self] {
            if (AdmobManager* m = self.Get()) m->PrintStatus("App open ad recorded an impression.");
        };
        ad->events.clicked = [self] {
            if (AdmobManager* m = self.Get()) m->PrintStatus("App open ad recorded a click.");
        };
        ad->events.failedToShow = [self](const AdError& e) {
            if (AdmobManager* m = self.Get()) m->PrintStatus("App open ad failed to show with error: " + e.message);
        };
        ad->events.paid = [self](const AdValue& v) {
            if (AdmobManager* m = self.Get()) m->PrintStatus(PaidLine("App open ad received a paid event.", v));
        };
    });
}

// Needs an ad that is held, that the network can show and that has not expired. With a timeout of
// four hours, an ad loaded at 10:00:00 would be available up to 13:59:59 and refused at 14:00:00.
bool AdmobManager::IsAppOpenAdAvailable() const {
    return appOpenAd && AdNetworkHost::Network().CanShow(appOpenAd.get()) &&
           Before(LocalClock::NowLocal(), appOpenExpireTime);
}

void AdmobManager::ShowAppOpenAd() {
    if (!IsAppOpenAdAvailable()) return;
    AdNetworkHost::Network().Show(appOpenAd);
}

// --- The app's state -----------------------------------------------------------------------------

void AdmobManager::OnAppStateChanged(AppState state) {
    Log::Info(std::string("App State is ") + (state == AppState::Foreground ? "Foreground" : "Background"));
    Ref<AdmobManager> self(this);
    // Handed to the main loop, where the ad is shown. The state is copied at the time of the
    // change, but the counter is read when the task runs, so a BannerRequest_AppOpenShow that
    // comes in between still counts.
    MainLoopExecutor::Enqueue([self, state] {
        AdmobManager* m = self.Get();
        if (!m || state != AppState::Foreground || openAdCounter != 1) return;
        m->ShowAppOpenAd();
        Log::Info("Stop background playing ad");
    });
}

}  // namespace torvan
