/*
 * Does calendar arithmetic on wall times, parses them from text and supplies the current one. Now
 * reads the machine's local time unless Set has pinned a start, in which case it returns that
 * start plus the unscaled engine time gone by since. Date steps go through day counts that know no
 * zone, so a day is 86400 seconds long even when the local zone changes its offset.
 */
#include "engine/platform/LocalClock.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

namespace torvan {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Wall times are counted as if the local zone were UTC: only the calendar arithmetic of
// std::chrono is wanted here, never a zone conversion.
sys_days DaysOf(const LocalDateTime& t) {
    return sys_days(year_month_day(std::chrono::year(t.year), std::chrono::month(static_cast<unsigned>(t.month)),
                                   std::chrono::day(static_cast<unsigned>(t.day))));
}

bool ReadInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    // from_chars would take a leading minus, so the digits are checked first and "-5" is refused.
    for (char c : text)
        if (c < '0' || c > '9') return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

int LocalDateTime::Weekday() const {
    // c_encoding counts from Sunday as 0, the order WeekdayName's table relies on.
    return static_cast<int>(std::chrono::weekday(DaysOf(*this)).c_encoding());
}

std::string LocalDateTime::WeekdayName() const {
    static const char* const kNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return kNames[Weekday()];
}

LocalDateTime LocalDateTime::Plus(double seconds) const {
    const double total = SecondsSinceMidnight() + seconds;
    // Rounding down, not toward zero, keeps the rest non-negative when stepping back: 01:00 less
    // two hours is a total of -3600, so the day count is -1 and the rest 82800, which is 23:00 the
    // day before.
    const double dayCount = std::floor(total / 86400.0);
    double rest = total - dayCount * 86400.0;
    if (rest >= 86400.0) rest = 0;  // a rounding step past midnight is midnight
    const year_month_day date(DaysOf(*this) + days(static_cast<long>(dayCount)));
    LocalDateTime out;
    out.year = static_cast<int>(date.year());
    out.month = static_cast<int>(static_cast<unsigned>(date.month()));
    out.day = static_cast<int>(static_cast<unsigned>(date.day()));
    out.hour = static_cast<int>(rest / 3600.0);
    rest -= out.hour * 3600.0;
    out.minute = static_cast<int>(rest / 60.0);
    out.second = rest - out.minute * 60.0;
    return out;
}

std::optional<LocalDateTime> ParseLocalDateTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS[.fff]
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    LocalDateTime t;
    int wholeSecond = 0;
    if (!ReadInt(text.substr(0, 4), t.year) || !ReadInt(text.substr(5, 2), t.month) ||
        !ReadInt(text.substr(8, 2), t.day) || !ReadInt(text.substr(11, 2), t.hour) ||
        !ReadInt(text.substr(14, 2), t.minute) || !ReadInt(text.substr(17, 2), wholeSecond))
        return std::nullopt;
    double fraction = 0;
    if (text.size() > 19) {
        if (text[19] != '.' || text.size() == 20) return std::nullopt;
        const std::string_view digits = text.substr(20);
        double scale = 0.1;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            // Each digit weighs a tenth of the one before: ".25" adds 2 * 0.1, then 5 * 0.01.
            fraction += (c - '0') * scale;
            scale /= 10;
        }
    }
    if (t.hour > 23 || t.minute > 59 || wholeSecond > 59) return std::nullopt;
    const year_month_day date(std::chrono::year(t.year), std::chrono::month(static_cast<unsigned>(t.month)),
                              std::chrono::day(static_cast<unsigned>(t.day)));
    // The later conversion to sys_days doesn't reject a bad day but carries it over, turning 30
    // February into a day in March, so it has to be caught here.
    if (!date.ok()) return std::nullopt;
    t.second = wholeSecond + fraction;
    return t;
}

LocalClock::LocalClock(Engine& engine) : engine_(engine) {}

LocalClock& LocalClock::Get() {
    Engine* e = Engine::Current();
    assert(e && "the clock needs an engine");
    return e->System<LocalClock>();
}

void LocalClock::Set(const LocalDateTime& start) {
    start_ = start;
    // Taken together with start_, since Now measures the time gone by from this reading.
    startUnscaled_ = engine_.time().unscaledTime;
}

LocalDateTime LocalClock::Now() const {
    if (start_) return start_->Plus(engine_.time().unscaledTime - startUnscaled_);
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // to_time_t may round instead of truncating, so this can come out negative; the clamp below
    // handles that and keeps the second under 60.
    const double fraction =
        std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(seconds)).count();
    LocalDateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    // A leap second reads as the last second of its minute.
    t.second = std::min(local.tm_sec, 59) + std::clamp(fraction, 0.0, 0.999999);
    return t;
}

}  // namespace torvan
