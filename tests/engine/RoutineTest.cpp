/*
 * Pins down where in a frame a waiting routine resumes and what ends it early. The routines of a
 * small component write a text into one list as they pass each point, often with the frame number,
 * and the tests run frames and compare the list, so that order and timing are checked at once.
 * When asked to, LateUpdate writes into the same list, which shows on which side of it a routine
 * ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace torvan;

namespace {

class Runner : public Component {
public:
    std::vector<std::string> marks;

    Routine Seconds(float s) {
        // Written before the first wait, so it shows that starting a routine runs its body up to
        // there without a frame.
        marks.push_back("begin");
        co_await WaitForSeconds{s};
        marks.push_back("scaled@" + std::to_string(Time::frameCount()));
    }
    Routine Realtime(float s) {
        co_await WaitForSecondsRealtime{s};
        marks.push_back("real@" + std::to_string(Time::frameCount()));
    }
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame{};
            marks.push_back("frame@" + std::to_string(Time::frameCount()));
        }
    }
    Routine Reused(int n) {
        // Awaiting must leave the object unchanged, or later laps would wait for less than the
        // full time.
        const WaitForSeconds wait{0.1f};  // made once, awaited every lap
        for (int i = 0; i < n; ++i) {
            co_await wait;
            marks.push_back("lap@" + std::to_string(Time::frameCount()));
        }
    }
    Routine Inner() {
        marks.push_back("inner-begin");
        co_await NextFrame{};
        marks.push_back("inner-end");
    }
    Routine Outer() {
        marks.push_back("outer-begin");
        // The inner body starts inside this same call, and the outer one goes on in the very frame
        // in which the inner ends.
        co_await Inner();
        marks.push_back("outer-end");
    }
    Routine Until(const bool* flag) {
        // The predicate copies the pointer, not the value, so it sees later changes; the flag must
        // outlive the wait.
        co_await WaitUntil{[flag] { return *flag; }};
        marks.push_back("until@" + std::to_string(Time::frameCount()));
    }
    Routine FixedThenEnd() {
        co_await WaitForFixedUpdate{};
        marks.push_back(std::string("fixed:") + (Time::inFixedTimeStep() ? "in-step" : "outside"));
        co_await WaitForEndOfFrame{};
        marks.push_back("end-of-frame");
    }
    Routine StopsItself() {
        co_await NextFrame{};  // the handle is known only once StartCoroutine has returned
        marks.push_back("before");
        // Stopping does not cut the body off at this line: it runs on to the next co_await and is
        // not resumed from there.
        StopCoroutine(self);
        co_await NextFrame{};
        marks.push_back("after");  // never reached
    }
    // Filled in by the test from what StartCoroutine returns.
    Coroutine self;
    bool recordLate = false;
    void LateUpdate() override {
        if (recordLate) marks.push_back("late");
    }
};

class RoutineTest : public ::testing::Test {
protected:
    Engine engine;  // 0.02 s frames
    // Declared after engine, since members are initialised in order and creating an object needs a
    // living engine.
    Runner* runner = GameObject::Create("Runner")->AddComponent<Runner>();
};

TEST_F(RoutineTest, StartRunsToTheFirstWaitAtOnce) {
    runner->StartCoroutine(runner->Seconds(0.1f));
    EXPECT_EQ(runner->marks, std::vector<std::string>{"begin"});
}

TEST_F(RoutineTest, ScaledWaitFreezesAtTimeScaleZeroWhileRealtimeWaitRuns) {
    engine.time().timeScale = 0;
    runner->StartCoroutine(runner->Seconds(0.1f));
    runner->StartCoroutine(runner->Realtime(0.1f));
    // One second is 50 frames. The realtime wait of 0.1 s ends on frame 5, while the scaled one
    // has gained nothing when time starts again; its 0.1 s then takes frames 51 to 55.
    engine.Simulate(1.0);
    EXPECT_EQ(runner->marks, (std::vector<std::string>{"begin", "real@5"}));
    engine.time().timeScale = 1;
    engine.Simulate(0.1);
    EXPECT_EQ(runner->marks.back(), "scaled@55");
}

TEST_F(RoutineTest, WaitsResumeAfterUpdateAndBeforeLateUpdate) {
    runner->recordLate = true;
    runner->StartCoroutine(runner->Frames(2));
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(runner->marks, (std::vector<std::string>{"frame@1", "late", "frame@2", "late"}));
}

TEST_F(RoutineTest, WaitObjectsCanBeReused) {
    runner->StartCoroutine(runner->Reused(3));
    engine.Simulate(0.3);
    // At 0.02 s a frame each lap of 0.1 s takes five frames, so the laps end on frames 5, 10 and
    // 15.
    EXPECT_EQ(runner->marks, (std::vector<std::string>{"lap@5", "lap@10", "lap@15"}));
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
    runner->recordLate = true;
    runner->StartCoroutine(runner->Outer());
    EXPECT_EQ(runner->marks, (std::vector<std::string>{"outer-begin", "inner-begin"}));
    engine.Frame();
    // Both endings come before the one "late", so returning from a nested routine costs no extra
    // frame.
    EXPECT_EQ(runner->marks, (std::vector<std::string>{"outer-begin", "inner-begin", "inner-end", "outer-end", "late"}));
}

TEST_F(RoutineTest, PredicateWaitResumesOnTheFrameItHolds) {
    bool ready = false;
    runner->StartCoroutine(runner->Until(&ready));
    // Three frames find the flag false; the fourth is the first to see it true, hence "until@4".
    engine.RunFrames(3);
    ready = true;
    engine.Frame();
    EXPECT_EQ(runner->marks.back(), "until@4");
}

TEST_F(RoutineTest, FixedStepAndEndOfFrameWaits) {
    runner->recordLate = true;
    runner->StartCoroutine(runner->FixedThenEnd());
    engine.Frame();
    // A single frame holds all three: the fixed step, then LateUpdate, then the end of the frame.
    EXPECT_EQ(runner->marks, (std::vector<std::string>{"fixed:in-step", "late", "end-of-frame"}));
}

TEST_F(RoutineTest, StopByHandle) {
    runner->recordLate = true;
    Coroutine h = runner->StartCoroutine(runner->Frames(10));
    engine.RunFrames(2);
    EXPECT_TRUE(engine.scheduler().IsRunning(h));
    runner->StopCoroutine(h);
    EXPECT_FALSE(engine.scheduler().IsRunning(h));
    // Cleared so that anything the stopped routine still wrote would stand out among the three
    // "late" marks.
    runner->marks.clear();
    engine.RunFrames(3);
    EXPECT_EQ(runner->marks, (std::vector<std::string>{"late", "late", "late"}));
    runner->StopCoroutine(h);  // stopping an ended routine is harmless
}

TEST_F(RoutineTest, RoutineCanStopItself) {
    runner->recordLate = true;
    runner->self = runner->StartCoroutine(runner->StopsItself());
    engine.RunFrames(2);
    // Frame 1 resumes the routine, which writes "before" and stops itself; frame 2 brings only
    // LateUpdate.
    EXPECT_EQ(runner->marks, (std::vector<std::string>{"before", "late", "late"}));
    EXPECT_EQ(engine.scheduler().LiveCount(), 0u);
}

TEST_F(RoutineTest, DeactivationStopsRoutinesAndReactivationDoesNotRestartThem) {
    runner->recordLate = true;
    runner->StartCoroutine(runner->Frames(10));
    engine.Frame();
    runner->gameObject()->SetActive(false);
    // The count is zero right after the call, with no frame run, so deactivation ends routines at
    // once.
    EXPECT_EQ(engine.scheduler().LiveCount(), 0u);
    runner->gameObject()->SetActive(true);
    runner->marks.clear();
    engine.RunFrames(2);
    EXPECT_EQ(runner->marks, (std::vector<std::string>{"late", "late"}));
}

TEST_F(RoutineTest, DisablingOnlyTheComponentKeepsItsRoutines) {
    runner->StartCoroutine(runner->Frames(2));
    // Unlike deactivating the object, this leaves the routine in the scheduler, and it resumes on
    // both frames.
    runner->SetEnabled(false);
    engine.RunFrames(2);
    EXPECT_EQ(runner->marks, (std::vector<std::string>{"frame@1", "frame@2"}));
}

TEST_F(RoutineTest, DestroyingTheObjectStopsItsRoutines) {
    runner->StartCoroutine(runner->Frames(10));
    Destroy(runner->gameObject());
    // After this frame the component is gone and runner must not be used again.
    engine.Frame();
    EXPECT_EQ(engine.scheduler().LiveCount(), 0u);
    engine.RunFrames(2);  // a resumed routine would touch the freed component
}

TEST_F(RoutineTest, InactiveObjectCannotStartRoutines) {
    runner->gameObject()->SetActive(false);
    Coroutine h = runner->StartCoroutine(runner->Frames(1));
    // An empty handle is how the caller learns that nothing was started.
    EXPECT_FALSE(h);
    EXPECT_EQ(engine.scheduler().LiveCount(), 0u);
}

}  // namespace
