// A year of the bundled world led by computer players keeps the model's invariants after
// every day.
#include <gtest/gtest.h>

#include <string>

#include "game/headless_game.h"
#include "tests/bundled_run.h"

TEST(WorldInvariants, HoldAfterEveryDayOfAYearOfTheBundledWorld)
{
    prepareHeadlessRun();
    HeadlessOptions options;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    options.days = 90;   // a sanitizer's build runs the season the checks reach most; Release the year
#else
    options.days = 365;
#endif
    options.checkInvariants = true;
    const HeadlessResult result = runHeadlessGame(options);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.daysChecked, options.days);
    EXPECT_EQ(result.invariantFaults, 0);
    for (const std::string& note : result.invariantNotes)
        ADD_FAILURE() << note;
    endHeadlessRun();
}
