#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/AdNetwork.h"
#include "engine/platform/LocalClock.h"

namespace torvan {

struct CommandLine {
    bool help = false;
    bool headless = false;
    std::optional<double> seconds;  ///< simulated seconds to run headless
    std::string dataDir;
    std::string assets;              ///< the asset folder, --assets; empty: found beside the program
    std::optional<uint64_t> seed;    ///< --seed; without it a windowed game draws one from the clock
    std::string scene = "StartUp";   ///< the scene to start in, by name
    bool autopilot = false;          ///< the bot plays through the input layer
    bool noConsumption = false;      ///< the car burns no fluids (long bot runs, balance tests)
    std::optional<int64_t> frames;   ///< frames to run, instead of --seconds
    std::string screenshot;          ///< PNG to write after the last frame; empty: none
    int width = 1280;                ///< window size, --size WxH
    int height = 720;
    bool sizeGiven = false;          ///< --size was on the command line
    std::string stage;               ///< a set-up to start the trip in ("trunk"); empty: none
    std::optional<LocalDateTime> clock;  ///< --clock: the local date and time the game starts at
    std::optional<AdMode> ads;           ///< --ads: every ad filled, none, or no network
};

/// Parses the arguments after the program name; on a bad one fills `error` with a one-line
/// reason and returns nothing.
/// The longest --seconds takes: over eleven days of game time, far past any trip, and small
/// enough that the frame count it makes can't overflow.
constexpr double kMaxSeconds = 1e6;

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
const char* Usage();

}  // namespace torvan
