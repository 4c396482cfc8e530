#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (through libepoxy), the Dear ImGui
// context the UI draws into, and the event chain the UI and the input sources hang off.
//
// How a windowed frame runs (app/main.cpp; the bench and the screenshot run do the same):
//
//     window->PumpEvents();      // SDL events -> window handling, then the sinks in priority order
//     engine.Frame(realDelta);   // ... render phase: GLRenderer draws the scene, then the overlay
//                                //     pass: ImGui NewFrame -> every overlay drawer -> ImGui Render
//     window->Present();         // swap
//
// Event chain. Every SDL event goes first to the window itself (close -> Engine::Quit, focus ->
// Engine::SetFocus, resize -> RenderSystem::SetScreenSize, F11 / Alt+Enter -> fullscreen; those two
// keys stop there), then to ImGui's SDL backend (which only watches: it keeps ImGui's mouse and
// keyboard state current and never swallows anything), then to the registered sinks in ascending
// priority. A sink that returns true consumes the event and the sinks after it never see it: the UI
// sink (SdlEventPriority::kUi) takes a click that lands on a button, so the keyboard/mouse input
// source (kGameInput) does not also fire with it. Window events (focus, resize, close) are handed to
// every sink whatever the earlier ones return, so an input source can always drop its held keys
// when focus goes.
//
// Overlays. Anything that draws with ImGui (the UI canvas, the on-screen controls, debug panels)
// registers an OverlayDrawer. Drawers run inside the engine frame's render phase, after the 3D
// scene, between ImGui::NewFrame() and ImGui::Render(), in ascending order; a drawer may call any
// ImGui function and use ImGuiFonts::Main(). Drawers must not add or remove overlays while drawing.
//
// Lifetime: one Window per Engine, destroyed before that Engine (it unregisters its systems).
// Sinks and drawers are not owned; remove them before they die.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/sdl/SdlEventChain.h"

namespace torvan {

class Engine;
class GLRenderer;
struct RenderStats;

/// Receives the window's SDL events, in priority order (see the top of this file).
class SdlEventSink {
public:
    virtual ~SdlEventSink() = default;
    /// True when the event is used up: sinks with a later priority don't see it.
    virtual bool OnSdlEvent(const SDL_Event& event) = 0;
};

/// Where a sink sits in the chain: lower numbers see an event first.
struct SdlEventPriority {
    static constexpr int kUi = 100;  ///< UI elements under the pointer: buttons, sliders, panels
    static constexpr int kOnScreenControls = 200;  ///< the touch stick, pedals and on-screen buttons
    static constexpr int kGameInput = 300;         ///< keyboard, mouse and gamepad bindings
};

/// Where an overlay draws: lower numbers draw first, so later ones lie on top.
struct OverlayOrder {
    static constexpr int kUi = 100;                ///< the UI canvas: HUD, panels, tutorial
    static constexpr int kOnScreenControls = 200;  ///< touch controls over the HUD
    static constexpr int kDebug = 900;             ///< key-binding help, frame stats
};

struct WindowOptions {
    std::string title = "Torvan Road";
    int width = 1280;  ///< window size in screen coordinates (pixels unless the desktop is scaled)
    int height = 720;
    bool fullscreen = false;  ///< desktop-resolution fullscreen
    bool vsync = true;        ///< off for screenshots and benchmarks, which want every frame drawn now
    bool resizable = true;
};

/// The SDL window, its GL context, ImGui, the renderer and the event chain.
class Window {
public:
    using OverlayDrawer = std::function<void()>;

    /// Opens the window with a GL 3.3 core context, starts ImGui with the DejaVu font and adds a
    /// GLRenderer and the overlay pass to `engine`'s render phase. Null, with a one-line reason in
    /// `error`, when SDL cannot open a window or that context (no display, no GL driver).
    static std::unique_ptr<Window> Open(Engine& engine, const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// The window opened most recently that is still open, or null (headless runs).
    static Window* Current();

    /// Handles every pending SDL event (see the top of this file). Call once per frame, before
    /// Engine::Frame.
    void PumpEvents();
    /// Shows the frame the last Engine::Frame drew.
    void Present();
    /// True while the window is minimised: nothing shows, so callers may sleep instead of drawing.
    bool minimized() const { return minimized_; }

    /// Adds `sink` at `priority` (SdlEventPriority); equal priorities run in the order added.
    /// Adding a sink already there moves it. A sink added or removed by a sink's handler takes
    /// effect from the next event.
    void AddEventSink(SdlEventSink* sink, int priority);
    void RemoveEventSink(SdlEventSink* sink);
    /// Adds a drawer at `order` (OverlayOrder); returns an id for RemoveOverlay.
    int AddOverlay(int order, OverlayDrawer drawer);
    void RemoveOverlay(int id);
    /// Drawers registered now.
    int overlayCount() const { return static_cast<int>(overlays_.size()); }

    bool fullscreen() const { return fullscreen_; }
    void SetFullscreen(bool fullscreen);
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    bool vsync() const { return vsync_; }
    void SetVsync(bool on);
    /// While off, frames run with nothing drawn: neither the scene nor the overlays (the frames
    /// leading up to a screenshot, which only needs the last one).
    bool rendering() const { return rendering_; }
    void SetRendering(bool on);

    /// The framebuffer size in pixels (what GL draws into).
    int drawableWidth() const { return drawableWidth_; }
    int drawableHeight() const { return drawableHeight_; }
    /// The window size in screen coordinates: ImGui's coordinates.
    int width() const { return width_; }
    int height() const { return height_; }
    /// How much the 1920x1080 reference canvas is scaled to fit the window (the smaller of the
    /// width and height ratios).
    float canvasScale() const;

    SDL_Window* sdlWindow() const { return window_; }
    GLRenderer& renderer() { return *renderer_; }
    /// What the last frame drew: scene draw calls from the renderer, ImGui's from the overlay pass.
    const RenderStats& stats() const;

    /// Reads the frame just drawn (call before Present) as tightly packed RGB rows, top row
    /// first. Returns false if GL reports an error.
    bool ReadPixels(std::vector<uint8_t>& rgb, int& width, int& height) const;
    /// Writes the frame just drawn (call before Present) as a PNG; on failure a reason in `error`.
    bool SaveScreenshot(const std::string& path, std::string& error) const;

    /// True for the key presses that switch fullscreen (F11, Alt+Enter), repeats included.
    static bool IsFullscreenToggle(const SDL_Event& event);
    /// What the engine hears of an event: quit and window close call Engine::Quit, focus gained
    /// and lost Engine::SetFocus. True when the event was one of those.
    static bool ApplyToEngine(Engine& engine, const SDL_Event& event);

private:
    class OverlayPass;
    struct Overlay {
        int id;
        int order;
        OverlayDrawer draw;
    };

    explicit Window(Engine& engine);
    void HandleWindowEvent(const SDL_Event& event);
    void UpdateSizes();
    void DrawOverlays();

    Engine& engine_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool imguiStarted_ = false;
    std::unique_ptr<GLRenderer> renderer_;
    std::unique_ptr<OverlayPass> overlayPass_;
    SdlEventChain events_;
    std::vector<Overlay> overlays_;
    int nextOverlayId_ = 1;
    bool fullscreen_ = false;
    bool vsync_ = true;
    bool minimized_ = false;
    bool rendering_ = true;
    int width_ = 0, height_ = 0;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    float fontScale_ = 0;  // the canvas scale the font atlas was baked for
    int appliedSleepTimeout_ = -1;  // the SleepTimeout last handed to SDL; -1 none yet
    Window* previous_ = nullptr;
};

}  // namespace torvan
