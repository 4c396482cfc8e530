#include "engine/ui/imgui/UiWindowLayer.h"

#include "engine/core/Engine.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/imgui/ImGuiFonts.h"

namespace torvan {

UiWindowLayer::UiWindowLayer(Engine& engine, Window& window)
    : window_(window), ui_(engine.System<UISystem>()), sink_(ui_) {
    SyncSizes();
    window.AddEventSink(&sink_, SdlEventPriority::kUi);
    overlayId_ = window.AddOverlay(OverlayOrder::kUi, [this] { Draw(); });
}

UiWindowLayer::~UiWindowLayer() {
    window_.RemoveOverlay(overlayId_);
    window_.RemoveEventSink(&sink_);
}

void UiWindowLayer::SyncSizes() {
    sink_.SetSizes(window_.width(), window_.height(), window_.drawableWidth(), window_.drawableHeight());
}

void UiWindowLayer::Draw() {
    // The window may have been resized since the last frame; events of the next one use this.
    SyncSizes();
    UiViewport viewport;
    viewport.windowWidth = static_cast<float>(window_.width());
    viewport.windowHeight = static_cast<float>(window_.height());
    viewport.drawableWidth = static_cast<float>(window_.drawableWidth());
    viewport.drawableHeight = static_cast<float>(window_.drawableHeight());
    // Behind ImGui's own windows, so debug panels stay readable over the HUD.
    drawer_.Draw(ui_, *ImGui::GetBackgroundDrawList(), viewport, ImGuiFonts::Main());
}

}  // namespace torvan
