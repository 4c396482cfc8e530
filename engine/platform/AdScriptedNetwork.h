#pragma once
#include <string>

#include "engine/platform/AdNetwork.h"

namespace torvan {

/// A network for tests: every load waits until the test answers it, oldest first, and reaches
/// its caller at the next frame as a real answer would. Full-screen ads play for `playSeconds`
/// on the engine's unscaled clock.
class AdScriptedNetwork final : public AdNetwork {
public:
    /// Answers the oldest unanswered load with an ad; false when none waits.
    bool Fill() { return Answer(0, true, std::nullopt); }
    /// Answers it with an error.
    bool Fail(std::string message) { return Answer(0, false, AdError{std::move(message)}); }
    /// Answers it with neither an ad nor an error.
    bool Empty() { return Answer(0, false, std::nullopt); }
    /// Loads waiting for an answer, and the unit id of the `index`th.
    std::size_t waiting() const { return Unanswered(); }
    std::string waitingUnit(std::size_t index) const;
    AdFormat waitingFormat(std::size_t index) const;

    void SetReachable(bool reachable) { reachable_ = reachable; }
    bool Reachable() const override { return reachable_; }

    double playSeconds = 10;
    AdReward reward{"coins", 5};
    AdValue value{"EUR", 1234567890123LL};

protected:
    void Decide(Pending&) override {}
    double PlayLength(AdFormat) const override { return playSeconds; }
    AdReward RewardFor(const Ad&) const override { return reward; }
    AdValue PaidValue(const Ad&) const override { return value; }

private:
    bool reachable_ = true;
};

}  // namespace torvan
