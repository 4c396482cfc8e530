#pragma once
// The game's ad network. There is no ads SDK on a desktop, so the network is ours: it answers a
// load after a while with an ad or an error, plays full-screen ads for a fixed length on the
// unscaled clock, and raises the events a mobile SDK raises, always on the main loop (from the
// engine's frame, never from inside the call that asked). Two kinds exist: the local network,
// driven by assets/config/ads.json and the run's seed, and a scripted one that tests answer by
// hand. Both share everything here but how a load is answered.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"

namespace torvan {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
inline constexpr int kAdFormatCount = 5;
/// "banner", "interstitial", "rewarded", "rewarded_interstitial", "app_open": the keys of the
/// settings file and of the run's summary.
const char* AdFormatKey(AdFormat format);
/// Full-screen formats whose viewer earns a reward at the end.
inline bool IsRewardedFormat(AdFormat f) { return f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial; }

enum class BannerSize { Standard320x50, Large320x100, MediumRectangle300x250, IABBanner468x60, Leaderboard728x90, Smart };
enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
/// A banner's size in screen pixels for a screen `screenWidth` wide (the smart banner spans it).
void BannerPixels(BannerSize size, float screenWidth, float screenHeight, float& width, float& height);

/// What a load asks for: the keywords the request builder adds and whether the viewer refused
/// personalised ads.
struct AdRequest {
    std::vector<std::string> keywords;
    bool nonPersonalized = false;
};

struct AdError {
    std::string message;
};

/// An ad's earnings as the network reports them: a currency code and a value in micros.
struct AdValue {
    std::string currencyCode;
    int64_t valueMicros = 0;
};

struct AdReward {
    std::string type;
    double amount = 0;
};

/// The events an ad raises. The game sets the ones it listens to; each runs on the main loop
/// and may release or replace the ad it came from.
struct AdEvents {
    std::function<void()> opened;
    std::function<void()> closed;
    std::function<void()> impression;
    std::function<void()> clicked;
    std::function<void(const AdError&)> failedToShow;
    std::function<void(const AdValue&)> paid;
};

class Ad {
public:
    Ad(uint64_t id, AdFormat format, std::string unitId) : id_(id), format_(format), unitId_(std::move(unitId)) {}

    uint64_t id() const { return id_; }
    AdFormat format() const { return format_; }
    const std::string& unitId() const { return unitId_; }
    bool loaded() const { return loaded_; }
    bool released() const { return released_; }
    /// A full-screen ad is shown once; a banner any number of times.
    bool shown() const { return shown_; }
    /// A banner on screen: loaded, not hidden, not released.
    bool visible() const { return loaded_ && !hidden_ && !released_; }
    BannerSize bannerSize() const { return size_; }
    BannerPosition bannerPosition() const { return position_; }

    AdEvents events;

private:
    friend class AdNetwork;
    uint64_t id_;
    AdFormat format_;
    std::string unitId_;
    bool loaded_ = false;
    bool released_ = false;
    bool shown_ = false;
    bool hidden_ = false;
    BannerSize size_ = BannerSize::Standard320x50;
    BannerPosition position_ = BannerPosition::Bottom;
};
using AdPtr = std::shared_ptr<Ad>;

/// A load's answer: the ad, or an error, or (as the SDK allows) neither.
using AdLoadCallback = std::function<void(AdPtr ad, const AdError* error)>;
using AdRewardCallback = std::function<void(const AdReward&)>;

/// The full-screen ad on screen, for whoever draws it.
struct AdPlaying {
    AdPtr ad;
    double length = 0;     ///< seconds it plays
    double elapsed = 0;    ///< seconds played so far, on the unscaled clock
    bool finished = false; ///< watched to the end (a rewarded ad's reward is earned then)
    double startedAt = 0;  ///< on the unscaled clock
    double remaining() const { return length > elapsed ? length - elapsed : 0; }
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    /// Loads a full-screen ad; `done` runs on a later frame.
    void Load(AdFormat format, std::string unitId, const AdRequest& request, AdLoadCallback done);
    /// A banner view exists, empty, from the moment it is made; loading fills it, and a filled
    /// banner shows at once unless it was hidden.
    AdPtr CreateBanner(std::string unitId, BannerSize size, BannerPosition position);
    void LoadBanner(const AdPtr& banner, const AdRequest& request, AdLoadCallback done);

