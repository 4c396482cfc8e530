// The main-loop executor: what is queued in one frame runs at the top of the next, once, in
// order, on the main loop, whoever queued it and whenever.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainLoopExecutor.h"
#include "engine/core/Time.h"

using namespace torvan;

namespace {

// What ran, in which frame, as one line each: "update 3", "action a 4".
struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& what) { lines.push_back(what + " " + std::to_string(Time::frameCount())); }
};

TEST(MainLoopExecutorTest, WhatIsQueuedInAFrameRunsOnceAtTheTopOfTheNextInOrder) {
    struct Poster : Component {
        Journal* journal = nullptr;
        void Update() override {
            journal->Add("update");
            if (Time::frameCount() != 2) return;
            MainLoopExecutor::Enqueue([j = journal] {
                j->Add("action a");
                // Queued while the queue runs: the frame after.
                MainLoopExecutor::Enqueue([j] { j->Add("action c"); });
            });
            MainLoopExecutor::Enqueue([j = journal] { j->Add("action b"); });
        }
    };
    Engine engine;
    Journal journal;
    GameObject::Create("Poster")->AddComponent<Poster>()->journal = &journal;
    engine.RunFrames(4);
    const std::vector<std::string> expected = {"update 1",   "update 2", "action a 3", "action b 3",
                                               "update 3",   "action c 4", "update 4"};
    EXPECT_EQ(journal.lines, expected);
    EXPECT_EQ(MainLoopExecutor::Get().pending(), 0u);
}

TEST(MainLoopExecutorTest, ASystemWhoseTurnComesFirstInAFrameStillWaitsForTheNextOne) {
    // Made before the executor, so its BeginFrame runs ahead of the executor's in every frame.
    struct EarlySystem : EngineSystem {
        explicit EarlySystem(Engine&) {}
        Journal* journal = nullptr;
        void BeginFrame() override {
            if (Time::frameCount() % 2 == 1) MainLoopExecutor::Enqueue([j = journal] { j->Add("early"); });
        }
    };
    Engine engine;
    Journal journal;
    engine.System<EarlySystem>().journal = &journal;
    engine.Frame();
    EXPECT_TRUE(journal.lines.empty()) << "ran in the frame it was queued in";
    // Once the executor has had turns of its own too.
    engine.RunFrames(4);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"early 2", "early 4"}));
}

TEST(MainLoopExecutorTest, WhatAnotherThreadQueuesRunsOnTheMainLoop) {
    Engine engine;
    engine.Frame();
    MainLoopExecutor& executor = MainLoopExecutor::Get();
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) executor.Post([&] { ranOn.push_back(std::this_thread::get_id()); });
    });
    worker.join();
    EXPECT_TRUE(ranOn.empty());
    EXPECT_EQ(executor.pending(), 100u);
    engine.Frame();
    ASSERT_EQ(ranOn.size(), 100u);
    for (const auto& id : ranOn) EXPECT_EQ(id, main);
}

}  // namespace
