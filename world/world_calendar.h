// Dates of the running game: the world's start and current day and the date of a game minute.
#pragma once
#include <cstdint>

#include "core/calendar.h"

// The world's start day and current day (day numbers).
uint32_t worldStartDay();
uint32_t worldCurrentDay();

// The date of a game minute: the start day plus whole days.
GameDate dateFromMinutes(uint32_t minutes);
// Whole 365-day years since the start day added to a base year (a person's age from
// the base year of the person's record).
int yearsElapsed(int baseYear);
