// The millisecond tick count, sleeping and the local wall clock.
#pragma once
#include <cstdint>

namespace plat {

// Milliseconds since an arbitrary start; wraps at 2^32 as the game expects.
uint32_t tickCount();
void sleepMs(uint32_t ms);

struct LocalTime {
    int year, month, day;           // month 1..12, day 1..31
    int hour, minute, second, milliseconds;
    int dayOfWeek;                  // 0 = Sunday
};
LocalTime localTime();

} // namespace plat
