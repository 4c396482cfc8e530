#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"
#include "game/scenes/GameScenes.h"

namespace {

std::atomic<bool> g_stopRequested{false};

void OnSignal(int) { g_stopRequested = true; }

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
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
    if (!cl.headless) {
        if (!HasDisplay())
            std::fputs("torvan: no display found; running headless\n", stderr);
        else
            std::fputs("torvan: this build has no window yet; running headless\n", stderr);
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
    Engine engine(options);
    GameOptions game;
    game.autopilot = cl.autopilot;
    game.noConsumption = cl.noConsumption;
    AddGameScenes(engine, game);
    const int scene = FindGameScene(engine, cl.scene);
    if (scene < 0) {
        std::fprintf(stderr, "torvan: no scene named '%s' (try StartUp, Menu or Trip)\n%s", cl.scene.c_str(), Usage());
        return 2;
    }
    engine.LoadScene(scene);
    engine.Frame();  // the load takes effect at the end of a frame

    const double seconds = cl.seconds.value_or(10.0);
    const auto frames =
        cl.frames ? *cl.frames - 1 : static_cast<int64_t>(std::ceil(seconds / options.frameDelta - 1e-9)) - 1;
    for (int64_t i = 0; i < frames && !engine.quitRequested(); ++i) {
        if (g_stopRequested) engine.Quit();
        engine.Frame();
    }
    engine.Quit();

    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Microsecond rounding keeps the summary free of the clock's float noise.
    auto micro = [](double v) { return std::round(v * 1e6) / 1e6; };
    nlohmann::json summary = {{"sim_seconds", micro(engine.time().unscaledTime)},
                              {"frames", engine.time().frameCount},
                              {"fixed_steps", engine.time().fixedStepCount},
                              {"real_seconds", micro(real)},
                              {"seed", cl.seed},
                              {"scene", engine.BuildSceneName(scene)}};
    if (nlohmann::json report = GameReport(); report.is_object() && !report.empty()) summary["game"] = report;
    std::cout << summary.dump() << std::endl;
    return 0;
}
