#include "engine/platform/sdl/FrameStatsOverlay.h"

#include <imgui.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/KeyboardMouseInputSource.h"
#include "engine/platform/sdl/Window.h"
#include "engine/render/gl/RenderStats.h"
#include "engine/ui/imgui/ImGuiFonts.h"

namespace torvan {

void FrameStats::Add(double seconds, int drawCalls, int physicsSteps) {
    seconds = std::max(seconds, 0.0);
    samples_.push_back({seconds, drawCalls, physicsSteps});
    span_ += seconds;
    // Keep at least the newest frame, however long it took.
    while (samples_.size() > 1 && span_ - samples_.front().seconds >= kWindowSeconds) {
        span_ -= samples_.front().seconds;
        samples_.pop_front();
    }
}

double FrameStats::fps() const { return span_ > 0 ? static_cast<double>(samples_.size()) / span_ : 0.0; }

double FrameStats::meanFrameMs() const {
    return samples_.empty() ? 0.0 : span_ * 1000.0 / static_cast<double>(samples_.size());
}

double FrameStats::worstFrameMs() const {
    double worst = 0;
    for (const Sample& s : samples_) worst = std::max(worst, s.seconds);
    return worst * 1000.0;
}

double FrameStats::physicsStepsPerFrame() const {
    if (samples_.empty()) return 0;
    double steps = 0;
    for (const Sample& s : samples_) steps += s.physicsSteps;
    return steps / static_cast<double>(samples_.size());
}

FrameStatsOverlay::FrameStatsOverlay(Engine& engine, Window& window, const KeyboardMouseInputSource& keys)
    : engine_(engine), window_(window), keys_(keys) {
    overlayId_ = window.AddOverlay(OverlayOrder::kDebug, [this] { Draw(); });
}

FrameStatsOverlay::~FrameStatsOverlay() { window_.RemoveOverlay(overlayId_); }

void FrameStatsOverlay::Draw() {
    // From one drawing to the next is one whole frame: events, the update, the scene and the
    // swap. The draw calls are the last finished frame's; this one's overlays are still to come.
    const auto now = std::chrono::steady_clock::now();
    const long long steps = engine_.time().fixedStepCount;
    if (measuring_)
        stats_.Add(std::chrono::duration<double>(now - last_).count(), window_.stats().drawCalls(),
                   static_cast<int>(steps - lastSteps_));
    measuring_ = true;
    last_ = now;
    lastSteps_ = steps;
    if (!keys_.FrameStatsVisible()) return;

    const ImGuiIO& io = ImGui::GetIO();
    ImFont* font = ImGuiFonts::Main();
    const float baked = ImGuiFonts::BakedPixels();
    const float margin = ImGuiFonts::ScaledSize(16);
    // The bottom-right corner: the HUD keeps its cash, its buttons and its banners elsewhere.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - margin, io.DisplaySize.y - margin), ImGuiCond_Always,
                            ImVec2(1, 1));
    ImGui::SetNextWindowBgAlpha(0.85f);
    // It only informs: clicks go through to the game and the UI underneath.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (font) ImGui::PushFont(font);
    if (ImGui::Begin("Frame time", nullptr, flags)) {
        if (baked > 0) ImGui::SetWindowFontScale(ImGuiFonts::ScaledSize(20) / baked);
        ImGui::TextColored(ImVec4(1.0f, 0.8f, 0.3f, 1.0f), "Frame time");
        ImGui::Separator();
        ImGui::Text("%.0f frames a second", stats_.fps());
        ImGui::Text("%.1f ms a frame (longest %.1f ms)", stats_.meanFrameMs(), stats_.worstFrameMs());
        ImGui::Text("%d draw calls", stats_.drawCalls());
        ImGui::Text("%.2f physics steps a frame", stats_.physicsStepsPerFrame());
    }
    ImGui::End();
    if (font) ImGui::PopFont();
}

}  // namespace torvan
