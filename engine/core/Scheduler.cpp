/*
 * Drives coroutines through the phases of a frame. Start and Resume hand a task to Advance, which
 * runs its innermost routine until it parks on a wait, ends or fails; Park copies the wait out of
 * the promise, and Ready tests it in later phases. Stopping only marks a task dead. Sweep frees
 * dead tasks once no routine is running, which running_ counts.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace torvan {

// One started routine with the nested routines it is awaiting. The wait fields describe the
// innermost one and are rewritten at each Park. The owner pointer is only compared; whether the
// owner still exists is asked through ownerHandle.
struct Scheduler::Task {
    uint64_t id = 0;
    const Component* owner = nullptr;
    ObjectHandle ownerHandle;
    std::vector<Routine::Handle> stack;  // innermost nested routine last
    WaitKind kind = WaitKind::None;
    double deadline = 0;
    int64_t parkedFrame = 0;
    int64_t parkedFixedStep = 0;
    bool parkedInFixedStep = false;
    const std::function<bool()>* predicate = nullptr;
    uint64_t waitRoutine = 0;
    bool dead = false;
};

Scheduler::Scheduler(const TimeState& time) : time_(time) {}

Scheduler::~Scheduler() {
    for (auto& t : tasks_) t->dead = true;
    running_ = 0;
    Sweep();
}

// An empty routine yields the null handle, id 0. The id is copied out before Advance because Sweep
// may free the task. The reference survives growth of tasks_, as the vector holds pointers and the
// task itself does not move.
Coroutine Scheduler::Start(Component* owner, Routine routine) {
    if (!routine) return {};
    auto task = std::make_unique<Task>();
    task->id = nextId_++;
    task->owner = owner;
    task->ownerHandle = owner ? owner->Handle() : ObjectHandle{};
    task->stack.push_back(routine.Release());
    const uint64_t id = task->id;
    Task& ref = *task;
    tasks_.push_back(std::move(task));
    Advance(ref);
    Sweep();  // may free the task if it ended before its first wait
    return Coroutine{id};
}

// Loops so that nesting costs no frames: awaiting a child pushes it and runs it at once, and when
// it ends its parent resumes in the same call. Only a real wait leaves the loop with the task
// alive.
void Scheduler::Advance(Task& task) {
    ++running_;
    while (!task.dead && !task.stack.empty()) {
        // Checked before each resume, because a previous step may have destroyed the owner whose
        // members the routine uses.
        if (task.owner && !Object::Resolve(task.ownerHandle)) {
            task.dead = true;
            break;
        }
        Routine::Handle h = task.stack.back();
        h.promise().waitKind = WaitKind::None;
        h.resume();
        // The routine may have stopped itself while it ran. Its frame still exists here because
        // Sweep does nothing while running_ is above zero.
        if (task.dead) break;
        auto& p = h.promise();
        if (p.error) {
            try {
                std::rethrow_exception(p.error);
            } catch (const std::exception& e) {
                Log::Error(std::string("A routine stopped on an error: ") + e.what());
            } catch (...) {
                Log::Error("A routine stopped on an unknown error");
            }
            // An error in a nested routine ends the whole task; the awaiting parent is not resumed
            // and cannot catch it.
            task.dead = true;
            break;
        }
        if (h.done()) {
            h.destroy();
            task.stack.pop_back();
            continue;  // the awaiting parent carries on at once
        }
        if (p.waitKind == WaitKind::Child) {
            task.stack.push_back(std::exchange(p.child, {}));
            continue;
        }
        Park(task);
        break;
    }
    if (task.stack.empty()) task.dead = true;
    if (task.dead) needsSweep_ = true;
    --running_;
}

// Turns a duration into a point on the matching clock: 0.5 seconds parked at time 10 gives a
// deadline of 10.5. The predicate stays a pointer into the suspended frame, so it must not be used
// once that frame is destroyed.
void Scheduler::Park(Task& task) {
    auto& p = task.stack.back().promise();
    task.kind = p.waitKind;
    task.parkedFrame = time_.frameCount;
    task.parkedFixedStep = time_.fixedStepCount;
    task.parkedInFixedStep = time_.inFixedTimeStep;
    task.predicate = p.predicate;
    task.waitRoutine = p.waitRoutine;
    switch (p.waitKind) {
        case WaitKind::Seconds: task.deadline = time_.time + p.waitSeconds; break;
        case WaitKind::Realtime: task.deadline = time_.realtimeSinceStartup + p.waitSeconds; break;
        default: task.deadline = 0; break;
    }
}

bool Scheduler::Ready(const Task& t) const {
    // Nothing parked in a frame resumes in that same frame's Update phase: a zero wait still
    // waits one frame, like a routine yielding "next frame".
    // Waits are given in float seconds; a float's rounding must not cost a whole frame.
    constexpr double kSlack = 1e-6;
    const bool laterFrame = time_.frameCount > t.parkedFrame;
    switch (t.kind) {
        case WaitKind::NextFrame: return laterFrame;
        // A wait of 0.1f is really about 0.1000000015, so a clock at exactly 0.1 would miss the
        // deadline without the slack.
        case WaitKind::Seconds: return laterFrame && time_.time + kSlack >= t.deadline;
        case WaitKind::Realtime: return laterFrame && time_.realtimeSinceStartup + kSlack >= t.deadline;
        case WaitKind::Until: return laterFrame && (*t.predicate)();
        case WaitKind::While: return laterFrame && !(*t.predicate)();
        // No later frame is needed here. If the awaited routine ends earlier in the same pass, a
        // waiter with a higher id resumes in that pass too. An id that is unknown or already swept
        // counts as ended.
        case WaitKind::Routine: {
            const Task* other = Find(t.waitRoutine);
            return other == nullptr || other->dead;
        }
        // Parked inside a step at count 7, a routine may resume when that step closes with the
        // count still 7. Parked outside a step at 7, it needs count 8.
        case WaitKind::FixedUpdate:
            return time_.fixedStepCount > t.parkedFixedStep ||
                   (t.parkedInFixedStep && time_.fixedStepCount == t.parkedFixedStep);
        case WaitKind::EndOfFrame: return true;
        default: return false;
    }
}

void Scheduler::Resume(WaitKind phase) {
    // Routines started or re-parked while this phase runs wait for the next one.
    const std::size_t count = tasks_.size();
    // Walks by index because a resumed routine may start others and make tasks_ grow. Each task is
    // visited at most once, so one that parks again is not resumed twice.
    for (std::size_t i = 0; i < count; ++i) {
        Task& t = *tasks_[i];
        if (t.dead) continue;
        // The phase after Update also serves the timed, predicate and routine waits; the other two
        // phases take only their own kind.
        const bool inPhase = phase == WaitKind::NextFrame
                                 ? (t.kind != WaitKind::EndOfFrame && t.kind != WaitKind::FixedUpdate)
                                 : t.kind == phase;
        if (inPhase && Ready(t)) Advance(t);
    }
    Sweep();
}

void Scheduler::AfterFixedStep() { Resume(WaitKind::FixedUpdate); }
void Scheduler::AfterUpdate() { Resume(WaitKind::NextFrame); }
void Scheduler::EndOfFrame() { Resume(WaitKind::EndOfFrame); }

void Scheduler::Stop(Coroutine handle) {
    if (Task* t = Find(handle.id)) {
        t->dead = true;
        needsSweep_ = true;
    }
    Sweep();
}

// Matches by pointer, so a null owner stops the routines that were started without one.
void Scheduler::StopAll(const Component* owner) {
    for (auto& t : tasks_) {
        if (t->owner == owner && !t->dead) {
            t->dead = true;
            needsSweep_ = true;
        }
    }
    Sweep();
}

bool Scheduler::IsRunning(Coroutine handle) const {
    const Task* t = Find(handle.id);
    return t && !t->dead;
}

std::size_t Scheduler::LiveCount() const {
    return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->dead; }));
}

// The binary search relies on Sweep keeping the order of the tasks that remain.
Scheduler::Task* Scheduler::Find(uint64_t id) const {
    if (id == 0) return nullptr;
    // Ids grow with every start, so the table stays sorted by id.
    auto it = std::lower_bound(tasks_.begin(), tasks_.end(), id, [](const auto& t, uint64_t v) { return t->id < v; });
    return it != tasks_.end() && (*it)->id == id ? it->get() : nullptr;
}

void Scheduler::Sweep() {
    // A frame is never destroyed while any routine is on the stack: the one being stopped may be
    // the one running.
    if (running_ > 0 || !needsSweep_) return;
    needsSweep_ = false;
    auto alive = std::stable_partition(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->dead; });
    std::vector<std::unique_ptr<Task>> doomed;
    doomed.reserve(static_cast<std::size_t>(tasks_.end() - alive));
    for (auto it = alive; it != tasks_.end(); ++it) doomed.push_back(std::move(*it));
    tasks_.erase(alive, tasks_.end());
    // The doomed tasks have already left tasks_, so a destructor in a frame that calls back into
    // the scheduler finds a consistent table. Inner frames go first, since they may refer to
    // locals of the outer ones.
    for (auto& t : doomed) {
        while (!t->stack.empty()) {
            t->stack.back().destroy();
            t->stack.pop_back();
        }
    }
}

}  // namespace torvan
