// The day number of a calendar date, for the tests.
#pragma once
#include <cstdint>

#include "core/calendar.h"

inline uint32_t dayOf(int year, int month, int day)
{
    GameDate date{};
    date.year = int16_t(year);
    date.month = uint8_t(month);
    date.day = uint8_t(day);
    dateToDayNumber(date);
    return date.dayNumber;
}
