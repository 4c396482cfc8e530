/*
 * Owns the SDL window, its OpenGL context, the ImGui context and the GL renderer, and ties them to
 * the engine. Open builds them in dependency order and the destructor takes them down in reverse.
 * PumpEvents hands SDL's events to the engine first, then to the window's own handling, ImGui and
 * the sink chain. The engine's render phase draws the scene and then the overlays into the back
 * buffer, which Present shows. Pixels for a screenshot are read from that back buffer.
 */
#include "engine/platform/sdl/Window.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <stb_image_write.h>

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/ui/imgui/ImGuiFonts.h"

namespace torvan {
namespace {

// The window opened last. Each window remembers the one before it, so closing the newest brings
// its predecessor back.
Window* g_current = nullptr;

// The reference canvas the UI is laid out on.
constexpr float kCanvasWidth = 1920, kCanvasHeight = 1080;
// Rebaking the font costs a few milliseconds; only do it when text would visibly blur or alias.
constexpr float kFontRebakeRatio = 0.15f;

// SDL drivers that draw nowhere a person can see.
bool ShowsNothing(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

// SDL_VIDEODRIVER may name one driver or a comma-separated list to try in turn.
bool AskedFor(std::string_view driver) {
    // Walks the list name by name: "x11,offscreen" is compared as "x11" and then "offscreen". An
    // unset variable acts as an empty list and matches nothing.
    const char* env = std::getenv("SDL_VIDEODRIVER");
    std::string_view list = env ? env : "";
    while (!list.empty()) {
        const auto comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        // The lengths are compared first because a view into the list isn't null-terminated, and
        // because otherwise a mere prefix of the driver's name would match.
        if (name.size() == driver.size() && strncasecmp(name.data(), driver.data(), name.size()) == 0) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

/// The ImGui frame, run in the render phase right after the GL renderer drew the scene.
class Window::OverlayPass final : public EngineSystem {
public:
    explicit OverlayPass(Window& window) : window_(window) {}
    void Render() override { window_.DrawOverlays(); }

private:
    Window& window_;
};

Window::Window(Engine& engine) : engine_(engine) {}

// Returns null with `error` filled in when a step fails. Whatever was already built is then
// released by the destructor, which is why it checks each piece before releasing it.
std::unique_ptr<Window> Window::Open(Engine& engine, const WindowOptions& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL could not start its video subsystem: ") + SDL_GetError();
        return nullptr;
    }
    // With DISPLAY naming no X server SDL moves on through its drivers and can end on one that
    // draws off screen: the game would play on in a window nobody sees. Such a driver is only
    // right when asked for (screenshots and the render tests ask for offscreen).
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && ShowsNothing(driver) && !AskedFor(driver)) {
        const char* display = std::getenv("DISPLAY");
        error = std::string("no display could be opened") +
                (display && *display ? std::string(" at DISPLAY=") + display : std::string()) + " (SDL fell back to its '" +
                driver + "' driver, which shows nothing)";
        // No Window exists yet to undo the subsystem start, so it is undone by hand. From the next
        // step on, the destructor does it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window(engine));
    // A desktop compositor should keep running while the game is windowed.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // SDL reads these attributes when the window and context are created, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);  // nothing draws with a stencil; without one depth writes are plain stores
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A zero or negative size is raised to 1 before SDL sees it.
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(options.width, 1), std::max(options.height, 1), flags);
    if (!w->window_) {
        error = std::string("SDL could not open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("SDL could not make an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // Epoxy reports the version as major times 10 plus minor, so 3.3 is 33 and a 3.1 driver gives
    // 31, shown as "3.1". It asks the current context, which creating the context above has just
    // set.
    if (epoxy_gl_version() < 33) {
        error = "the OpenGL driver offers version " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10) + ", and the game needs 3.3";
        return nullptr;
    }
    w->fullscreen_ = options.fullscreen;
    w->SetVsync(options.vsync);
    // Gives the render system its screen size before the renderer is made. There is no renderer to
    // resize yet, so its viewport is set separately further down.
    w->UpdateSizes();

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini dropped in whatever directory the game started from
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(w->window_, w->context_);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // From here on the destructor also shuts ImGui down, and PumpEvents starts feeding it events.
    w->imguiStarted_ = true;
    // Records the scale the font was baked at; PumpEvents compares later scales with it.
    w->fontScale_ = w->canvasScale();
    ImGuiFonts::Build(w->fontScale_);

    // The renderer first: the overlay pass must draw over the scene within the same render phase.
    w->renderer_ = std::make_unique<GLRenderer>(engine);
    w->renderer_->SetViewport(w->drawableWidth_, w->drawableHeight_);
    w->overlayPass_ = std::make_unique<OverlayPass>(*w);
    engine.AddSystem(w->overlayPass_.get());

    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    Log::Info(std::string("window ") + std::to_string(w->width_) + "x" + std::to_string(w->height_) + " on " +
              (renderer ? renderer : "?") + ", OpenGL " + (version ? version : "?"));
    w->previous_ = g_current;
    g_current = w.get();
    return w;
}

Window::~Window() {
    // Closing a window that isn't the current one leaves the current one in place.
    if (g_current == this) g_current = previous_;
    // The engine holds a plain pointer to the overlay pass, so it has to let go before the pass is
    // destroyed.
    if (overlayPass_) engine_.RemoveSystem(overlayPass_.get());
    renderer_.reset();  // its GL objects go while the context still exists
    if (imguiStarted_) {
        // The backends go before the ImGui context they are attached to, and all of it before the
        // GL context, which the OpenGL backend needs to delete its objects.
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Window* Window::Current() { return g_current; }

void Window::SetVsync(bool on) {
    // Adaptive sync first (tears rather than stalls on a missed frame), then plain vsync.
    if (on) {
        // An interval of -1 asks for adaptive sync; 1 is tried only if the driver refuses that. If
        // both are refused, vsync_ ends up false even though it was asked for.
        vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
        vsync_ = false;
    }
}

// Stops the renderer's drawing and, through the flag that DrawOverlays checks, the whole ImGui
// frame as well.
void Window::SetRendering(bool on) {
    rendering_ = on;
    renderer_->SetDrawing(on);
}

void Window::SetFullscreen(bool on) {
    // Desktop fullscreen keeps the desktop's resolution and 0 returns to a window. When the switch
    // fails, fullscreen_ keeps telling the old state.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("fullscreen switch failed: ") + SDL_GetError());
        return;
    }
    fullscreen_ = on;
    UpdateSizes();
}

// The smaller ratio wins, so the whole reference canvas fits: 2560x1080 gives min(1.33, 1.0) =
// 1.0, and 1280x720 gives 0.67.
float Window::canvasScale() const {
    return std::min(static_cast<float>(width_) / kCanvasWidth, static_cast<float>(height_) / kCanvasHeight);
}

void Window::UpdateSizes() {
    // The window size is in screen units and the drawable size in pixels; on a high-DPI display
    // the second can be larger. Rendering goes by the pixels.
    SDL_GetWindowSize(window_, &width_, &height_);
    SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
    // The render system and renderer keep their last usable size rather than being given an empty
    // one.
    if (drawableWidth_ <= 0 || drawableHeight_ <= 0) return;  // minimised
    engine_.System<RenderSystem>().SetScreenSize(drawableWidth_, drawableHeight_);
    if (renderer_) renderer_->SetViewport(drawableWidth_, drawableHeight_);
}

void Window::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Window events meant for another window are skipped; all other event types pass,
        // whichever window they came from.
        const bool ours = e.type != SDL_WINDOWEVENT || e.window.windowID == SDL_GetWindowID(window_);
        if (!ours) continue;
        ApplyToEngine(engine_, e);
        if (e.type == SDL_WINDOWEVENT) HandleWindowEvent(e);
        if (IsFullscreenToggle(e)) {
            // Holding the keys down repeats the event, which would flip the mode back and forth.
            // Repeats are swallowed too, so neither ImGui nor the sinks see any part of the
            // shortcut.
            if (!e.key.repeat) ToggleFullscreen();
            continue;
        }
        if (imguiStarted_) ImGui_ImplSDL2_ProcessEvent(&e);
        events_.Dispatch(e);
    }
    if (const ScreenSettings& screen = engine_.System<ScreenSettings>(); screen.sleepTimeoutSet) {
        const int wanted = static_cast<int>(screen.sleepTimeout);
        // SDL is called just when the setting changes, not on each pump. Every value other than
        // NeverSleep lets the screen saver run.
        if (wanted != appliedSleepTimeout_) {
            appliedSleepTimeout_ = wanted;
            if (screen.sleepTimeout == SleepTimeout::NeverSleep)
                SDL_DisableScreenSaver();
            else
                SDL_EnableScreenSaver();
        }
    }
    const float scale = canvasScale();
    // The change is measured against the baked scale: from 1.0, a scale of 1.1 keeps the font and
    // 1.33 rebuilds it. Small steps can't add up unnoticed, since fontScale_ moves only on a
    // rebuild. A scale of 0 is skipped.
    if (imguiStarted_ && scale > 0 && std::fabs(scale - fontScale_) > kFontRebakeRatio * fontScale_) {
        fontScale_ = scale;
        ImGuiFonts::Build(scale);
        // The old texture still holds the previous glyphs, so it is replaced once the new font is
        // built.
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
}

// Applies quit, close and focus events to the engine and tells whether the event was one of them.
// PumpEvents ignores the answer, so these events still reach ImGui and the sinks.
bool Window::ApplyToEngine(Engine& engine, const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        engine.Quit();
        return true;
    }
    if (e.type != SDL_WINDOWEVENT) return false;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: engine.Quit(); return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: engine.SetFocus(true); return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: engine.SetFocus(false); return true;
        default: return false;
    }
}

void Window::HandleWindowEvent(const SDL_Event& e) {
    switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: UpdateSizes(); break;
        case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            // A window can come back from being minimised by any of these three events. The sizes
            // are read again because UpdateSizes may have skipped an empty drawable in between.
            minimized_ = false;
            UpdateSizes();
            break;
        default: break;
    }
}

// True for F11, and for either Enter key with Alt held; key releases don't count.
bool Window::IsFullscreenToggle(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN) return false;
    const SDL_Keycode key = e.key.keysym.sym;
    if (key == SDLK_F11) return true;
    return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
}

