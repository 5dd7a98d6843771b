// Durations as the screens write them.
#include "screens/duration_text.h"

#include <cmath>
#include <cstdio>

#include "world/localized_texts.h"

// Bounds the figure before the integer conversion, so that it cannot overflow, then picks the unit
// and its singular or plural.
std::string formatDuration(float days)
{
    constexpr float kLongest = 365000.0f;
    if (!(days >= 0.0f))   // negative or not a number
        days = 0.0f;
    if (days > kLongest)
        days = kLongest;
    // Adding 0.99 rounds up: 2.3 becomes 3, though 2.005 stays 2.
    int n = int(days + 0.99f);
    if (n < 1)
        n = 1;
    char text[32];
    if (n >= 731)
        std::snprintf(text, sizeof text, "%2.1f %s", double(days * 0.002739726f), LOCALIZED(dateyears, 1));
    else
        std::snprintf(text, sizeof text, "%d %s", n, LOCALIZED(datedays, n == 1 ? 0 : 1));
    return text;
}
