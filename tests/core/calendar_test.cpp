// Game dates: day numbers both ways, leap rules, month arithmetic and the date texts.
#include <gtest/gtest.h>

#include "core/calendar.h"
#include "world/world.h"
#include "world/world_calendar.h"
#include "platform/floatmode.h"

namespace {

// Checks the calendar by turning dates into day numbers and back, and by comparing the results
// with known dates. dateOf builds a date and fills in its day number, and expectDate compares the
// parts of a date that came back. Several tests first force the program's floating-point mode, so
// that an earlier test's mode does not affect them. Month names and the world state belong to the
// whole program, so the tests that change them put them back at the end.
GameDate dateOf(int year, int month, int day) {
    GameDate date{};
    date.year = static_cast<int16_t>(year);
    date.month = static_cast<uint8_t>(month);
    date.day = static_cast<uint8_t>(day);
    dateToDayNumber(date);
    return date;
}

// Compares the calendar parts only; the day number and the hour are left to the caller.
void expectDate(const GameDate& date, int year, int month, int day) {
    EXPECT_EQ(date.year, year);
    EXPECT_EQ(date.month, month);
    EXPECT_EQ(date.day, day);
}

} // namespace

TEST(Calendar, KnownDayNumbersBothWays) {
    plat::forceFloatMode();
    // The first two rows are one day apart although their dates are eleven apart: 5 to 14 October
    // 1582 do not exist. The last two are 59 apart, 31 days of January and 28 of February.
    const struct {
        int year, month, day;
        uint32_t dayNumber;
    } cases[] = {
        {1582, 10, 4, 2299159},   // the last Julian day
        {1582, 10, 15, 2299160},  // the first Gregorian day
        {2000, 1, 1, 2451544},
        {2000, 2, 29, 2451603},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dateOf(c.year, c.month, c.day).dayNumber, c.dayNumber);
        GameDate back{};
        // A leftover hour shows that makeDate resets the time of day as well as the date.
        back.hour = 7;
        makeDate(back, c.dayNumber);
        expectDate(back, c.year, c.month, c.day);
        EXPECT_EQ(back.hour, 0);
    }
}

TEST(Calendar, EveryDayFrom1583To2130RoundTrips) {
    plat::forceFloatMode();
    // Converted once and then only counted up, so a gap or a repeated number at a month or year
    // end fails on that very day.
    uint32_t expected = dateOf(1583, 1, 1).dayNumber;
    for (int year = 1583; year <= 2130; ++year) {
        for (int month = 1; month <= 12; ++month) {
            // The tested function also sets the loop's bound: a month one day too long would run
            // into the number of the next month's first day.
            const int days = daysInMonth(dateOf(year, month, 1));
            for (int day = 1; day <= days; ++day) {
                const GameDate date = dateOf(year, month, day);
                ASSERT_EQ(date.dayNumber, expected) << year << "-" << month << "-" << day;
                GameDate back{};
                // Only the day number goes in; the year comes back as the return value, month and
                // day in the date itself.
                back.dayNumber = expected;
                ASSERT_EQ(dayNumberToDate(back), year);
                ASSERT_EQ(back.month, month);
                ASSERT_EQ(back.day, day);
                ++expected;
            }
        }
    }
}

TEST(Calendar, LeapYearsAndMonthLengths) {
    // 1900 is no leap year, being divisible by 100 but not by 400. 1500 is one, because dates
    // before October 1582 follow the Julian rule of every fourth year.
    const struct {
        int year, month, days;
    } cases[] = {
        {1900, 2, 28}, {1500, 2, 29}, {2000, 2, 29}, {2001, 2, 28}, {-4, 2, 29}, {2001, 4, 30}, {2001, 12, 31},
    };
    for (const auto& c : cases) {
        GameDate date{};
        date.year = static_cast<int16_t>(c.year);
        date.month = static_cast<uint8_t>(c.month);
        EXPECT_EQ(daysInMonth(date), c.days) << c.year << "-" << c.month;
    }
    GameDate bad{};
    bad.month = 13;
    // A month out of range gives 0 days, so a loop over its days does nothing.
    EXPECT_EQ(daysInMonth(bad), 0);
}

