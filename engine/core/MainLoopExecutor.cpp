#include "engine/core/MainLoopExecutor.h"

#include <cassert>
#include <cstdint>

namespace torvan {

MainLoopExecutor::MainLoopExecutor(Engine& engine) : engine_(engine), mainThread_(std::this_thread::get_id()) {}

MainLoopExecutor& MainLoopExecutor::Get() {
    Engine* e = Engine::Current();
    assert(e && "the main-loop executor needs an engine");
    return e->System<MainLoopExecutor>();
}

void MainLoopExecutor::Post(Action action) {
    if (!action) return;
    // The engine's frame count is the main loop's to read; another thread's action has no
    // frame of its own to wait out.
    const int64_t frame = std::this_thread::get_id() == mainThread_ ? engine_.time().frameCount : INT64_MIN;
    std::lock_guard lock(mutex_);
    queue_.push_back(Queued{frame, std::move(action)});
}

std::size_t MainLoopExecutor::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void MainLoopExecutor::BeginFrame() {
    const int64_t frame = engine_.time().frameCount;
    std::vector<Action> due;
    {
        std::lock_guard lock(mutex_);
        // Whatever was queued in this frame (by a system whose turn came first) waits for the
        // next one; the rest runs now, oldest first.
        std::vector<Queued> later;
        for (Queued& q : queue_) {
            if (q.frame < frame) due.push_back(std::move(q.action));
            else later.push_back(std::move(q));
        }
        queue_.swap(later);
    }
    // Run outside the lock: an action may queue another, which then waits a frame.
    for (Action& a : due) a();
}

}  // namespace torvan
