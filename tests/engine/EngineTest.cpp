// The engine as a whole: which engine the static facades reach, and the guards that turn a
// caller's mistake into a message instead of undefined behaviour.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Result.h"

using namespace torvan;

namespace {

TEST(EngineCurrentTest, FollowsTheNewestLiveEngineWhateverOrderTheyGoIn) {
    struct Case {
        const char* label;
        int count;
        std::vector<int> destroyOrder;
    };
    const Case cases[] = {
        {"oldest first", 2, {0, 1}},
        {"newest first", 2, {1, 0}},
        {"middle first", 3, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(Engine::Current(), nullptr);
        std::vector<std::unique_ptr<Engine>> engines;
        for (int i = 0; i < c.count; ++i) {
            engines.push_back(std::make_unique<Engine>());
            EXPECT_EQ(Engine::Current(), engines.back().get());
        }
        for (int gone : c.destroyOrder) {
            engines[static_cast<std::size_t>(gone)].reset();
            Engine* newest = nullptr;
            for (auto& e : engines)
                if (e) newest = e.get();
            EXPECT_EQ(Engine::Current(), newest) << "after engine " << gone << " went";
        }
    }
}

TEST(EngineCurrentTest, AnOlderEngineRunsItsOwnCallbacks) {
    struct Probe : Component {
        Engine* seenInUpdate = nullptr;
        void Update() override { seenInUpdate = Engine::Current(); }
    };
    auto older = std::make_unique<Engine>();
    Probe* probe = GameObject::Create("Probe")->AddComponent<Probe>();
    Engine newer;
    older->Frame();
    EXPECT_EQ(probe->seenInUpdate, older.get());
    EXPECT_EQ(Engine::Current(), &newer) << "and hands the facades back afterwards";
    struct Tell : Component {
        Engine** out = nullptr;
        void OnDestroy() override { *out = Engine::Current(); }
    };
    Engine* seen = nullptr;
    probe->gameObject()->AddComponent<Tell>()->out = &seen;
    Engine* const olderAddress = older.get();
    older.reset();
    EXPECT_EQ(seen, olderAddress) << "its teardown too";
    EXPECT_EQ(Engine::Current(), &newer);
}

TEST(ResultTest, ReadingTheValueOfAFailureStopsWithItsMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto failed = Result<int>::Fail("no such file: GameData.json");
    EXPECT_DEATH(
        {
            Log::SetQuiet(false);
            (void)failed.value();
        },
        "failed with: no such file: GameData.json");
    const auto ok = Result<std::string>::Ok("fine");
    EXPECT_EQ(ok.value(), "fine");
}

// Each one's Start makes the next, for ever: a bug in a game script the engine must survive.
struct Breeder : Component {
    static inline int started = 0;
    void Start() override {
        ++started;
        GameObject::Create("Breeder")->AddComponent<Breeder>();
    }
};

TEST(StartRoundsTest, ARunawayChainOfStartsIsCutWithAMessageAndCarriesOnNextFrame) {
    Engine engine;
    Breeder::started = 0;
    GameObject::Create("Breeder")->AddComponent<Breeder>();
    LogCapture log;
    engine.Frame();
    EXPECT_EQ(Breeder::started, 64);
    EXPECT_EQ(log.Count("Starts kept enabling more components for 64 rounds in one frame; the rest start "
                        "next frame (the first on 'Breeder')"),
              1);
    engine.Frame();
    EXPECT_EQ(Breeder::started, 128) << "the frame goes on; the chain resumes where it was cut";
    EXPECT_EQ(log.Count("Starts kept enabling"), 2);
}

// A system that, going away, asks its engine for another one: a voice leaving the mixer, a
// reader leaving the input. The one it asks for may already be gone; a remembered lookup must
// not hand it a destroyed one, and whatever is made for it must go too.
struct CountedSystem : EngineSystem {
    explicit CountedSystem(Engine&) { ++alive; }
    ~CountedSystem() override { --alive; }
    static inline int alive = 0;
};
struct LateSystem final : CountedSystem {
    using CountedSystem::CountedSystem;
};
struct AskingSystem final : EngineSystem {
    explicit AskingSystem(Engine& e) : engine(e) {}
    ~AskingSystem() override {
        engine.System<LateSystem>();
        aliveWhenAsked = CountedSystem::alive;
    }
    Engine& engine;
    static inline int aliveWhenAsked = -1;
};

TEST(EngineSystemTest, EachEngineHasItsOwnAndAskingAgainFindsTheSameOne) {
    Log::SetQuiet(true);
    auto a = std::make_unique<Engine>();
    auto b = std::make_unique<Engine>();
    a->System<AskingSystem>();  // made first, so it goes last, after LateSystem
    LateSystem& inA = a->System<LateSystem>();
    LateSystem& inB = b->System<LateSystem>();
    EXPECT_NE(&inA, &inB);
    EXPECT_EQ(&a->System<LateSystem>(), &inA);
    EXPECT_EQ(&b->System<LateSystem>(), &inB);
    // Asked for by its base, the one already made answers.
    EXPECT_EQ(&a->System<CountedSystem>(), &inA);
    EXPECT_EQ(CountedSystem::alive, 2);
    b.reset();
    EXPECT_EQ(&a->System<LateSystem>(), &inA);
    EXPECT_EQ(CountedSystem::alive, 1);

    a.reset();
    EXPECT_EQ(AskingSystem::aliveWhenAsked, 1) << "the system asked for while going was a live one";
    EXPECT_EQ(CountedSystem::alive, 0) << "and it went with the engine";
}

}  // namespace
