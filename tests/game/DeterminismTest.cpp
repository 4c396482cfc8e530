#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/scenes/Autopilot.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/TripState.h"

using namespace torvan;

namespace {

// Nothing in today's trip draws at random; this marker beside the road does, the way the
// wildlife's patrol routes will: every few seconds it moves to a spot drawn from the engine's
// random source.
class RandomMarker : public Component {
public:
    void FixedUpdate() override {
        if (Time::fixedTime() < next_) return;
        next_ = Time::fixedTime() + 3;
        const Vector3 spot(Random::Range(-8.0f, 8.0f), 0, Random::Range(-35.0f, 35.0f));
        transform()->SetPosition(Vector3(12, 0, 200) + spot);
    }

private:
    float next_ = 0;
};

struct TripRun {
    std::vector<uint64_t> hashes;  // the trip's state, second by second
    double botOdometer = 0;
};

// The trip the app plays with `--autopilot --seed`, the car burning its fluids so the bot gets
// out, fetches cans and pays at the pump.
TripRun PlayTrip(uint64_t seed, int seconds, bool randomMarker) {
    Engine engine(Engine::Options{.seed = seed});
    AddGameScenes(engine, GameOptions{.autopilot = true});
    engine.LoadScene(2);
    engine.Frame();
    if (randomMarker) GameObject::Create("RandomMarker")->AddComponent<RandomMarker>();
    TripRun run;
    for (int s = 0; s < seconds; ++s) {
        engine.Simulate(1.0);
        run.hashes.push_back(TripStateHash(engine));
    }
    if (const Autopilot* bot = engine.FindObjectOfType<Autopilot>()) run.botOdometer = bot->odometer;
    return run;
}

// The first second at which two runs differ, or -1.
int FirstDifference(const TripRun& a, const TripRun& b) {
    for (size_t i = 0; i < a.hashes.size() && i < b.hashes.size(); ++i)
        if (a.hashes[i] != b.hashes[i]) return static_cast<int>(i) + 1;
    return a.hashes.size() == b.hashes.size() ? -1 : 0;
}

TEST(DeterminismTest, TheSameSeedPlaysTheSameTripAndAnotherSeedAnotherOnceSomethingIsDrawn) {
    // Long enough for the bot to stop for every fluid and fill up at a pump.
    constexpr int kSeconds = 420;
    const TripRun first = PlayTrip(7, kSeconds, true);
    ASSERT_GT(first.botOdometer, 5000) << "the bot drove the trip";
    const TripRun again = PlayTrip(7, kSeconds, true);
    EXPECT_EQ(FirstDifference(first, again), -1) << "the same seed and inputs gave another trip from that second";

    const TripRun otherSeed = PlayTrip(8, 10, true);
    EXPECT_NE(otherSeed.hashes.back(), first.hashes[9]) << "another seed moved the marker elsewhere";
}

}  // namespace
