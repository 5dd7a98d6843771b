// Game dates: the packed calendar record, day numbers both ways, month arithmetic, month
// lengths, the local clock and the three date texts.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Also the time stamp inside map and saved-game headers: the layout is fixed.
struct GameDate {
    uint32_t dayNumber;       // Julian Day Number - 1: 15 October 1582 is 2299160
    int16_t year;             // negative before year 1; there is no year 0
    uint8_t month;            // 1..12
    uint8_t day;              // 1..31
    uint8_t hour;
    uint8_t minute;
    uint16_t milliseconds;    // second * 1000 + milliseconds
};
#pragma pack(pop)
static_assert(sizeof(GameDate) == 12);
static_assert(offsetof(GameDate, year) == 4);
static_assert(offsetof(GameDate, month) == 6);
static_assert(offsetof(GameDate, day) == 7);
static_assert(offsetof(GameDate, hour) == 8);
static_assert(offsetof(GameDate, minute) == 9);
static_assert(offsetof(GameDate, milliseconds) == 10);

// The conversions are computed in single precision in the caller's floating-point mode
// (every peer truncates alike): dates from 15 October 1582 on are Gregorian, earlier ones Julian.
void dateToDayNumber(GameDate& date);
// Sets year, month and day from the day number; returns the year.
int dayNumberToDate(GameDate& date);
// The date of a day number with the time of day cleared.
void makeDate(GameDate& date, uint32_t dayNumber);
void dateFromLocalClock(GameDate& date);

// Adds n months (the day of month stays; the day number is recomputed, so 31 January plus
// one month is 3 March, or 2 March in a leap year).
void addMonths(GameDate& date, uint8_t n);
// Adds any number of months, in steps of addMonths.
void addMonthsLong(GameDate& date, uint32_t months);
// 28..31; 0 for a month outside 1..12.
int daysInMonth(const GameDate& date);
// Gregorian rule from 1582 on, every fourth year before.
bool isLeapYear(const GameDate& date);

// "Mar 5, 1990", "3/5/1990" and "March 5, 1990". The three without a buffer return one
// shared static buffer each, valid until the next call of the same function.
void formatDateShortInto(const GameDate& date, char* buffer, size_t size);
const char* formatDateShort(const GameDate& date);
const char* formatDateNumeric(const GameDate& date);
const char* formatDateLong(const GameDate& date);

// Month names, 1..12 (English until the localised texts set them); "" outside that range.
const char* monthName(int month);
const char* monthShortName(int month);
// Twelve full and twelve short names; a null array or entry keeps the name it replaces.
void setMonthNames(const char* const* fullNames, const char* const* shortNames);

// 0 below -0.4, 2 above 0.4, else 1.
int trendClass(float trend);
