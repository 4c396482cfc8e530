/*
 * Turns the program's arguments into a CommandLine, or into one line saying what is wrong. A
 * single pass goes left to right: a switch sets a flag, and an option with a value also consumes
 * the argument after it. The small parsers at the top accept a number only when it fills the whole
 * argument, so trailing characters are an error rather than ignored. Conflicts between options are
 * checked after the pass, which makes their order irrelevant. main prints the error followed by
 * Usage() and exits with 2.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <string>

namespace torvan {
namespace {

// from_chars ignores the locale, so the decimal point is a dot on every machine. It also skips no
// leading spaces and takes no plus sign.
bool ParseDouble(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // Reaching the end rejects "10s", where parsing stops at the s. The finite test is needed
    // because from_chars reads "inf" and "nan" as valid doubles. `out` may already hold the 10
    // when this returns false, so callers use it only on success.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Decimal digits only. For an unsigned type from_chars takes no minus sign, so "-1" fails instead
// of wrapping to a huge number, and 2^64 fails as out of range.
bool ParseU64(const std::string& text, uint64_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// "1280x720": two whole numbers from 16 to 16384, the largest any GL driver takes.
bool ParseSize(const std::string& text, int& width, int& height) {
    // Splits at the first x. In "1280x720x2" the second part is "720x2", which ParseU64 refuses;
    // "x720" fails on its empty first part.
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    uint64_t w = 0, h = 0;
    if (!ParseU64(text.substr(0, x), w) || !ParseU64(text.substr(x + 1), h)) return false;
    // Compared while still 64 bits wide, so a huge number can't be cut down to a plausible int
    // first. The outputs are written only after this, so a bad size leaves the caller's values
    // alone.
    if (w < 16 || h < 16 || w > 16384 || h > 16384) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

// The text is a literal: the pointer stays valid for the whole run and nobody frees it. Limits and
// defaults are written out by hand, such as the 1000000 of kMaxSeconds, and have to be changed
// along with the code.
const char* Usage() {
    return "usage: torvan [--headless] [--scene NAME] [--autopilot] [--no-consumption]\n"
           "              [--seconds N | --frames N] [--size WxH] [--screenshot FILE.png]\n"
           "              [--stage trunk|shop|behind|offroad|hunt|settings|aim|pause|ad]\n"
           "              [--data-dir DIR] [--assets DIR] [--seed S]\n"
           "              [--clock YYYY-MM-DDTHH:MM:SS] [--ads fill|nofill|offline] [--help]\n"
           "  --headless      run without a window on the simulated clock\n"
           "  --scene NAME    the scene to start in: StartUp, Menu or Trip (default StartUp)\n"
           "  --autopilot     a bot drives, through the same controls a player uses\n"
           "  --no-consumption  the car burns no gasoline, oil or coolant\n"
           "  --seconds N     seconds of game time to run, then exit (headless default 10;\n"
           "                  at most 1000000)\n"
           "  --frames N      frames to run, then exit\n"
           "  --size WxH      window size in pixels (default 1280x720)\n"
           "  --screenshot FILE.png  run --frames or --seconds on the simulated clock (default\n"
           "                  60 frames), save the last frame as a PNG and exit (needs a display)\n"
           "  --stage trunk   start the trip on foot behind the car, the trunk open, the hand\n"
           "                  at a can (for pictures of the on-foot HUD); --stage shop: the\n"
           "                  trip starts with the shop open; --stage behind: on foot at the\n"
           "                  start, looking back past the road's beginning; --stage offroad:\n"
           "                  the car and the player 300 m off the road, facing the fence;\n"
           "                  --stage settings: with the pause and settings panels open;\n"
           "                  --stage pause: paused, over the opening tutorial of a new profile;\n"
           "                  --stage menu: the menu with no panel open; --stage wheel: the\n"
           "                  menu with the spin wheel open; --stage aim: on foot, firing the\n"
           "                  rifle in front of a deer; --stage ad: the menu playing a\n"
           "                  rewarded ad as soon as one has loaded\n"
           "  --data-dir DIR  where preferences and the log live (default: $TORVAN_DATA_DIR,\n"
           "                  else $XDG_DATA_HOME/torvan, else ~/.local/share/torvan)\n"
           "  --assets DIR    the game's asset folder (default: share/torvan/assets beside the\n"
           "                  program's directory, where the build and an install put it)\n"
           "  --seed S        fixes every random draw (headless and screenshots default to 0;\n"
           "                  a windowed game draws one from the clock and logs it)\n"
           "  --clock T       the game's wall clock starts at the local date and time T\n"
           "                  (e.g. 2026-12-24T14:00:00) and runs on with the game's clock;\n"
           "                  default: the machine's own clock\n"
           "  --ads MODE      every ad request filled (fill), none filled (nofill), or no\n"
           "                  network at all (offline); default: as assets/config/ads.json says\n"
           "  --help          this text\n";
}

// The first bad argument ends the parse, and the half-filled result is dropped. When an option is
// repeated, the last value wins.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` onto the value, so the loop's own ++i then steps past it: with "--frames 60
        // --headless", i goes from 0 to 1 here and the next turn starts at 2. The value is taken
        // even if it begins with a dash, which lets "--seconds -5" reach that option's own
        // message. The pointer refers into `args`; nothing is copied.
        auto value = [&](const char* option) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(option) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        // Parsing goes on after this, so a bad argument later in the line still gives an error
        // instead of the help.
        if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--seconds") {
            const std::string* v = value("--seconds");
            if (!v) return std::nullopt;
            double s = 0;
            if (!ParseDouble(*v, s) || s <= 0 || s > kMaxSeconds) {
                error = "--seconds takes a positive number of seconds up to 1000000, not '" + *v + "'";
                return std::nullopt;
            }
            cl.seconds = s;
        } else if (a == "--autopilot") {
            cl.autopilot = true;
        } else if (a == "--no-consumption") {
            cl.noConsumption = true;
        } else if (a == "--scene") {
            const std::string* v = value("--scene");
            if (!v) return std::nullopt;
            // Only an empty name is refused here; main looks the name up once the scenes are
            // registered.
            if (v->empty()) {
                error = "--scene takes a scene name";
                return std::nullopt;
            }
            cl.scene = *v;
        } else if (a == "--frames") {
            const std::string* v = value("--frames");
            if (!v) return std::nullopt;
            uint64_t n = 0;
            // The shift binds before the comparison: the limit is 2^40, itself allowed, which fits
            // int64_t for the cast below. Refusing 0 means a frame count that is present is at
            // least 1, which RunHeadless counts on when it subtracts the frame it has already run.
            if (!ParseU64(*v, n) || n == 0 || n > uint64_t(1) << 40) {
                error = "--frames takes a positive whole number, not '" + *v + "'";
                return std::nullopt;
            }
            cl.frames = static_cast<int64_t>(n);
        } else if (a == "--data-dir") {
            const std::string* v = value("--data-dir");
            if (!v) return std::nullopt;
            // An empty dataDir is how the rest of the program sees that the option was not given,
            // so an empty value, say from an unset shell variable, must not pass as one. The same
            // goes for --assets and --screenshot below.
            if (v->empty()) {
                error = "--data-dir takes a directory";
                return std::nullopt;
            }
            cl.dataDir = *v;
        } else if (a == "--assets") {
            const std::string* v = value("--assets");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--assets takes a directory";
                return std::nullopt;
            }
            cl.assets = *v;
        } else if (a == "--size") {
            const std::string* v = value("--size");
            if (!v) return std::nullopt;
            if (!ParseSize(*v, cl.width, cl.height)) {
                error = "--size takes WIDTHxHEIGHT in pixels (16 to 16384 each), not '" + *v + "'";
                return std::nullopt;
            }
            cl.sizeGiven = true;
        } else if (a == "--screenshot") {
            const std::string* v = value("--screenshot");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--screenshot takes a file name";
                return std::nullopt;
            }
            cl.screenshot = *v;
        } else if (a == "--stage") {
            const std::string* v = value("--stage");
            if (!v) return std::nullopt;
            // A new stage name has to be added to this test and to the message below it.
            if (*v != "trunk" && *v != "shop" && *v != "behind" && *v != "offroad" && *v != "hunt" &&
                *v != "settings" && *v != "menu" && *v != "wheel" && *v != "aim" && *v != "pause" && *v != "ad") {
                error = "--stage knows only 'trunk', 'shop', 'behind', 'offroad', 'hunt', 'settings', 'menu', "
                        "'wheel', 'aim', 'pause' and 'ad', not '" + *v + "'";
                return std::nullopt;
            }
            cl.stage = *v;
        } else if (a == "--seed") {
            const std::string* v = value("--seed");
            if (!v) return std::nullopt;
            uint64_t seed = 0;
            // 0 is a valid seed: the optional, not the number, tells ChooseSeed in main whether
            // one was given.
            if (!ParseU64(*v, seed)) {
                error = "--seed takes a whole number, not '" + *v + "'";
                return std::nullopt;
            }
            cl.seed = seed;
        } else if (a == "--clock") {
            const std::string* v = value("--clock");
            if (!v) return std::nullopt;
            cl.clock = ParseLocalDateTime(*v);
            if (!cl.clock) {
                error = "--clock takes a local date and time like 2026-12-24T14:00:00, not '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--ads") {
            const std::string* v = value("--ads");
            if (!v) return std::nullopt;
            cl.ads = ParseAdMode(*v);
            if (!cl.ads) {
                error = "--ads knows only 'fill', 'nofill' and 'offline', not '" + *v + "'";
                return std::nullopt;
            }
        } else {
            // Options joined to their value, like "--seed=5", also end here, since names are
            // compared whole.
            error = "unknown argument '" + a + "'";
            return std::nullopt;
        }
    }
    // Without this, headless and screenshot runs would follow --frames and silently ignore
    // --seconds, while a windowed run would stop at whichever came first.
    if (cl.frames && cl.seconds) {
        error = "give --seconds or --frames, not both";
        return std::nullopt;
    }
    // ChooseWindowed in main tests headless first, so the pair would otherwise run without a
    // window and never draw the picture.
    if (!cl.screenshot.empty() && cl.headless) {
        error = "--screenshot draws the game, so it cannot run --headless";
        return std::nullopt;
    }
    return cl;
}

}  // namespace torvan
