#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"

namespace torvan {

/// A local calendar date and time of day, as a wall clock on the player's desk shows it.
struct LocalDateTime {
    int year = 1970;
    int month = 1;  ///< 1..12
    int day = 1;    ///< 1..31
    int hour = 0;
    int minute = 0;
    double second = 0;  ///< 0..60, with its fraction

    /// 0 Sunday .. 6 Saturday.
    int Weekday() const;
    /// "Sunday" .. "Saturday".
    std::string WeekdayName() const;
    /// Seconds since the local midnight that began this day.
    double SecondsSinceMidnight() const { return hour * 3600.0 + minute * 60.0 + second; }
    /// The same wall time `seconds` later (or earlier), across days, months and years.
    LocalDateTime Plus(double seconds) const;
};

/// "2026-12-24T14:00:00" (seconds may carry a fraction); nothing for anything else, including
/// dates that don't exist (a 30 February).
std::optional<LocalDateTime> ParseLocalDateTime(std::string_view text);

/// The one wall clock the game reads (the daily reward's weekday, the spin wheel's countdown).
/// By default it is the machine's local time; Set pins it to a given moment, from which it runs
/// on with the engine's unscaled clock, so a headless run on the simulated clock and a test see
/// the same minutes pass as the game does, and a paused game still sees midnight come.
class LocalClock final : public EngineSystem {
public:
    explicit LocalClock(Engine& engine);
    /// The current engine's clock, made on first use.
    static LocalClock& Get();

    /// From now on the clock reads `start`, advancing with the engine's unscaled time.
    void Set(const LocalDateTime& start);
    /// Back to the machine's own clock.
    void UseSystemClock() { start_.reset(); }
    bool pinned() const { return start_.has_value(); }

    LocalDateTime Now() const;

    /// Shorthands for the current engine's clock.
    static LocalDateTime NowLocal() { return Get().Now(); }
    static double SecondsSinceMidnightNow() { return Get().Now().SecondsSinceMidnight(); }
    static std::string WeekdayNameNow() { return Get().Now().WeekdayName(); }

private:
    Engine& engine_;
    std::optional<LocalDateTime> start_;
    double startUnscaled_ = 0;
};

}  // namespace torvan
