// The floating-point mode every peer simulates in, and the truncating float-to-int helper.
#include "platform/floatmode.h"

#include <cfenv>
#include <cmath>

namespace plat {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// x87 control word: precision control in bits 8-9 (00 = 24-bit significand),
// rounding control in bits 10-11 (11 = toward zero).
constexpr uint16_t kX87PrecisionAndRounding = 0x0F00;
constexpr uint16_t kX87Wanted = 0x0C00;
// SSE control and status register: rounding control in bits 13-14 (11 = toward zero).
constexpr uint32_t kSseRounding = 0x6000;

uint16_t readX87() {
    uint16_t word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

void writeX87(uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }

uint32_t readSse() {
    uint32_t word = 0;
    __asm__ __volatile__("stmxcsr %0" : "=m"(word));
    return word;
}
#endif

} // namespace

void forceFloatMode() {
    // Sets the rounding of both the x87 unit and SSE.
    std::fesetround(FE_TOWARDZERO);
#if defined(__x86_64__) || defined(__i386__)
    const uint16_t word = static_cast<uint16_t>((readX87() & ~kX87PrecisionAndRounding) | kX87Wanted);
    writeX87(word);
#endif
}

bool floatModeDrifted() {
    if (std::fegetround() != FE_TOWARDZERO) return true;
#if defined(__x86_64__) || defined(__i386__)
    if ((readX87() & kX87PrecisionAndRounding) != kX87Wanted) return true;
    if ((readSse() & kSseRounding) != kSseRounding) return true;
#endif
    return false;
}

uint32_t floatModeWord() {
#if defined(__x86_64__) || defined(__i386__)
    // x87 control word in the low half, the SSE control bits in the high half.
    return static_cast<uint32_t>(readX87()) | ((readSse() & 0xFFFFu) << 16);
#else
    return static_cast<uint32_t>(std::fegetround());
#endif
}

int32_t floatToInt(double value) {
    // Everything whose truncation fits in int32 converts; NaN fails both comparisons.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t floatToInt(float value) { return floatToInt(static_cast<double>(value)); }

} // namespace plat
