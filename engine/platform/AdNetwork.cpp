/*
 * Carries ads from request to reward. A load becomes a Pending that Decide or Answer gives a due
 * time, Update hands the due ones to their callbacks, and Show puts one full-screen ad at a time
 * into playing_, which Update then times to its end. Game code runs inside these callbacks and may
 * call back in, so state is changed before a handler runs and delivery works from a separate list.
 * The host at the end makes a network on first use and updates it at the start of each frame.
 */
#include "engine/platform/AdNetwork.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/platform/AdLocalNetwork.h"

namespace torvan {

const char* AdFormatKey(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::RewardedInterstitial: return "rewarded_interstitial";
        case AdFormat::AppOpen: return "app_open";
    }
    return "banner";
}

void BannerPixels(BannerSize size, float screenWidth, float screenHeight, float& width, float& height) {
    switch (size) {
        case BannerSize::Standard320x50: width = 320, height = 50; return;
        case BannerSize::Large320x100: width = 320, height = 100; return;
        case BannerSize::MediumRectangle300x250: width = 300, height = 250; return;
        case BannerSize::IABBanner468x60: width = 468, height = 60; return;
        case BannerSize::Leaderboard728x90: width = 728, height = 90; return;
        case BannerSize::Smart:
            // The SDK's smart banner spans the screen, taller on taller screens.
            width = screenWidth;
            // A screen 1080 high gets 90, one of exactly 720 gets 50, and one of 400 or less gets
            // 32.
            height = screenHeight > 720 ? 90.0f : screenHeight > 400 ? 50.0f : 32.0f;
            return;
    }
}

namespace {

// Handlers may release, replace or reassign the ad they are called for: callers hold the ad in
// a local AdPtr, and the handler called is a copy.
template <class F, class... A>
void Raise(const F& handler, A&&... args) {
    if (!handler) return;
    F copy = handler;
    copy(std::forward<A>(args)...);
}

}  // namespace

void AdNetwork::Load(AdFormat format, std::string unitId, const AdRequest& request, AdLoadCallback done) {
    assert(format != AdFormat::Banner && "banners load through CreateBanner and LoadBanner");
    // The pending load holds the only reference to the ad until it is answered, so the ad goes
    // away with a failed load, or if the callback does not keep it.
    StartLoad(std::make_shared<Ad>(nextId_++, format, std::move(unitId)), request, std::move(done));
}

AdPtr AdNetwork::CreateBanner(std::string unitId, BannerSize size, BannerPosition position) {
    auto banner = std::make_shared<Ad>(nextId_++, AdFormat::Banner, std::move(unitId));
    banner->size_ = size;
    banner->position_ = position;
    // The list holds weak references, so a banner lives only as long as its holders keep it; dead
    // entries are cleared whenever a new one is made.
    std::erase_if(banners_, [](const std::weak_ptr<Ad>& w) { return w.expired(); });
    banners_.push_back(banner);
    return banner;
}

void AdNetwork::LoadBanner(const AdPtr& banner, const AdRequest& request, AdLoadCallback done) {
    // A load turned away here is not counted, and its callback never runs.
    if (!banner || banner->format() != AdFormat::Banner || banner->released()) return;
    StartLoad(banner, request, std::move(done));
}

void AdNetwork::StartLoad(AdPtr ad, const AdRequest& request, AdLoadCallback done) {
    lastRequest_ = request;
    loadsAsked_[static_cast<int>(ad->format())] += 1;
    Pending p;
    p.order = nextOrder_++;
    p.ad = std::move(ad);
    p.request = request;
    p.done = std::move(done);
    // Runs before the load joins pending_, so Unanswered and Answer do not see it from inside
    // Decide.
    Decide(p);
    pending_.push_back(std::move(p));
}

bool AdNetwork::Answer(std::size_t index, bool fill, std::optional<AdError> error) {
    for (Pending& p : pending_) {
        if (p.due) continue;
        // Only unanswered loads use up the index: with one answered load followed by two open
        // ones, index 1 picks the third.
        if (index-- != 0) continue;
        p.due = now_;
        p.fill = fill;
        p.error = std::move(error);
        return true;
    }
    return false;
}

std::size_t AdNetwork::Unanswered() const {
    return static_cast<std::size_t>(std::count_if(pending_.begin(), pending_.end(), [](const Pending& p) { return !p.due; }));
}

// The pointer is into pending_, so it holds only until a load is added or removed.
const AdNetwork::Pending* AdNetwork::UnansweredAt(std::size_t index) const {
    for (const Pending& p : pending_)
        if (!p.due && index-- == 0) return &p;
    return nullptr;
}

// True does not promise that Show will succeed, since another ad may be playing.
bool AdNetwork::CanShow(const Ad* ad) const {
    if (!ad || !ad->loaded() || ad->released()) return false;
    return ad->format() == AdFormat::Banner || !ad->shown();
}

void AdNetwork::Show(const AdPtr& ad, AdRewardCallback onEarned) {
    if (!ad) return;
    if (ad->format() == AdFormat::Banner) {
        ad->hidden_ = false;
        return;
    }
    const char* problem = nullptr;
    // The first match wins, so an ad both released and shown reports the release.
    if (ad->released()) problem = "The ad has been released.";
    else if (!ad->loaded()) problem = "The ad is not loaded.";
    else if (ad->shown()) problem = "The ad has already been shown.";
    else if (playing_) problem = "Another ad is on screen.";
    if (problem) {
        Raise(ad->events.failedToShow, AdError{problem});
        return;
    }
    // All of this is set before the events go out, so a Show made from inside `opened` finds this
    // ad playing and fails.
    ad->shown_ = true;
    shown_[static_cast<int>(ad->format())] += 1;
    playing_ = AdPlaying{ad, std::max(0.0, PlayLength(ad->format())), 0, false, now_};
    onEarned_ = std::move(onEarned);
    Raise(ad->events.opened);
    Raise(ad->events.impression);
    Raise(ad->events.paid, PaidValue(*ad));
}