TEST(Calendar, AddingMonths) {
    plat::forceFloatMode();
    // A day past the end of the target month runs on into the next: 31 January 2001 plus one month
    // is "31 February", three days past the 28th, so 3 March. In the leap year 2000 it is 2 March.
    const struct {
        int year, month, day, add;
        int toYear, toMonth, toDay;   // the date of the resulting day number
    } cases[] = {
        {2001, 1, 31, 1, 2001, 3, 3},
        {2000, 1, 31, 1, 2000, 3, 2},
        {1990, 11, 5, 11, 1991, 10, 5},
        {2000, 12, 1, 254, 2022, 2, 1},   // a byte-sized month sum would wrap here
        {2000, 1, 1, 254, 2021, 3, 1},
        {2000, 5, 1, 0, 2000, 5, 1},
    };
    for (const auto& c : cases) {
        GameDate date = dateOf(c.year, c.month, c.day);
        // The count is a byte, so 254 is close to the largest step: 21 years and 2 months, which
        // takes December 2000 to February 2022.
        addMonths(date, static_cast<uint8_t>(c.add));
        EXPECT_EQ(date.day, c.day);   // the day of month stays as it was
        GameDate result{};
        // The date itself may now read 31 February, so the real calendar date has to be taken from
        // its day number.
        makeDate(result, date.dayNumber);
        expectDate(result, c.toYear, c.toMonth, c.toDay);
    }
}

TEST(Calendar, DateTexts) {
    // The names are shared by the whole program: start from English and leave English behind.
    const char* const englishFull[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    const char* const englishShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    setMonthNames(englishFull, englishShort);
    const GameDate date = dateOf(1990, 3, 5);
    EXPECT_STREQ(formatDateShort(date), "Mar 5, 1990");
    EXPECT_STREQ(formatDateNumeric(date), "3/5/1990");
    EXPECT_STREQ(formatDateLong(date), "March 5, 1990");

    // Localised names: the short form keeps three characters, not three bytes.
    const char* full[12] = {nullptr, nullptr, "M\xc3\xa4rz"};
    const char* shortNames[12] = {nullptr, nullptr, "M\xc3\xa4rz"};
    setMonthNames(full, shortNames);
    // The a-umlaut takes two bytes in UTF-8, so the three characters are four bytes; a cut at
    // three bytes would lose the r.
    EXPECT_STREQ(formatDateShort(date), "M\xc3\xa4r 5, 1990");
    EXPECT_STREQ(formatDateLong(date), "M\xc3\xa4rz 5, 1990");
    // A null entry leaves the name set before it in place.
    EXPECT_STREQ(monthName(1), "January");
    setMonthNames(englishFull, englishShort);

    GameDate odd = date;
    odd.month = 0;
    // Month 0 has no name, but the space after it stays.
    EXPECT_STREQ(formatDateLong(odd), " 5, 1990");
}

TEST(Calendar, WorldDaysMinutesAndYears) {
    plat::forceFloatMode();
    WorldState& state = theWorld().state;
    // The state is a reference into the one world of the program, so a full copy is kept. The
    // checks up to the restore are EXPECTs, because an ASSERT would leave the test with the state
    // still changed.
    const WorldState saved = state;
    const uint32_t startDay = 2451544;   // 1 January 2000
    state.startDay = startDay;
    // 1094 days on, just short of the 1096 that make three years from the leap year 2000. Two full
    // years added to 40 give 42; rounding up would give 43.
    state.currentDay = startDay + 2 * 365 + 364;
    // Minute 1439 is the last of the first day, and 31 * 1440 is the first of 1 February.
    expectDate(dateFromMinutes(1439), 2000, 1, 1);
    expectDate(dateFromMinutes(31 * 1440), 2000, 2, 1);
    EXPECT_EQ(dateFromMinutes(31 * 1440).dayNumber, startDay + 31);
    EXPECT_EQ(yearsElapsed(40), 42);
    state = saved;

    // The middle class includes both of its bounds, -0.4 and 0.4.
    const struct {
        float trend;
        int expected;
    } trends[] = {{-0.41f, 0}, {-0.4f, 1}, {0.0f, 1}, {0.4f, 1}, {0.41f, 2}};
    for (const auto& t : trends) EXPECT_EQ(trendClass(t.trend), t.expected) << t.trend;

    GameDate now{};
    // The value depends on the machine's clock, so only its round trip and a lowest plausible year
    // can be checked.
    dateFromLocalClock(now);
    GameDate back{};
    makeDate(back, now.dayNumber);
    expectDate(back, now.year, now.month, now.day);
    EXPECT_GE(now.year, 2024);
}
