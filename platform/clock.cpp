// The millisecond tick count, sleeping and the local wall clock.
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace plat {

uint32_t tickCount() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // Only the low 32 bits are kept: the count wraps about every 49.7 days.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

void sleepMs(uint32_t ms) {
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

LocalTime localTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t seconds = now.tv_sec;
    tm parts{};
    localtime_r(&seconds, &parts);
    LocalTime t{};
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;   // a leap second reads as :59
    t.milliseconds = static_cast<int>(now.tv_nsec / 1000000);
    t.dayOfWeek = parts.tm_wday;
    return t;
}

} // namespace plat
