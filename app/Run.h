#pragma once
// The three ways a run goes once the engine is up (headless, screenshot, windowed on the real
// clock) and the one-line JSON summary every run ends with. main.cpp decides which applies.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/platform/sdl/SdlControls.h"
#include "engine/platform/sdl/Window.h"
#include "engine/ui/imgui/UiWindowLayer.h"

namespace torvan {

/// The engine and, for a windowed run, what hangs off its window. Members are declared so that
/// they go in the right order: the controls and the UI before the window, the window (and its GL
/// objects) before the engine it draws.
struct Session {
    Engine::Options options;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Window> window;
    std::unique_ptr<UiWindowLayer> ui;
    std::unique_ptr<SdlControls> controls;

    bool windowed() const { return window != nullptr; }
    ~Session();
};

/// Makes the engine, loads the assets the game can't run without and, when `windowed`, opens the
/// window with its UI (and, unless it is a screenshot run, sound and the desktop controls). A
/// window that can't be opened is said in one line; the run then goes on headless, except a
/// screenshot, which fails. Null on failure, with the exit code in `exitCode`.
std::unique_ptr<Session> OpenSession(const CommandLine& cl, Engine::Options options, bool windowed, int& exitCode);

/// The headless run: `--frames`, else `--seconds` (default 10) of simulated time.
void RunHeadless(Engine& engine, const CommandLine& cl);
/// Runs the frames up to the picture on the simulated clock, draws only the last and saves it.
/// Returns the exit code.
int RunScreenshot(Engine& engine, Window& window, const CommandLine& cl);
/// Plays on the real clock until the window closes (or `--frames`/`--seconds` run out).
void RunWindowed(Engine& engine, Window& window, const CommandLine& cl);

/// Set by SIGINT, SIGTERM and SIGHUP; every run loop asks the engine to quit when it sees it.
bool StopRequested();
void InstallStopSignals();

/// The summary line printed last: clocks, seed, scene and what the game reports.
nlohmann::json RunSummary(const Session& session, const CommandLine& cl, int scene, double realSeconds,
                          bool screenshotSaved);

}  // namespace torvan
