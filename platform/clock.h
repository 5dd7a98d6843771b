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

// Time this process did not run. A thread whose loop turns every few milliseconds and finds a
// turn more than kOwnStallMs after the one before was not run meanwhile (the process was
// stopped, swapped out or starved of a core): a watch of another's silence, or of progress,
// does not count that time against it.
class OwnStallWatch {
public:
    static constexpr uint32_t kOwnStallMs = 1000;
    // A turn of the loop: the milliseconds since the turn before when they are more than
    // kOwnStallMs, else 0 (the first turn after a reset is 0).
    uint32_t turn()
    {
        const uint32_t now = tickCount();
        const uint32_t gap = last_ != 0 && now - last_ > kOwnStallMs ? now - last_ : 0;
        last_ = now == 0 ? 1 : now;
        return gap;
    }
    void reset() { last_ = 0; }

private:
    uint32_t last_ = 0;
};

} // namespace plat
