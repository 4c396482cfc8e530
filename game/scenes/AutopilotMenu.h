#pragma once
// The autopilot before the trip: it waits out the start-up loader, chooses non-personalised ads
// on the privacy screen, answers the launch rating panel, claims the day's reward, spins the wheel when a spin is free and presses play, all by tapping
// what is on screen. The trip's own bot takes over in the trip.
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace torvan {

class MenuAutopilot : public Component {
public:
    enum class Step { Waiting, Reward, RewardDone, Doubling, Wheel, Spinning, WheelDone, Levels, Leaving };

    void Update() override;
    Step step() const { return step_; }

private:
    bool TapNamed(const char* name);
    bool PassStartUpScreens();
    void RunMenu();
    Step step_ = Step::Waiting;
    float nextAt_ = 0;
    int tries_ = 0;
    bool choseAds_ = false;
    bool triedDouble_ = false;
    std::optional<int> cashBeforeAd_;
};

/// Puts the menu bot into a scene (the start-up scene or the menu).
void AddMenuAutopilot(Scene& scene);
/// What the bot did before the trip during this run, for the run's summary: the "npa" it chose
/// on the privacy screen and the stars it gave the launch rating panel (null when not shown),
/// whether it claimed the daily reward and doubled it with an ad (null when no ad was tried) and
/// whether a no-ads notice or panel came up instead, the spin's prize (null when there was no spin) and the cash it took into the
/// trip; null when no menu bot ran.
nlohmann::json MenuAutopilotReport();

}  // namespace torvan
