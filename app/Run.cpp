#include "app/Run.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>

#include "engine/platform/sdl/SdlAudioBackend.h"
#include "engine/ui/Text.h"
#include "engine/ui/imgui/ImGuiFonts.h"
#include "game/frontend/LanguageHelper.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/RequiredAssets.h"

namespace torvan {
namespace {

std::atomic<bool> g_stopRequested{false};

void OnSignal(int) { g_stopRequested = true; }

int64_t FramesFor(double seconds, double frameDelta) {
    return static_cast<int64_t>(std::ceil(seconds / frameDelta - 1e-9));
}

}  // namespace

bool StopRequested() { return g_stopRequested; }

void InstallStopSignals() {
    // A closed terminal (SIGHUP) ends the game as politely as Ctrl+C: the profile is saved.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
}

Session::~Session() {
    controls.reset();
    ui.reset();
    window.reset();
    engine.reset();
}

std::unique_ptr<Session> OpenSession(const CommandLine& cl, Engine::Options options, bool windowed, int& exitCode) {
    const bool screenshot = !cl.screenshot.empty();
    auto s = std::make_unique<Session>();
    // A screenshot is drawn on the simulated clock so the same command gives the same picture.
    options.realClock = windowed && !screenshot;
    s->options = options;
    s->engine = std::make_unique<Engine>(options);
    // Before any window opens: a game missing one of these can't be played, so say so at once.
    if (!LoadRequiredAssets()) {
        exitCode = 1;
        return nullptr;
    }
    if (!windowed) return s;

    // The menus' translations need their scripts in the font atlas the window bakes.
    ImGuiFonts::SetExtraText(AllTranslatedText());
    WindowOptions wo;
    wo.width = cl.width;
    wo.height = cl.height;
    wo.vsync = !screenshot;
    wo.resizable = !screenshot;
    std::string error;
    s->window = Window::Open(*s->engine, wo, error);
    if (!s->window) {
        if (screenshot) {
            std::fprintf(stderr, "torvan: %s; no screenshot\n", error.c_str());
            exitCode = 1;
            return nullptr;
        }
        std::fprintf(stderr, "torvan: %s; running headless\n", error.c_str());
        // A headless run keeps every clock simulated, so start over with an engine that does.
        s->engine.reset();
        s->options.realClock = false;
        s->engine = std::make_unique<Engine>(s->options);
        return s;
    }
    // The HUD and menus draw in every windowed run, screenshots included. Sound and the desktop
    // controls belong to a person at the window; a screenshot run has neither, and stays the same
    // picture on every machine.
    s->ui = std::make_unique<UiWindowLayer>(*s->engine, *s->window);
    if (!screenshot) {
        InstallSdlAudio(*s->engine);
        s->controls = std::make_unique<SdlControls>(*s->engine, *s->window);
    }
    return s;
}

void RunHeadless(Engine& engine, const CommandLine& cl) {
    engine.Frame();  // the load takes effect at the end of a frame
    const int64_t frames = (cl.frames ? *cl.frames : FramesFor(cl.seconds.value_or(10.0), engine.options().frameDelta)) - 1;
    for (int64_t i = 0; i < frames && !engine.quitRequested(); ++i) {
        if (g_stopRequested) engine.Quit();
        engine.Frame();
    }
}

int RunScreenshot(Engine& engine, Window& window, const CommandLine& cl) {
    const int64_t frames = cl.frames    ? *cl.frames
                           : cl.seconds ? FramesFor(*cl.seconds, engine.options().frameDelta)
                                        : 60;
    // Only the picture taken is drawn: the frames before it run at simulation speed, so a
    // screenshot ten minutes into a trip (night) takes seconds. Drawing touches no game state.
    for (int64_t i = 0; i < frames && !engine.quitRequested(); ++i) {
        if (g_stopRequested) engine.Quit();
        window.SetRendering(i + 1 == frames);
        window.PumpEvents();
        engine.Frame();
    }
    int exitCode = 0;
    std::string error;
    if (!window.SaveScreenshot(cl.screenshot, error)) {
        std::fprintf(stderr, "torvan: %s\n", error.c_str());
        exitCode = 1;
    }
    window.Present();
    return exitCode;
}

void RunWindowed(Engine& engine, Window& window, const CommandLine& cl) {
    // Real time: each frame advances by what the last one took (the engine caps long ones).
    auto last = std::chrono::steady_clock::now();
    double delta = engine.options().frameDelta;
    for (int64_t frame = 0; !engine.quitRequested(); ++frame) {
        if (g_stopRequested) engine.Quit();
        window.PumpEvents();
        if (engine.quitRequested()) break;
        engine.Frame(delta);
        if (window.minimized()) {
            SDL_Delay(30);  // nothing shows, and a minimised swap does not wait for the display
        } else {
            window.Present();
        }
        if (cl.frames && frame + 1 >= *cl.frames) break;
        if (cl.seconds && engine.time().unscaledTime >= *cl.seconds - 1e-9) break;
        const auto now = std::chrono::steady_clock::now();
        delta = std::chrono::duration<double>(now - last).count();
        last = now;
    }
}

nlohmann::json RunSummary(const Session& session, const CommandLine& cl, int scene, double realSeconds,
                          bool screenshotSaved) {
    const Engine& engine = *session.engine;
    // Microsecond rounding keeps the summary free of the clock's float noise.
    auto micro = [](double v) { return std::round(v * 1e6) / 1e6; };
    nlohmann::json summary = {{"sim_seconds", micro(engine.time().unscaledTime)},
                              {"frames", engine.time().frameCount},
                              {"fixed_steps", engine.time().fixedStepCount},
                              {"real_seconds", micro(realSeconds)},
                              {"seed", session.options.seed},
                              {"scene", engine.BuildSceneName(scene)}};
    if (session.windowed()) {
        // What the UI layer had to draw, so a screenshot check knows whether to expect the HUD.
        int texts = 0;
        for (const Text* t : session.engine->FindObjectsOfType<Text>())
            if (t->isActiveAndEnabled() && !t->text.empty()) ++texts;
        summary["windowed"] = true;
        summary["ui"] = {{"overlays", session.window->overlayCount()}, {"texts", texts}};
    }
    if (screenshotSaved) summary["screenshot"] = cl.screenshot;
    if (nlohmann::json report = GameReport(); report.is_object() && !report.empty()) summary["game"] = report;
    return summary;
}

}  // namespace torvan
