#pragma once
#include "engine/ui/imgui/UiDrawer.h"
#include "engine/ui/imgui/UiSdlSink.h"

namespace torvan {

class Engine;
class Window;

/// The UI in a window: draws the canvases as the window's UI overlay and hands the window's
/// pointer events to the UI first. Make it once the window is open; destroy it before the window.
class UiWindowLayer {
public:
    UiWindowLayer(Engine& engine, Window& window);
    ~UiWindowLayer();
    UiWindowLayer(const UiWindowLayer&) = delete;
    UiWindowLayer& operator=(const UiWindowLayer&) = delete;

private:
    void Draw();
    void SyncSizes();

    Window& window_;
    UISystem& ui_;
    UiDrawer drawer_;
    UiSdlSink sink_;
    int overlayId_ = 0;
};

}  // namespace torvan
