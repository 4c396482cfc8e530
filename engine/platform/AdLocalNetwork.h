#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Random.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Reachability.h"

namespace torvan {

/// How the local network treats one format.
struct AdFormatSettings {
    double fillRate = 1;      ///< the share of loads that get an ad, 0..1
    double latencyMin = 0.5;  ///< seconds before a load answers, drawn from min..max
    double latencyMax = 1.5;
    double playSeconds = 5;   ///< how long a full-screen ad plays
    int64_t paidMicros = 1000;  ///< what one impression earns, in micros of `currency`
    std::string testUnit;     ///< the unit id test mode loads instead of the configured one
};

struct AdSettings {
    std::array<AdFormatSettings, kAdFormatCount> formats;
    std::string keyword = "road-trip";  ///< the one keyword every request carries
    std::string currency = "USD";
    AdReward reward{"Reward", 1};        ///< what a rewarded unit says the viewer earned

    const AdFormatSettings& of(AdFormat f) const { return formats[static_cast<std::size_t>(f)]; }
    AdFormatSettings& of(AdFormat f) { return formats[static_cast<std::size_t>(f)]; }
};

/// Built-in values: every format fills, a second or so of latency, 15 s rewarded ads.
AdSettings DefaultAdSettings();
/// assets/config/ads.json over the built-in values; a field out of range keeps its default
/// with one warning naming it, a missing file keeps them all with one line.
AdSettings LoadAdSettings();

/// The network a desktop run uses: each load answers after a latency drawn from the format's
/// range, with an ad at the format's fill rate, from a random source of its own seeded from the
/// run's seed, so a seeded run gets the same ads at the same moments and the game's own draws
/// are untouched by how many ads it asked for.
class AdLocalNetwork final : public AdNetwork {
public:
    AdLocalNetwork(AdSettings settings, AdMode mode, uint64_t seed, Reachability reachability = Reachability());

    /// What the OS says of the machine's network in the settings' mode; "fill" and "nofill"
    /// answer reachable and "offline" unreachable whatever the OS says.
    bool Reachable() const override;
    const AdSettings& settings() const { return settings_; }
    AdMode mode() const { return mode_; }

    static constexpr const char* kNoFillMessage = "No fill.";
    static constexpr const char* kOfflineMessage = "Network error: no connection to the ad server.";

protected:
    void Decide(Pending& load) override;
    double PlayLength(AdFormat format) const override { return settings_.of(format).playSeconds; }
    AdReward RewardFor(const Ad&) const override { return settings_.reward; }
    AdValue PaidValue(const Ad& ad) const override { return {settings_.currency, settings_.of(ad.format()).paidMicros}; }

private:
    AdSettings settings_;
    AdMode mode_;
    RandomState random_;
    Reachability reachability_;
};

}  // namespace torvan