void Window::AddEventSink(SdlEventSink* sink, int priority) { events_.Add(sink, priority); }

void Window::RemoveEventSink(SdlEventSink* sink) { events_.Remove(sink); }

int Window::AddOverlay(int order, OverlayDrawer drawer) {
    const int id = nextOverlayId_++;
    // Kept sorted so that higher orders draw later and so on top. Among equal orders the one added
    // last goes after the others.
    auto at = std::upper_bound(overlays_.begin(), overlays_.end(), order,
                               [](int o, const Overlay& overlay) { return o < overlay.order; });
    overlays_.insert(at, Overlay{id, order, std::move(drawer)});
    return id;
}

void Window::RemoveOverlay(int id) {
    std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
}

void Window::DrawOverlays() {
    // Leaves before an ImGui frame is begun, so no frame stays open without its matching Render.
    if (!rendering_) return;
    // Both backends start their frame before ImGui does, because NewFrame uses the display size
    // and input they supply.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    for (Overlay& o : overlays_)
        if (o.draw) o.draw();
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    int commands = 0;
    // Adds up the draw commands of all lists: two lists with 3 and 5 commands count as 8 overlay
    // draw calls.
    for (int i = 0; data && i < data->CmdListsCount; ++i) commands += data->CmdLists[i]->CmdBuffer.Size;
    renderer_->stats().overlayDrawCalls = commands;
    ImGui_ImplOpenGL3_RenderDrawData(data);
}

