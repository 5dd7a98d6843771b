// Dates of the running game, read from the world's state.
#include "world/world_calendar.h"

#include "world/world.h"

// Derives dates and elapsed years from day numbers in the world's state.
uint32_t worldStartDay() { return theWorld().state.startDay; }
uint32_t worldCurrentDay() { return theWorld().state.currentDay; }

GameDate dateFromMinutes(uint32_t minutes) {
    GameDate date{};
    // Minute 1439 still yields the start day, 1440 the next.
    makeDate(date, worldStartDay() + minutes / 1440);
    return date;
}

int yearsElapsed(int baseYear) {
    // Widened to signed so a current day before the start cannot wrap.
    const int64_t days = static_cast<int64_t>(worldCurrentDay()) - static_cast<int64_t>(worldStartDay());
    return static_cast<int>(days / 365) + baseYear;
}
