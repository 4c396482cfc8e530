#pragma once
#include <chrono>
#include <deque>

namespace torvan {

class Engine;
class KeyboardMouseInputSource;
class Window;

/// The figures of the frames of the last half second: what the frame-time overlay shows. Kept
/// apart from the drawing so the sums can be checked without a window.
class FrameStats {
public:
    /// Seconds of frames the figures cover.
    static constexpr double kWindowSeconds = 0.5;

    /// One finished frame: how long it took, the draw calls it made and the physics steps it ran.
    void Add(double seconds, int drawCalls, int physicsSteps);

    /// Frames per second over the window; 0 before the first frame.
    double fps() const;
    /// Mean and longest frame of the window, milliseconds.
    double meanFrameMs() const;
    double worstFrameMs() const;
    /// The last frame's draw calls.
    int drawCalls() const { return samples_.empty() ? 0 : samples_.back().drawCalls; }
    /// Physics steps a frame, on average over the window (a fast display runs frames with none).
    double physicsStepsPerFrame() const;

private:
    struct Sample {
        double seconds;
        int drawCalls;
        int physicsSteps;
    };
    std::deque<Sample> samples_;
    double span_ = 0;  // seconds the kept samples add up to
};

/// The frame-time overlay of a windowed run (F3): frames per second, frame time, draw calls and
/// physics steps a frame, in a small panel in the bottom-right corner, drawn over everything and
/// taking no clicks. It measures every frame, shown or not, so its figures are ready the moment
/// it is switched on. Make it once the window is open; destroy it before the window.
class FrameStatsOverlay {
public:
    FrameStatsOverlay(Engine& engine, Window& window, const KeyboardMouseInputSource& keys);
    ~FrameStatsOverlay();
    FrameStatsOverlay(const FrameStatsOverlay&) = delete;
    FrameStatsOverlay& operator=(const FrameStatsOverlay&) = delete;

    const FrameStats& stats() const { return stats_; }

private:
    void Draw();

    Engine& engine_;
    Window& window_;
    const KeyboardMouseInputSource& keys_;
    FrameStats stats_;
    int overlayId_ = 0;
    bool measuring_ = false;
    std::chrono::steady_clock::time_point last_;
    long long lastSteps_ = 0;
};

}  // namespace torvan
