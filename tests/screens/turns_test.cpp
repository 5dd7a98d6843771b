// Turns of a game played in turns: the next turn starts only while none runs, from the
// set-up's turn length, at the chosen speed (level 2 when none was chosen).
#include <gtest/gtest.h>

#include "screens/game_screen.h"
#include "world/game_options.h"
#include "world/world.h"

namespace {

class Turns : public ::testing::Test {
protected:
    void SetUp() override
    {
        gGameOptions.setDefaults();
        world_.allocateForMap();
        world_.state.gameState = 1;
        world_.setup.head.turnlength = 300;
    }
    World& world_ = theWorld();
};

TEST_F(Turns, TheNextTurnStartsOnceUntilItRunsOut)
{
    ASSERT_TRUE(continueTurn(world_));
    EXPECT_TRUE(world_.state.stateFlags & kStateFlagRunning);
    EXPECT_EQ(world_.state.turnCountdown, 300);
    // No speed was chosen: the turn runs at level 2, which is kept for the next turns.
    EXPECT_EQ(world_.state.savedSpeedLevel, 2);
    EXPECT_EQ(world_.state.speed, uint32_t(gGameOptions.speedrateslices[2]));

    // Pressed again while the turn runs: nothing starts again.
    world_.state.turnCountdown = 120;
    EXPECT_FALSE(continueTurn(world_));
    EXPECT_EQ(world_.state.turnCountdown, 120);

    // The turn ran out (the minute loop clears the flag): the next one starts at the level
    // the last turn ran at.
    world_.state.stateFlags &= uint8_t(~kStateFlagRunning);
    world_.state.savedSpeedLevel = 5;
    ASSERT_TRUE(continueTurn(world_));
    EXPECT_EQ(world_.state.turnCountdown, 300);
    EXPECT_EQ(world_.state.speed, uint32_t(gGameOptions.speedrateslices[5]));
}

TEST_F(Turns, NothingStartsOutsideATurnGameAndAnEmptyTurnLastsADay)
{
    world_.state.gameState = 0;
    EXPECT_FALSE(continueTurn(world_));
    EXPECT_FALSE(world_.state.stateFlags & kStateFlagRunning);

    // A turn of no minutes would never end: it lasts the options' default length.
    world_.state.gameState = 1;
    world_.setup.head.turnlength = 0;
    ASSERT_TRUE(continueTurn(world_));
    EXPECT_EQ(world_.state.turnCountdown, 1440);
}

} // namespace
