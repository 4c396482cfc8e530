#pragma once
// "Run this next frame." Ad events, load answers and the window's focus changes arrive in the
// middle of a frame (or, from a worker, outside any); what they want done to scene objects is
// queued here and run at the top of the following frame, in the order it was queued, before
// any component's Start or Update of that frame.
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"

namespace torvan {

class MainLoopExecutor final : public EngineSystem {
public:
    using Action = std::function<void()>;

    explicit MainLoopExecutor(Engine& engine);
    /// The current engine's executor, made on first use.
    static MainLoopExecutor& Get();
    /// Queues on the current engine's executor.
    static void Enqueue(Action action) { Get().Post(std::move(action)); }

    /// Queues `action` for the next frame: one queued on the main loop during frame N runs at
    /// the start of N+1, never within N, even if this executor's turn in the frame is still to
    /// come. Safe from any thread; from another one it runs at the executor's next turn.
    void Post(Action action);
    /// Actions waiting to run.
    std::size_t pending() const;

    void BeginFrame() override;

private:
    struct Queued {
        int64_t frame;  ///< the frame it was queued in
        Action action;
    };
    Engine& engine_;
    const std::thread::id mainThread_;
    mutable std::mutex mutex_;
    std::vector<Queued> queue_;
};

}  // namespace torvan
