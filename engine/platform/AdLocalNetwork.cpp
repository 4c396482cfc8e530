/*
 * Settles each load as soon as it is asked for, from per-format settings, a mode that can force
 * the outcome, and a seeded random source. Settings start from built-in values and take over what
 * the file holds in usable form, so a bad file costs warnings rather than a failure. Decide only
 * writes the due time, outcome and error into the load; the base class delivers them from a later
 * Update.
 */
#include "engine/platform/AdLocalNetwork.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace torvan {

AdSettings DefaultAdSettings() {
    AdSettings s;
    for (int i = 0; i < kAdFormatCount; ++i) {
        AdFormatSettings& f = s.formats[static_cast<std::size_t>(i)];
        // Gives ids such as "local-test/banner".
        f.testUnit = std::string("local-test/") + AdFormatKey(static_cast<AdFormat>(i));
    }
    s.of(AdFormat::Rewarded).playSeconds = 15;
    s.of(AdFormat::RewardedInterstitial).playSeconds = 10;
    return s;
}

AdSettings LoadAdSettings() {
    AdSettings s = DefaultAdSettings();
    constexpr const char* kFile = "config/ads.json";
    auto loaded = Resources::LoadJson("config/ads");
    if (!loaded) {
        Log::Warning("config/ads not read (" + loaded.error() + "); every ad fills after a second");
        return s;
    }
    const nlohmann::json& j = loaded.value();
    if (!j.is_object()) return s;
    // A missing key is silent and keeps the value already in `out`; one of the wrong type keeps it
    // too, but warns.
    auto text = [&](const nlohmann::json& o, const char* key, std::string& out) {
        if (auto it = o.find(key); it != o.end()) {
            if (it->is_string()) out = it->get<std::string>();
            else Log::Warning(std::string(kFile) + ": \"" + key + "\" is not a text; using \"" + out + "\"");
        }
    };
    std::string problem;
    // `out` is generic because the fields read through here include both doubles and the integer
    // paidMicros.
    auto number = [&](const nlohmann::json& o, const char* key, double lo, double hi, auto& out) {
        if (!Resources::ReadNumber(o, kFile, key, lo, hi, out, problem)) Log::Warning(problem + "; using the default");
    };
    text(j, "keyword", s.keyword);
    text(j, "currency", s.currency);
    if (auto r = j.find("reward"); r != j.end() && r->is_object()) {
        text(*r, "type", s.reward.type);
        number(*r, "amount", 0, 1e9, s.reward.amount);
    }
    if (auto formats = j.find("formats"); formats != j.end() && formats->is_object()) {
        // Looping over the known formats means an unknown name in the file is ignored, and a
        // format left out keeps its defaults.
        for (int i = 0; i < kAdFormatCount; ++i) {
            auto it = formats->find(AdFormatKey(static_cast<AdFormat>(i)));
            if (it == formats->end() || !it->is_object()) continue;
            AdFormatSettings& f = s.formats[static_cast<std::size_t>(i)];
            number(*it, "fillRate", 0, 1, f.fillRate);
            number(*it, "latencyMin", 0, 60, f.latencyMin);
            number(*it, "latencyMax", 0, 60, f.latencyMax);
            number(*it, "playSeconds", 0, 120, f.playSeconds);
            number(*it, "paidMicros", 0, 1e12, f.paidMicros);
            text(*it, "testUnit", f.testUnit);
            // Checked once both are read, since the file may set just one: latencyMin 3 against
            // the default latencyMax 1.5 ends as 3 and 3.
            if (f.latencyMax < f.latencyMin) {
                Log::Warning(std::string(kFile) + ": \"" + AdFormatKey(static_cast<AdFormat>(i)) +
                             "\" has latencyMax under latencyMin; using latencyMin for both");
                f.latencyMax = f.latencyMin;
            }
        }
    }
    return s;
}

AdLocalNetwork::AdLocalNetwork(AdSettings settings, AdMode mode, uint64_t seed, Reachability reachability)
    : settings_(std::move(settings)), mode_(mode), random_(seed), reachability_(std::move(reachability)) {}

bool AdLocalNetwork::Reachable() const {
    // "fill" and "nofill" fix every answer for tests and demos, so they don't hang on whether
    // the machine running them happens to have a route out; "offline" is the one forced off.
    switch (mode_) {
        case AdMode::Offline: return false;
        case AdMode::Fill:
        case AdMode::NoFill: return true;
        case AdMode::Settings: break;
    }
    return reachability_.Reachable(now());
}

void AdLocalNetwork::Decide(Pending& load) {
    const AdFormatSettings& f = settings_.of(load.ad->format());
    // Both draws are made in every mode, so forcing the fill keeps the latencies a seed gives.
    const float latency = random_.Range(static_cast<float>(f.latencyMin), static_cast<float>(f.latencyMax));
    const float roll = random_.Value();
    // A set `due` is what marks the load as answered. Even a refusal, offline included, waits out
    // the latency.
    load.due = now() + latency;
    switch (mode_) {
        // With fillRate 0.5 a roll of 0.25 fills and 0.5 does not; a rate of 1 fills whatever the
        // roll.
        case AdMode::Settings: load.fill = f.fillRate >= 1 || roll < f.fillRate; break;
        case AdMode::Fill: load.fill = true; break;
        case AdMode::NoFill: load.fill = false; break;
        case AdMode::Offline: load.fill = false; break;
    }
    if (!load.fill) load.error = AdError{mode_ == AdMode::Offline ? kOfflineMessage : kNoFillMessage};
}

}  // namespace torvan