void AdNetwork::Hide(const AdPtr& banner) {
    if (banner && banner->format() == AdFormat::Banner) banner->hidden_ = true;
}

void AdNetwork::Release(const AdPtr& ad) {
    if (!ad) return;
    ad->released_ = true;
    // Drops loads still waiting; an answer Update has already taken out is stopped by the released
    // flag instead.
    std::erase_if(pending_, [&](const Pending& p) { return p.ad == ad; });
}

void AdNetwork::Update(double now) {
    now_ = now;
    // Answers go out in the order they fell due; one made during a callback waits a frame.
    std::vector<Pending> due;
    // Due loads are moved out before any callback runs, because a callback may start or release
    // loads and so change pending_ under the loop.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due && *it->due <= now) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Two loads due at the same moment are answered in the order they were asked for.
    std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return *a.due != *b.due ? *a.due < *b.due : a.order < b.order;
    });
    for (Pending& p : due) {
        if (p.ad->released()) continue;  // released by an earlier answer's handler
        if (p.fill) {
            p.ad->loaded_ = true;
            if (p.done) p.done(p.ad, nullptr);
            // A banner on screen counts as seen, as the SDK reports it.
            if (p.ad->format() == AdFormat::Banner && p.ad->visible()) {
                Raise(p.ad->events.impression);
                Raise(p.ad->events.paid, PaidValue(*p.ad));
            }
        } else if (p.done) {
            p.done(nullptr, p.error ? &*p.error : nullptr);
        }
    }

    // Comes after the answers, so an ad shown from a load callback starts with zero elapsed, and
    // one of zero length finishes in this same Update.
    if (playing_) {
        AdPlaying& p = *playing_;
        p.elapsed = now - p.startedAt;
        if (!p.finished && p.elapsed >= p.length) Finish(p);
    }
}

// Runs once per showing, thanks to the finished flag. The ad stays in playing_ until ClosePlaying,
// so no other can start before then.
void AdNetwork::Finish(AdPlaying& p) {
    p.finished = true;
    p.elapsed = p.length;
    if (!IsRewardedFormat(p.ad->format())) return;
    rewardsEarned_ += 1;
    // Moved out and cleared first, since the callback may close this ad and show another, which
    // stores its own. `p` points into playing_ and must not be touched after the call.
    AdRewardCallback earned = std::move(onEarned_);
    onEarned_ = nullptr;
    const AdReward reward = RewardFor(*p.ad);
    if (earned) earned(reward);
}

void AdNetwork::ClosePlaying() {
    if (!playing_) return;
    AdPtr ad = playing_->ad;
    // Emptied before `closed` is raised, so the handler can show the next ad at once; the local
    // pointer keeps this one alive.
    playing_.reset();
    onEarned_ = nullptr;  // closed before the end: the reward is lost
    Raise(ad->events.closed);
}

void AdNetwork::ClickPlaying() {
    if (!playing_) return;
    AdPtr ad = playing_->ad;
    Raise(ad->events.clicked);
}

std::vector<AdPtr> AdNetwork::VisibleBanners() const {
    std::vector<AdPtr> out;
    for (const auto& w : banners_)
        if (AdPtr b = w.lock(); b && b->visible()) out.push_back(std::move(b));
    return out;
}

// The match is exact: "Fill" and "settings" both give nothing.
std::optional<AdMode> ParseAdMode(std::string_view text) {
    if (text == "fill") return AdMode::Fill;
    if (text == "nofill") return AdMode::NoFill;
    if (text == "offline") return AdMode::Offline;
    return std::nullopt;
}

AdNetworkHost::AdNetworkHost(Engine& engine) : engine_(engine) {}
AdNetworkHost::~AdNetworkHost() = default;

AdNetwork& AdNetworkHost::Network() {
    Engine* e = Engine::Current();
    assert(e && "the ad network needs an engine");
    return e->System<AdNetworkHost>().network();
}

AdNetwork& AdNetworkHost::network() {
    // The settings file is therefore not read until something asks for ads, and a network already
    // installed is left alone.
    if (!network_) SetMode(mode_);
    return *network_;
}

// Replacing a network discards its waiting loads without calling them back. Installing null makes
// the next network() call build a local one.
void AdNetworkHost::Install(std::unique_ptr<AdNetwork> network) { network_ = std::move(network); }

// Reads the settings file again and replaces whatever network is there, an installed one included.
void AdNetworkHost::SetMode(AdMode mode) {
    mode_ = mode;
    // Its own stream, apart from the game's: the number of ads asked for never shifts the world.
    constexpr uint64_t kAdStream = 0xAD5EEDull << 20;
    network_ = std::make_unique<AdLocalNetwork>(LoadAdSettings(), mode, engine_.options().seed ^ kAdStream);
}

void AdNetworkHost::BeginFrame() {
    if (network_) network_->Update(engine_.time().unscaledTime);
}

}  // namespace torvan