    /// Loaded, not released and, for a full-screen ad, not shown yet.
    bool CanShow(const Ad* ad) const;
    /// A banner: back on screen. A full-screen ad: starts playing (opened, impression, paid),
    /// unless it cannot be shown or another is playing, which raises failedToShow instead. A
    /// rewarded one calls `onEarned` when it has played to its end, never before.
    void Show(const AdPtr& ad, AdRewardCallback onEarned = {});
    void Hide(const AdPtr& banner);
    /// The ad is spent: never shown again; a pending load of it never answers. An ad already
    /// on screen plays on to its close, reward and events included, as an SDK's does once
    /// handed over.
    void Release(const AdPtr& ad);

    /// Whether the machine could reach an ad server.
    virtual bool Reachable() const { return true; }

    /// Delivers the answers that are due and plays the full-screen ad on; `now` is the
    /// unscaled clock. The engine calls it at the top of each frame.
    void Update(double now);

    /// The full-screen ad on screen, if any.
    const std::optional<AdPlaying>& playing() const { return playing_; }
    /// The viewer closes the ad on screen (closed event; no reward unless it finished).
    void ClosePlaying();
    /// The viewer taps the ad on screen.
    void ClickPlaying();
    /// The banners on screen, oldest first.
    std::vector<AdPtr> VisibleBanners() const;

    /// The latest request a load was made with, and how many loads were asked for by format.
    const AdRequest& lastRequest() const { return lastRequest_; }
    int loadsAsked(AdFormat f) const { return loadsAsked_[static_cast<int>(f)]; }
    int shownCount(AdFormat f) const { return shown_[static_cast<int>(f)]; }
    int rewardsEarned() const { return rewardsEarned_; }
    double now() const { return now_; }

protected:
    struct Pending {
        uint64_t order = 0;
        AdPtr ad;
        AdRequest request;
        AdLoadCallback done;
        std::optional<double> due;  ///< unset: not answered yet
        bool fill = false;
        std::optional<AdError> error;
    };
    /// A new load: decide now, or leave `due` unset and answer it later with Answer.
    virtual void Decide(Pending& load) = 0;
    /// Answers the `index`th unanswered load (oldest first): an ad, an error or neither. It
    /// reaches its caller at the next Update. False when there is no such load.
    bool Answer(std::size_t index, bool fill, std::optional<AdError> error);
    std::size_t Unanswered() const;
    const Pending* UnansweredAt(std::size_t index) const;

    virtual double PlayLength(AdFormat format) const = 0;
    virtual AdReward RewardFor(const Ad& ad) const = 0;
    virtual AdValue PaidValue(const Ad& ad) const = 0;

private:
    void StartLoad(AdPtr ad, const AdRequest& request, AdLoadCallback done);
    void Finish(AdPlaying& p);

    uint64_t nextId_ = 1;
    uint64_t nextOrder_ = 1;
    double now_ = 0;
    std::vector<Pending> pending_;
    std::optional<AdPlaying> playing_;
    AdRewardCallback onEarned_;
    std::vector<std::weak_ptr<Ad>> banners_;
    AdRequest lastRequest_;
    int loadsAsked_[kAdFormatCount]{};
    int shown_[kAdFormatCount]{};
    int rewardsEarned_ = 0;
};

/// How a run's ads behave: as the settings say, every load filled, none filled, or no network.
enum class AdMode { Settings, Fill, NoFill, Offline };
/// "fill", "nofill", "offline"; nothing for anything else.
std::optional<AdMode> ParseAdMode(std::string_view text);

/// Holds the engine's ad network and steps it each frame. The network is made from the
/// settings on first use, unless a test or the command line put one in first.
class AdNetworkHost final : public EngineSystem {
public:
    explicit AdNetworkHost(Engine& engine);
    ~AdNetworkHost() override;
    /// The current engine's network.
    static AdNetwork& Network();

    AdNetwork& network();
    void Install(std::unique_ptr<AdNetwork> network);
    /// Remakes the local network in `mode`.
    void SetMode(AdMode mode);
    AdMode mode() const { return mode_; }

    void BeginFrame() override;

private:
    Engine& engine_;
    AdMode mode_ = AdMode::Settings;
    std::unique_ptr<AdNetwork> network_;
};

}  // namespace torvan
