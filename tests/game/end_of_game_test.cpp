// The end of a game decided on score, seen from a region that does not lead: the popup's
// message reads true for it, and playing on goes on without the game ending again.
#include <gtest/gtest.h>

#include <string>

#include "game/headless_game.h"
#include "game/session_stop.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "platform/messages.h"
#include "screens/game_app.h"
#include "screens/score_hooks.h"
#include "sim/daily_update.h"
#include "world/game_outcome.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/settings.h"
#include "world/world.h"

namespace {

// The end notices (won or lost) posted to the window since the last call.
int endNotices()
{
    int notices = 0;
    plat::Message msg;
    while (plat::peekMessage(msg, true))
        if (msg.message == plat::WM_APP + 2 && (msg.wParam == kEventWon || msg.wParam == kEventLost))
            ++notices;
    return notices;
}

TEST(EndOfGame, AScoreVictoryOfAnotherRegionReadsTrueAndPlayingOnLastsAWeek)
{
    plat::setGameFolder(DUNMARK_DATA_DIR);
    plat::forceFloatMode();
    loadRegistrySettings(nullptr, gRegistrySettings, gNetworkSettings);
    gRegistrySettings.sysSleepTurnprocDef = 0;
    HeadlessOptions run;
    run.days = 4;
    run.victoryDays = 1;
    run.victoryCondition = 4;   // the greatest score of its kind wins
    const HeadlessResult result = runHeadlessGame(run);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.outcome, kOutcomeScoreVictory);
    ASSERT_NE(result.winner, 0);

    World& world = theWorld();
    // The local player leads a region that did not win.
    int loser = 0;
    for (int i = 1; i <= int(world.state.highestRegionIndex) && loser == 0; ++i)
        if (const Region* r = world.region(i); r != nullptr && r->isLive() && i != result.winner)
            loser = i;
    ASSERT_NE(loser, 0);
    world.state.localRegion = uint32_t(loser);
    EXPECT_FALSE(world.state.winningSet[loser >> 5] & (1u << (loser & 31)));
    const std::string text = endOfGameText(world, false);
    EXPECT_EQ(text.find("Victory"), std::string::npos) << text;
    EXPECT_EQ(text.find("Our nation"), std::string::npos) << text;
    EXPECT_NE(text.find(LOCALIZED(wintext, 4)), std::string::npos) << text;
    EXPECT_NE(text.find(LOCALIZED(uitext, 8)), std::string::npos) << text;

    // Played on: a week of days ends nothing (the passed victory date would end it again
    // the next day, now without a victory condition: with no winner).
    endNotices();
    ASSERT_TRUE(playOnAfterTheEnd(world, false));
    for (int day = 0; day < 7; ++day) {
        world.state.currentDay += 1;
        runDailyUpdate(world);
    }
    EXPECT_EQ(endNotices(), 0);
    EXPECT_EQ(world.state.gameOutcome, kOutcomeRunning);
    // Not in a network game.
    EXPECT_FALSE(playOnAfterTheEnd(world, true));

    stopSession(world, gGameApp);
    releaseWorldTables(world);
    plat::clearMessages();
}

} // namespace
