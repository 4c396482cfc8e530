#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace torvan {

class Component;
class TimeState;

/// Runs the timed routines of one engine. Each routine belongs to the component that started it
/// and dies with it: deactivating the component's object or destroying it stops the routine.
class Scheduler {
public:
    explicit Scheduler(const TimeState& time);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Runs the routine at once up to its first wait, as a start should.
    Coroutine Start(Component* owner, Routine routine);
    void Stop(Coroutine handle);
    void StopAll(const Component* owner);
    bool IsRunning(Coroutine handle) const;
    std::size_t LiveCount() const;

    // Phases of the frame, in the order the engine calls them.
    void AfterFixedStep();
    void AfterUpdate();
    void EndOfFrame();

private:
    struct Task;
    void Advance(Task& task);
    bool Ready(const Task& task) const;
    void Park(Task& task);
    void Sweep();
    void Resume(WaitKind phase);
    Task* Find(uint64_t id) const;

    const TimeState& time_;
    std::vector<std::unique_ptr<Task>> tasks_;
    uint64_t nextId_ = 1;
    int running_ = 0;
    bool needsSweep_ = false;
};

}  // namespace torvan
