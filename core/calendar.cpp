// Game dates: day numbers, month arithmetic, the local clock and date texts.
#include "core/calendar.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "core/text_chars.h"
#include "platform/clock.h"
#include "platform/floatmode.h"

// Determinism: the day-number conversions are single-precision products truncated toward
// zero, exactly as every peer computes them; keep them in float.
void dateToDayNumber(GameDate& date) {
    int y = date.year;
    int m = date.month;
    const int d = date.day;
    // Year -1 directly precedes year 1, so negative years move up by one to make the count
    // continuous: -1 becomes 0.
    if (y < 0) ++y;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    if (m <= 2) {
        --y;
        m += 12;
    }
    int b = 0;
    // Year, month and day are packed into one decimal number to compare with 15 October 1582. For
    // 1990, a is 19 and b is 2 - 19 + 4 = -13.
    if ((y * 100 + m) * 100 + d >= 15821015) {
        const int a = y / 100;
        b = 2 - a + a / 4;
    }
    // 5 March 1990 gives 726847 + 122 + 5 - 13 + 1720994 = 2447955.
    const int yearDays = plat::floatToInt(365.25f * static_cast<float>(y));
    const int monthDays = -plat::floatToInt(-30.6001f * static_cast<float>(m + 1));
    date.dayNumber = static_cast<uint32_t>(yearDays + monthDays + d + b + 1720994);
}

int dayNumberToDate(GameDate& date) {
    // 64-bit sums: a day number read from a file may be anything.
    int64_t j = static_cast<int64_t>(date.dayNumber) + 1;
    // j is one above the stored number, so 2299161 is 15 October 1582. For 2447955, alpha is 15
    // and j becomes 2447956 + 1 + 15 - 3 = 2447969.
    if (j >= 2299161) {
        const int64_t alpha = plat::floatToInt((static_cast<float>(j) - 1867216.25f) * 2.737907e-5f);
        j = j + 1 + alpha - alpha / 4;
    }
    // Days before year 1 get 366 less, which takes out the leap year 0 and makes 31 December
    // before year 1 fall in year -1.
    const int64_t b = j > 1721423 ? j + 1524 : j + 1158;
    const int64_t yc = plat::floatToInt((static_cast<float>(b) - 122.1f) * 0.0027378509f);
    const int64_t dd = plat::floatToInt(365.25f * static_cast<float>(yc));
    // e runs from 4 for March to 15 for February. In the example b - dd is 127, e is 4, and the
    // day is 127 - 122 = 5.
    const int64_t e = plat::floatToInt(static_cast<float>(b - dd) * 0.032679632f);
    date.day = static_cast<uint8_t>(b - dd - plat::floatToInt(30.6001f * static_cast<float>(e)));
    date.month = static_cast<uint8_t>(e < 14 ? e - 1 : e - 13);
    date.year = static_cast<int16_t>(date.month > 2 ? yc - 4716 : yc - 4715);
    return date.year;
}

void makeDate(GameDate& date, uint32_t dayNumber) {
    date.dayNumber = dayNumber;
    dayNumberToDate(date);
    date.hour = 0;
    date.minute = 0;
    date.milliseconds = 0;
}

void dateFromLocalClock(GameDate& date) {
    const plat::LocalTime now = plat::localTime();
    date.year = static_cast<int16_t>(now.year);
    date.month = static_cast<uint8_t>(now.month);
    date.day = static_cast<uint8_t>(now.day);
    date.hour = static_cast<uint8_t>(now.hour);
    date.minute = static_cast<uint8_t>(now.minute);
    // Seconds are folded in, at most 59999 for second 59, which fits 16 bits.
    date.milliseconds = static_cast<uint16_t>(now.second * 1000 + now.milliseconds);
    dateToDayNumber(date);
}

void addMonths(GameDate& date, uint8_t n) {
    // Summed in int: a byte-sized sum would wrap past 255 and lose whole years.
    int month = date.month + n;
    int year = date.year;
    // Counting months from 0 makes December stay in its year: November plus 14 is 25, which adds
    // 24 / 12 = 2 years and gives month 1.
    if (month > 12) {
        year += (month - 1) / 12;
        month = (month - 1) % 12 + 1;
    } else if (month == 0) {
        // Only a record with month 0 and an n of 0 gets here; it becomes December of the year
        // before.
        --year;
        month = 12;
    }
    date.year = static_cast<int16_t>(year);
    date.month = static_cast<uint8_t>(month);
    dateToDayNumber(date);
}

bool isLeapYear(const GameDate& date) {
    const int y = date.year;
    if (y >= 1582) return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return y % 4 == 0;
}

int daysInMonth(const GameDate& date) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.month < 1 || date.month > 12) return 0;
    if (date.month == 2 && isLeapYear(date)) return 29;
    return kDays[date.month - 1];
}

namespace {

std::string gMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
std::string gMonthShortNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Bytes of the first `characters` characters of a text, so that a localised name is never
// cut inside a character.
int leadingBytes(const char* text, int characters) {
    const std::string_view all(text);
    size_t bytes = 0;
    for (; bytes < all.size() && characters > 0; --characters) bytes += textCharAt(all, bytes).size;
    return int(bytes);
}


} // namespace

const char* monthName(int month) {
    // The pointer leads into the stored name, so it holds only until setMonthNames replaces that
    // name.
    return month >= 1 && month <= 12 ? gMonthNames[month - 1].c_str() : "";
}

const char* monthShortName(int month) {
    return month >= 1 && month <= 12 ? gMonthShortNames[month - 1].c_str() : "";
}

void setMonthNames(const char* const* fullNames, const char* const* shortNames) {
    for (int i = 0; i < 12; ++i) {
        // The assignment copies the text, so the caller's arrays need not outlive the call.
        if (fullNames && fullNames[i]) gMonthNames[i] = fullNames[i];
        if (shortNames && shortNames[i]) gMonthShortNames[i] = shortNames[i];
    }
}

void formatDateShortInto(const GameDate& date, char* buffer, size_t size) {
    const char* const name = monthShortName(date.month);
    // The precision of %.*s counts bytes, so three characters are first turned into their byte
    // length.
    std::snprintf(buffer, size, "%.*s %d, %d", leadingBytes(name, 3), name, date.day, date.year);
}

const char* formatDateShort(const GameDate& date) {
    static char buffer[64];
    formatDateShortInto(date, buffer, sizeof(buffer));
    return buffer;
}

const char* formatDateNumeric(const GameDate& date) {
    static char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%d/%d/%d", date.month, date.day, date.year);
    return buffer;
}

const char* formatDateLong(const GameDate& date) {
    static char buffer[128];
    std::snprintf(buffer, sizeof(buffer), "%s %d, %d", monthName(date.month), date.day, date.year);
    return buffer;
}

int trendClass(float trend) {
    // A NaN fails both comparisons and falls into the middle class.
    if (trend < -0.4f) return 0;
    if (trend > 0.4f) return 2;
    return 1;
}

void addMonthsLong(GameDate& date, uint32_t months)
{
    while (months > 0) {
        // 240 is twenty whole years and fits the byte addMonths takes: 250 months go as 240 and
        // then 10.
        const uint32_t step = months > 240 ? 240 : months;
        addMonths(date, uint8_t(step));
        months -= step;
    }
}
