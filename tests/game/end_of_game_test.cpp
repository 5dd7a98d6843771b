// The end of a game: every outcome the game can reach has its own words in the popup's
// message; a game decided on score, seen from a region that does not lead, reads true for it,
// and playing on goes on without the game ending again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/headless_game.h"
#include "game/session_stop.h"
#include "core/record_text.h"
#include "core/schema.h"
#include "nation/world_ranking.h"
#include "platform/files.h"
#include "world/dataload.h"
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

// Every outcome the game can reach, with the bundled texts: its message says what happened
// in words of its own (not only the closing line), the closing line offers playing on where
// the popup does, and only an outcome that leaves the local player in the game lets it play on.
TEST(EndOfGame, EveryOutcomeHasItsOwnWords)
{
    plat::setGameFolder(DUNMARK_DATA_DIR);
    ASSERT_EQ(openDataFile(".INI", "Variables", true, nullptr, kSecLocalize), S_OK);
    World world;
    world.allocateForMap();
    world.obtainRegion(1);
    world.obtainRegion(2);
    world.rebuildRegionIndex();
    world.region(1)->status = kRegionHuman;
    world.region(2)->status = kRegionComputer;
    world.region(2)->regionname = newRecordText("Kingdom of Tessar");
    world.state.localRegion = 1;
    world.state.highestRegionIndex = 2;
    worldSupport().leadingRegion = 2;
    const std::string playOn = LOCALIZED(uitext, 8), over = LOCALIZED(uitext, 9);
    ASSERT_FALSE(playOn.empty());
    ASSERT_FALSE(over.empty());
    enum Closing { kPlayOn, kOver, kNone };
    const struct {
        uint32_t outcome;
        bool network;
        const char* says;   // what the words must name
        Closing closing;
        bool out;           // the local player is out: no playing on
    } cases[] = {
        {kOutcomeHeadquartersEnd, false, "winners have been declared", kPlayOn, false},
        {kOutcomeAlliedVictory, false, "prevailed", kPlayOn, false},
        {3, false, "reached the goal", kPlayOn, false},
        {kOutcomeScoreVictory, false, "score", kPlayOn, false},
        {kOutcomeSupportVictory, false, "Victory", kPlayOn, false},
        {kOutcomeTimeoutVictory, false, "Victory", kPlayOn, false},
        {kOutcomeUnion, false, "Kingdom of Tessar", kNone, false},
        {kOutcomeUnion, true, "Kingdom of Tessar", kNone, false},
        {kOutcomeLocalOut, false, "out of the game", kNone, true},
        {kOutcomeElectionLost, false, "election", kOver, false},
        {kOutcomeNoWinner, false, "no winner", kOver, false},
        {kOutcomeHeadquartersLost, false, "headquarters", kOver, true},
    };
    std::vector<std::string> said;
    for (const auto& c : cases) {
        world.state.gameOutcome = c.outcome;
        const std::string text = endOfGameText(world, c.network);
        SCOPED_TRACE(std::to_string(c.outcome) + (c.network ? " (network): " : ": ") + text);
        EXPECT_NE(text.find(c.says), std::string::npos);
        const size_t words = text.find("\n\n");
        const std::string first = text.substr(0, words);
        EXPECT_GT(first.size(), 20u) << "no words of its own";
        EXPECT_NE(first, over);
        EXPECT_EQ(std::find(said.begin(), said.end(), first), said.end()) << "the words of another outcome";
        said.push_back(first);
        const std::string closing = words == std::string::npos ? "" : text.substr(words + 2);
        EXPECT_EQ(closing, c.closing == kPlayOn ? playOn : c.closing == kOver ? over : "");
        EXPECT_EQ(localPlayerOut(c.outcome), c.out);
        if (!c.network) {
            EXPECT_EQ(playOnAfterTheEnd(world, false), !c.out);
        }
        world.state.victoryDay = 0;
    }
    worldSupport().leadingRegion = 0;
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
