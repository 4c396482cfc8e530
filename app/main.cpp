// The command line, the choice between a window and headless, and the order things start and
// stop in. How each kind of run goes is in Run.cpp.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>

#include "app/CommandLine.h"
#include "app/Run.h"
#include "engine/core/Log.h"
#include "engine/platform/AssetDirectory.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/LocalClock.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/scenes/GameScenes.h"

namespace {

// An X or Wayland session, or an SDL driver picked by hand (SDL_VIDEODRIVER=offscreen draws
// through EGL with no server at all; "dummy" has no GL, so it does not count). A DISPLAY with no
// server behind it passes here; the window then finds out and the run goes on headless.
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

// Empty when `path` can be written, else why not. Finding out after a minute-long run that the
// picture can't be saved would waste the run. A file made only to find out is taken away again.
std::string ScreenshotProblem(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return "it is a directory";
    const bool existed = std::filesystem::exists(path, ec);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    if (!existed) ::unlink(path.c_str());
    return {};
}

// The asset folder, absolute so that nothing depends on the directory the game started in;
// empty (after one line saying why) when there is none.
std::string FindAssets(const torvan::CommandLine& cl) {
    const std::string dir = cl.assets.empty() ? torvan::DefaultAssetDirectory() : cl.assets;
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) {
        std::fprintf(stderr, "torvan: no asset folder at '%s'; name one with --assets DIR\n", dir.c_str());
        return {};
    }
    return std::filesystem::absolute(dir, ec).lexically_normal().string();
}

// Where the profile and the log live, ready to write, with the log opened there. A directory
// the player named that can't be used stops the game (`ok` false, after one line); the default
// one only costs the saving. It is still handed on then, so that the profile store finds it
// unusable and the game tells the player on screen.
std::string OpenDataDirectory(const torvan::CommandLine& cl, bool& ok) {
    ok = true;
    const std::string dir = torvan::ResolveDataDirectory(cl.dataDir);
    std::string problem = torvan::PrepareDataDirectory(dir);
    if (problem.empty() && !torvan::Log::OpenFile(dir + "/torvan.log"))
        problem = std::string("its torvan.log can't be written: ") + std::strerror(errno);
    if (problem.empty()) return dir;
    // A folder that can be read but not written still holds the player's profile: the store
    // reads it as it is, and the trip says on screen that nothing is saved.
    if (std::error_code ec; std::filesystem::is_directory(dir, ec) && ::access(dir.c_str(), R_OK | X_OK) == 0) {
        torvan::Log::Warning("the data directory '" + dir + "' can't be written (" + problem +
                             "); playing on the profile it holds, saving nothing");
        return dir;
    }
    if (torvan::DataDirectoryNamed(cl.dataDir)) {
        std::fprintf(stderr, "torvan: can't use the data directory '%s': %s\n", dir.c_str(), problem.c_str());
        ok = false;
    } else {
        torvan::Log::Warning("can't use the data directory '" + dir + "' (" + problem +
                             "); nothing will be saved this run (--data-dir DIR names another)");
    }
    return dir;
}

// A windowed game is played, not replayed: each one gets its own world unless --seed fixes it.
// Headless runs and screenshots stay repeatable.
uint64_t ChooseSeed(const torvan::CommandLine& cl, bool windowed) {
    if (cl.seed) return *cl.seed;
    if (!windowed || !cl.screenshot.empty()) return 0;
    const auto now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    std::random_device device;
    return now ^ (static_cast<uint64_t>(device()) << 32) ^ device();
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
    if (!cl.screenshot.empty()) {
        if (const std::string problem = ScreenshotProblem(cl.screenshot); !problem.empty()) {
            std::fprintf(stderr, "torvan: can't write the screenshot to '%s': %s\n", cl.screenshot.c_str(), problem.c_str());
            return 2;
        }
    }
    InstallStopSignals();
    bool ok = true;
    const bool windowed = ChooseWindowed(cl, ok);
    if (!ok) return 1;

    // Before the log is opened there: a second copy must leave the first one's files alone.
    if (const std::string dir = ResolveDataDirectory(cl.dataDir); !dir.empty() && PreferenceStore::InUseElsewhere(dir))
        return AlreadyRunning(dir);
    Engine::Options options;
    options.assetDir = FindAssets(cl);
    if (options.assetDir.empty()) return 1;
    options.dataDir = OpenDataDirectory(cl, ok);
    if (!ok) return 2;
    options.seed = ChooseSeed(cl, windowed);
    Log::Info("seed " + std::to_string(options.seed) + (cl.seed ? "" : " (no --seed given)") + "; assets in " +
              options.assetDir);

    const auto started = std::chrono::steady_clock::now();
    int exitCode = 0;
    std::unique_ptr<Session> session = OpenSession(cl, options, windowed, exitCode);
    if (!session) return exitCode;
    Engine& engine = *session->engine;
    // The store's own lock settles a race the look above can't.
    if (engine.prefs().Health() == StoreHealth::InUse) return AlreadyRunning(options.dataDir);

    if (cl.clock) engine.System<LocalClock>().Set(*cl.clock);
    if (cl.ads) engine.System<AdNetworkHost>().SetMode(*cl.ads);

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
