// The floating-point mode every peer simulates in, and the truncating float-to-int helper.
#pragma once
#include <cstdint>

namespace plat {

// Sets rounding toward zero (x87 and SSE alike). Call at the start of every thread
// that touches the shared world.
void forceFloatMode();
// True when this thread's mode is no longer the one forceFloatMode set.
bool floatModeDrifted();
// The current mode as a number for the log (rounding bits).
uint32_t floatModeWord();

// Truncating conversion; NaN and values outside the int32 range give 0x80000000,
// the processor's own answer for them, instead of undefined behaviour.
int32_t floatToInt(double value);
int32_t floatToInt(float value);

} // namespace plat
