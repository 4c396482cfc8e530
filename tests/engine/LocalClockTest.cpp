/*
 * Checks the parsing of local date and time text, a clock that can be pinned to a chosen moment,
 * and the filter that decides which addresses may be opened. The parser and the filter are run
 * through tables of accepted and refused input. The clock and the opener are systems fetched from
 * an engine, so those checks need one alive, and the clock moves on as that engine simulates.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/LocalClock.h"

using namespace torvan;

namespace {

TEST(LocalClockTest, ParsesLocalDateTimesAndRefusesWhatIsNotOne) {
    struct Case {
        const char* text;
        bool ok;
        // Counts with Monday as 1, so 2026-12-24, a Thursday, gives 4. Unused for refused text.
        int weekday;
        double secondsSinceMidnight;
    } cases[] = {
        {"2026-12-24T14:00:00", true, 4, 14 * 3600},
        {"2026-12-21T00:30:00", true, 1, 1800},
        {"2024-02-29T23:59:59.5", true, 4, 86399.5},
        {"2026-12-24 08:15:30", true, 4, 8 * 3600 + 15 * 60 + 30},
        {"2026-02-29T10:00:00", false, 0, 0},  // not a leap year
        {"2026-12-24T24:00:00", false, 0, 0},
        {"2026-12-24T14:60:00", false, 0, 0},
        {"2026-13-01T10:00:00", false, 0, 0},
        {"2026-12-24", false, 0, 0},
        {"2026-12-24T14:00:00Z", false, 0, 0},
        {"2026-12-24T14:00:00.", false, 0, 0},
        {"tomorrow", false, 0, 0},
        {"+026-12-24T14:00:00", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto t = ParseLocalDateTime(c.text);
        // ASSERT, because the lines below dereference the result and must not run when a valid
        // text came back empty.
        ASSERT_EQ(t.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(t->Weekday(), c.weekday);
        EXPECT_DOUBLE_EQ(t->SecondsSinceMidnight(), c.secondsSinceMidnight);
    }
    EXPECT_EQ(ParseLocalDateTime("2026-12-20T10:00:00")->WeekdayName(), "Sunday");
    EXPECT_EQ(ParseLocalDateTime("2026-12-26T10:00:00")->WeekdayName(), "Saturday");
}

TEST(LocalClockTest, APinnedClockRunsOnWithTheEnginesUnscaledTimeAcrossMidnightAndTheYear) {
    Engine engine;
    LocalClock& clock = engine.System<LocalClock>();
    EXPECT_FALSE(clock.pinned());
    clock.Set(*ParseLocalDateTime("2026-12-31T23:59:59"));
    EXPECT_EQ(clock.Now().WeekdayName(), "Thursday");
    // A paused game still sees midnight come.
    Time::SetTimeScale(0);
    // One second reaches midnight and the rest lands in the new year, hence 0.5 s since midnight.
    // Scaled time stands still here, so the clock must follow unscaled time.
    engine.Simulate(1.5);
    const LocalDateTime t = clock.Now();
    EXPECT_EQ(t.year, 2027);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.WeekdayName(), "Friday");
    EXPECT_NEAR(t.SecondsSinceMidnight(), 0.5, 1e-6);
    Time::SetTimeScale(1);

    // 365 days back from 2027-01-01 is 2026-01-01, and one more crosses into 2025-12-31.
    const LocalDateTime back = t.Plus(-86400.0 * 366);
    EXPECT_EQ(back.year, 2025);
    EXPECT_EQ(back.month, 12);
    EXPECT_EQ(back.day, 31);
    clock.UseSystemClock();
    EXPECT_FALSE(clock.pinned());
}

TEST(ApplicationTest, OnlyHttpAndHttpsAddressesWithAHostAreOpened) {
    struct Case {
        const char* address;
        bool ok;
    } cases[] = {
        {"https://play.google.com/store/apps/details?id=com.torvanroad.game", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/privacy#top", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.com/a b", false},
        {"https://example.com/\"; rm -rf ~", false},
        {"https://example.com/\n", false},
        {"ftp://example.com", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsOpenableAddress(c.address), c.ok) << c.address;

    Engine engine;
    std::vector<std::string> opened;
    // Replaces the real opener, so nothing is launched and the test sees exactly which addresses
    // get through.
    engine.System<UrlOpener>().SetOpener([&opened](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    EXPECT_TRUE(Application::OpenURL("https://example.com"));
    EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
    // The refused address never reached the opener; it was stopped before the call, not merely
    // reported as failed.
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com"});
}

}  // namespace
