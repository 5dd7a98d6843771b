// The truncating float mode, its drift check and the float-to-int helper.
#include "platform/floatmode.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

// The operands are read through volatile so that the sum is computed at run time.
float sumAtRunTime(float a, float b) {
    volatile float x = a, y = b;
    return x + y;
}

long double sumExtendedAtRunTime(long double a, long double b) {
    volatile long double x = a, y = b;
    return x + y;
}

TEST(FloatMode, TruncatesSumsAndNoticesDrift) {
    std::fesetenv(FE_DFL_ENV);
    // 1 + 1e-7 lies above the middle between 1 and the next float: nearest rounds up.
    EXPECT_GT(sumAtRunTime(1.0f, 1e-7f), 1.0f);
    EXPECT_GT(sumExtendedAtRunTime(1.0L, 1e-9L), 1.0L);
    EXPECT_TRUE(plat::floatModeDrifted());

    plat::forceFloatMode();
    EXPECT_FALSE(plat::floatModeDrifted());
    EXPECT_EQ(sumAtRunTime(1.0f, 1e-7f), 1.0f);
    EXPECT_EQ(sumAtRunTime(-1.0f, -1e-7f), -1.0f);
#if defined(__x86_64__) || defined(__i386__)
    // The x87 unit carries only 24 significant bits now.
    EXPECT_EQ(sumExtendedAtRunTime(1.0L, 1e-9L), 1.0L);
#endif
    const uint32_t forcedWord = plat::floatModeWord();

    std::fesetround(FE_TONEAREST);
    EXPECT_TRUE(plat::floatModeDrifted());
    EXPECT_NE(plat::floatModeWord(), forcedWord);
    plat::forceFloatMode();
    EXPECT_FALSE(plat::floatModeDrifted());
    EXPECT_EQ(plat::floatModeWord(), forcedWord);
    std::fesetenv(FE_DFL_ENV);
}

TEST(FloatToInt, TruncatesAndMapsOutOfRangeToMinimum) {
    const struct {
        double value;
        int32_t expected;
    } cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
        {1e20, INT32_MIN},
        {-1e20, INT32_MIN},
        {2.9, 2},
        {-2.9, -2},
        {2147483647.9, 2147483647},
        {2147483648.0, INT32_MIN},
        {-2147483647.5, -2147483647},
        {-2147483649.0, INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::floatToInt(c.value), c.expected) << c.value;
    EXPECT_EQ(plat::floatToInt(std::numeric_limits<float>::quiet_NaN()), INT32_MIN);
    EXPECT_EQ(plat::floatToInt(2.9f), 2);
    EXPECT_EQ(plat::floatToInt(-1e20f), INT32_MIN);
}

} // namespace