void Window::Present() { SDL_GL_SwapWindow(window_); }

const RenderStats& Window::stats() const { return renderer_->stats(); }

// Fills `rgb` with tightly packed 3-byte pixels, top row first, at the drawable size. Call it
// after drawing and before Present, since the back buffer's contents are undefined after a swap.
bool Window::ReadPixels(std::vector<uint8_t>& rgb, int& width, int& height) const {
    width = drawableWidth_;
    height = drawableHeight_;
    if (width <= 0 || height <= 0) return false;
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    std::vector<uint8_t> flipped(row * static_cast<std::size_t>(height));
    // Errors left over from earlier GL calls are drained first, so the check after the read
    // reports on this read alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    // By default GL pads each row to a multiple of 4 bytes: a row 3 pixels wide takes 9 bytes but
    // would be written as 12, overrunning a buffer sized without padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, flipped.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL's first row is the bottom one; images start at the top.
    rgb.resize(flipped.size());
    // With a height of 3, output rows 0, 1 and 2 come from GL rows 2, 1 and 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(
            flipped.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y)),
            row, rgb.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    return true;
}

bool Window::SaveScreenshot(const std::string& path, std::string& error) const {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    if (!ReadPixels(rgb, width, height)) {
        error = "could not read the frame back from the GPU";
        return false;
    }
    // The last argument is the bytes from one row to the next, which matches the unpadded rows
    // from ReadPixels. The writer returns 0 on failure.
    if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
        error = "could not write " + path;
        return false;
    }
    return true;
}

}  // namespace torvan
