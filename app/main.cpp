// The command line, the choice between a window and headless, and the order things start and
// stop in. How each kind of run goes is in Run.cpp.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/CommandLine.h"
#include "app/Run.h"
#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/scenes/GameScenes.h"

namespace {

// An X or Wayland session, or an SDL driver picked by hand (SDL_VIDEODRIVER=offscreen draws
// through EGL with no server at all; "dummy" has no GL, so it does not count).
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return (x && *x) || (wayland && *wayland) || (driver && *driver && std::strcmp(driver, "dummy") != 0);
}

// Windowed unless asked otherwise or there is nothing to show a window on. False in `ok` when the
// run can't go ahead at all (a screenshot with no display).
bool ChooseWindowed(const torvan::CommandLine& cl, bool& ok) {
    ok = true;
    if (cl.headless) return false;
    if (HasDisplay()) return true;
    if (!cl.screenshot.empty()) {
        std::fputs("torvan: no display found; --screenshot needs one (try xvfb-run)\n", stderr);
        ok = false;
        return false;
    }
    std::fputs("torvan: no display found; running headless\n", stderr);
    return false;
}

// Where the profile and the log live; the log is opened there as soon as it exists.
std::string OpenDataDirectory(const torvan::CommandLine& cl) {
    const std::string dataDir = torvan::ResolveDataDirectory(cl.dataDir);
    if (!dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        if (!ec) torvan::Log::OpenFile(dataDir + "/torvan.log");
    }
    return dataDir;
}

int AlreadyRunning(const std::string& dataDir) {
    std::fprintf(stderr, "torvan: the game is already running with the data directory %s\n", dataDir.c_str());
    return 1;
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
    bool ok = true;
    const bool windowed = ChooseWindowed(cl, ok);
    if (!ok) return 1;

    // Before the log is opened there: a second copy must leave the first one's files alone.
    if (const std::string dir = ResolveDataDirectory(cl.dataDir); !dir.empty() && PreferenceStore::InUseElsewhere(dir))
        return AlreadyRunning(dir);
    Engine::Options options;
    options.seed = cl.seed;
    options.dataDir = OpenDataDirectory(cl);
    InstallStopSignals();

    const auto started = std::chrono::steady_clock::now();
    int exitCode = 0;
    std::unique_ptr<Session> session = OpenSession(cl, options, windowed, exitCode);
    if (!session) return exitCode;
    Engine& engine = *session->engine;
    // The store's own lock settles a race the look above can't.
    if (engine.prefs().Health() == StoreHealth::InUse) return AlreadyRunning(options.dataDir);

    GameOptions game;
    game.autopilot = cl.autopilot;
    game.noConsumption = cl.noConsumption;
    game.stage = cl.stage;
    AddGameScenes(engine, game);
    const int scene = FindGameScene(engine, cl.scene);
    if (scene < 0) {
        std::fprintf(stderr, "torvan: no scene named '%s' (try StartUp, Menu or Trip)\n%s", cl.scene.c_str(), Usage());
        return 2;
    }
    engine.LoadScene(scene);

    if (!session->windowed())
        RunHeadless(engine, cl);
    else if (!cl.screenshot.empty())
        exitCode = RunScreenshot(engine, *session->window, cl);
    else
        RunWindowed(engine, *session->window, cl);
    engine.Quit();
    // Quitting is the last chance to save: wait for the disk here rather than lose the trip.
    if (!engine.prefs().Flush(std::chrono::seconds(5)))
        if (std::string problem = engine.prefs().SaveProblem(); !problem.empty())
            std::fprintf(stderr, "torvan: %s\n", problem.c_str());

    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const bool saved = !cl.screenshot.empty() && exitCode == 0;
    const nlohmann::json summary = RunSummary(*session, cl, scene, real, saved);
    session.reset();
    std::cout << summary.dump() << std::endl;
    return exitCode;
}
