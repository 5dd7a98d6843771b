// A year of the bundled world led by computer players keeps the model's invariants after
// every day.
#include <gtest/gtest.h>

#include <string>

#include "game/headless_game.h"
#include "game/session_stop.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "platform/messages.h"
#include "screens/game_app.h"
#include "world/settings.h"
#include "world/world.h"

TEST(WorldInvariants, HoldAfterEveryDayOfAYearOfTheBundledWorld)
{
    plat::setGameFolder(DUNMARK_DATA_DIR);
    plat::forceFloatMode();
    loadRegistrySettings(nullptr, gRegistrySettings, gNetworkSettings);
    gRegistrySettings.sysSleepTurnprocDef = 0;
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
    stopSession(theWorld(), gGameApp);
    releaseWorldTables(theWorld());
    plat::clearMessages();
}
