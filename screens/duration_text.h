// Durations as the screens write them: days, or years from two years on.
#pragma once
#include <string>

// "n day(s)" with n the whole days rounded up (at least 1), or from 731 days on "y.y years".
// A figure that is not a number counts as no time; one past a thousand years is shown as a
// thousand years, so the text stays short.
std::string formatDuration(float days);
