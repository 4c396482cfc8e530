#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/sdl/SdlAudioBackend.h"
#include "engine/platform/sdl/SdlControls.h"
#include "engine/ui/imgui/UiWindowLayer.h"
#include "engine/platform/sdl/Window.h"
#include "engine/ui/Text.h"
#include "game/scenes/GameScenes.h"

namespace {

std::atomic<bool> g_stopRequested{false};

void OnSignal(int) { g_stopRequested = true; }

// An X or Wayland session, or an SDL driver picked by hand (SDL_VIDEODRIVER=offscreen draws
// through EGL with no server at all; "dummy" has no GL, so it does not count).
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return (x && *x) || (wayland && *wayland) || (driver && *driver && std::strcmp(driver, "dummy") != 0);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace torvan;
    std::string error;
    auto parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!parsed) {
        std::fprintf(stderr, "torvan: %s\n%s", error.c_str(), Usage());
        return 2;
    }
    const CommandLine& cl = *parsed;
    if (cl.help) {
        std::fputs(Usage(), stdout);
        return 0;
    }
    const bool screenshot = !cl.screenshot.empty();
    bool windowed = !cl.headless;
    if (windowed && !HasDisplay()) {
        if (screenshot) {
            std::fputs("torvan: no display found; --screenshot needs one (try xvfb-run)\n", stderr);
            return 1;
        }
        std::fputs("torvan: no display found; running headless\n", stderr);
        windowed = false;
    }

    const std::string dataDir = ResolveDataDirectory(cl.dataDir);
    if (!dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        if (!ec) Log::OpenFile(dataDir + "/torvan.log");
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    const auto started = std::chrono::steady_clock::now();
    Engine::Options options;
    options.seed = cl.seed;
    options.dataDir = dataDir;
    // A screenshot is drawn on the simulated clock so the same command gives the same picture.
    options.realClock = windowed && !screenshot;
    auto engine = std::make_unique<Engine>(options);
    std::unique_ptr<Window> window;
    if (windowed) {
        WindowOptions wo;
        wo.width = cl.width;
        wo.height = cl.height;
        wo.vsync = !screenshot;
        wo.resizable = !screenshot;
        window = Window::Open(*engine, wo, error);
        if (!window) {
            if (screenshot) {
                std::fprintf(stderr, "torvan: %s; no screenshot\n", error.c_str());
                return 1;
            }
            std::fprintf(stderr, "torvan: %s; running headless\n", error.c_str());
            windowed = false;
            // A headless run keeps every clock simulated, so start over with an engine that does.
            engine.reset();
            options.realClock = false;
            engine = std::make_unique<Engine>(options);
        }
    }
    // Sound and the desktop controls belong to a person at the window; a screenshot run has
    // neither, and stays the same picture on every machine.
    // The HUD and menus draw in every windowed run, screenshots included.
    std::unique_ptr<UiWindowLayer> ui;
    if (windowed) ui = std::make_unique<UiWindowLayer>(*engine, *window);
    std::unique_ptr<SdlControls> controls;
    if (windowed && !screenshot) {
        InstallSdlAudio(*engine);
        controls = std::make_unique<SdlControls>(*engine, *window);
    }

    GameOptions game;
    game.autopilot = cl.autopilot;
    game.noConsumption = cl.noConsumption;
    game.stage = cl.stage;
    AddGameScenes(*engine, game);
    const int scene = FindGameScene(*engine, cl.scene);
    if (scene < 0) {
        std::fprintf(stderr, "torvan: no scene named '%s' (try StartUp, Menu or Trip)\n%s", cl.scene.c_str(), Usage());
        return 2;
    }
    engine->LoadScene(scene);

    int exitCode = 0;
    if (!windowed) {
        engine->Frame();  // the load takes effect at the end of a frame
        const double seconds = cl.seconds.value_or(10.0);
        const auto frames =
            cl.frames ? *cl.frames - 1 : static_cast<int64_t>(std::ceil(seconds / options.frameDelta - 1e-9)) - 1;
        for (int64_t i = 0; i < frames && !engine->quitRequested(); ++i) {
            if (g_stopRequested) engine->Quit();
            engine->Frame();
        }
    } else if (screenshot) {
        const int64_t frames =
            cl.frames ? *cl.frames
                      : cl.seconds ? static_cast<int64_t>(std::ceil(*cl.seconds / options.frameDelta - 1e-9)) : 60;
        // Only the picture taken is drawn: the frames before it run at simulation speed, so a
        // screenshot ten minutes into a trip (night) takes seconds. Drawing touches no game state.
        for (int64_t i = 0; i < frames && !engine->quitRequested(); ++i) {
            if (g_stopRequested) engine->Quit();
            window->SetRendering(i + 1 == frames);
            window->PumpEvents();
            engine->Frame();
        }
        if (!window->SaveScreenshot(cl.screenshot, error)) {
            std::fprintf(stderr, "torvan: %s\n", error.c_str());
            exitCode = 1;
        }
        window->Present();
    } else {
        // Real time: each frame advances by what the last one took (the engine caps long ones).
        auto last = std::chrono::steady_clock::now();
        double delta = options.frameDelta;
        for (int64_t frame = 0; !engine->quitRequested(); ++frame) {
            if (g_stopRequested) engine->Quit();
            window->PumpEvents();
            if (engine->quitRequested()) break;
            engine->Frame(delta);
            if (window->minimized()) {
                SDL_Delay(30);  // nothing shows, and a minimised swap does not wait for the display
            } else {
                window->Present();
            }
            if (cl.frames && frame + 1 >= *cl.frames) break;
            if (cl.seconds && engine->time().unscaledTime >= *cl.seconds - 1e-9) break;
            const auto now = std::chrono::steady_clock::now();
            delta = std::chrono::duration<double>(now - last).count();
            last = now;
        }
    }
    engine->Quit();

    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Microsecond rounding keeps the summary free of the clock's float noise.
    auto micro = [](double v) { return std::round(v * 1e6) / 1e6; };
    nlohmann::json summary = {{"sim_seconds", micro(engine->time().unscaledTime)},
                              {"frames", engine->time().frameCount},
                              {"fixed_steps", engine->time().fixedStepCount},
                              {"real_seconds", micro(real)},
                              {"seed", cl.seed},
                              {"scene", engine->BuildSceneName(scene)}};
    if (windowed) {
        // What the UI layer had to draw, so a screenshot check knows whether to expect the HUD.
        int texts = 0;
        for (const Text* t : engine->FindObjectsOfType<Text>())
            if (t->isActiveAndEnabled() && !t->text.empty()) ++texts;
        summary["windowed"] = true;
        summary["ui"] = {{"overlays", window->overlayCount()}, {"texts", texts}};
    }
    if (screenshot && exitCode == 0) summary["screenshot"] = cl.screenshot;
    if (nlohmann::json report = GameReport(); report.is_object() && !report.empty()) summary["game"] = report;
    // The window (and its GL objects) go before the engine it draws; the controls hang off it.
    controls.reset();
    ui.reset();
    window.reset();
    std::cout << summary.dump() << std::endl;
    return exitCode;
}
