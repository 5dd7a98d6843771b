// A game saved during a network session resumes from what every peer's copy holds alike:
// the commands in flight are gone, the copies for the screens are the simulated ones, units
// made at issue by a dropped command are gone and the command counters count on from the
// shared world's ids. Network saves are named after the game every peer started.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "game/headless_game.h"
#include "game/network_resume.h"
#include "game/session_stop.h"
#include "nation/research_queue.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "platform/messages.h"
#include "screens/game_app.h"
#include "world/commands.h"
#include "world/hex.h"
#include "world/region.h"
#include "world/session_files.h"
#include "world/settings.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

TEST(NetworkSaveNames, AResumedSaveKeepsTheNameItsGameBeganWith)
{
    const struct {
        const char* startedAs;
        const char* gameName;
    } cases[] = {
        {"Sixteen Realms", "Sixteen Realms"},
        {"MPSAVE-Sixteen Realms-12345-QV", "Sixteen Realms"},
        {"MPSAVE-Evening game-7", "Evening game"},
        {"MPSAVE-a-b-99-QV", "a-b"},
        {"MPAUTOSAVE-4242-QV", "MPAUTOSAVE-4242-QV"},   // names no game: kept whole
        {"MPSAVE--12-QV", "MPSAVE--12-QV"},               // nothing between: kept whole
        {"MPSAVE-plain-QV", "MPSAVE-plain-QV"},           // no number: not a network save's name
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sharedGameName(c.startedAs), c.gameName) << c.startedAs;
}

class NetworkResume : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::setGameFolder(DUNMARK_DATA_DIR);
        plat::forceFloatMode();
        loadRegistrySettings(nullptr, gRegistrySettings, gNetworkSettings);
        gRegistrySettings.sysSleepTurnprocDef = 0;
        folder_ = std::filesystem::temp_directory_path() / ("dunmark-network-resume-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        gRegistrySettings.saveGamePath = (folder_ / "").string();
    }
    void TearDown() override
    {
        stopSession(theWorld(), gGameApp);
        releaseWorldTables(theWorld());
        plat::clearMessages();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::filesystem::path folder_;
};

TEST_F(NetworkResume, TheResumedWorldHoldsOnlyWhatEveryPeerShares)
{
    HeadlessOptions run;
    run.days = 1;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    World& world = theWorld();

    // What one peer's copy held beside the shared world: commands in flight, a region's
    // screen copy ahead of the simulation, an order edited at issue, a unit made at issue on
    // a hex, and counters of its own.
    for (uint32_t minute : {5u, 9u}) {
        GameCommand command{};
        initCommandHeader(world, command, kCmdDeclareWar);
        command.time = world.state.minuteCounter + minute;
        auto* queued = new CCmdQueList(command, CommandData());
        CLListItem::addsorted(world.commandQueue, queued);
    }
    Region* region = world.region(1);
    ASSERT_NE(region, nullptr);
    region->immediate.taxRates[0] += 0.25f;
    region->editsInFlight = 2;
    region->commandCounter = 0xFFFFF0;

    CUnitList* ordered = nullptr;
    CUnitList* madeAtIssue = nullptr;
    uint32_t highestOfRegion1 = 0;
    for (CLListItem* item = world.units.first; item != nullptr; item = item->next) {
        auto* unit = static_cast<CUnitList*>(item);
        if ((unit->stateFlags & kUnitPlaced) && unit->inHexList && madeAtIssue == nullptr && unit->owner != 1)
            madeAtIssue = unit;
        else if (ordered == nullptr)
            ordered = unit;
    }
    ASSERT_NE(ordered, nullptr);
    ASSERT_NE(madeAtIssue, nullptr);
    ordered->viewOrder.orderFlags ^= 0x1;
    ordered->editsInFlight = 1;
    madeAtIssue->stateFlags |= kUnitPending;
    const uint32_t madeId = madeAtIssue->id;
    Hex* madeHex = world.hexAt(int16_t(madeAtIssue->position & 0xFFFF), int16_t(madeAtIssue->position >> 16));
    ASSERT_NE(madeHex, nullptr);
    for (CLListItem* item = world.units.first; item != nullptr; item = item->next) {
        const auto* unit = static_cast<const CUnitList*>(item);
        if (unit->id >> 24 == 1 && unit != madeAtIssue)
            highestOfRegion1 = std::max(highestOfRegion1, unit->id & 0xFFFFFFu);
    }
    for (const CLListHead& list : world.researchLists)
        for (const CLListItem* item = list.first; item != nullptr; item = item->next)
            if (const auto* project = static_cast<const CResearchList*>(item); project->id >> 24 == 1)
                highestOfRegion1 = std::max(highestOfRegion1, project->id & 0xFFFFFFu);
    ASSERT_GT(highestOfRegion1, 0u);

    EXPECT_EQ(settleNetworkSave(world), 2);

    EXPECT_EQ(world.commandQueue.count, 0);
    EXPECT_EQ(world.commandQueue.first, nullptr);
    EXPECT_EQ(std::memcmp(&region->immediate, &region->simulated, sizeof region->simulated), 0);
    EXPECT_EQ(region->editsInFlight, 0);
    EXPECT_EQ(std::memcmp(&ordered->viewOrder, &ordered->simOrder, sizeof ordered->simOrder), 0);
    EXPECT_EQ(ordered->editsInFlight, 0);
    // The unit made at issue is off its hex and out of the unit list.
    EXPECT_EQ(world.findUnitById(madeId), nullptr);
    EXPECT_TRUE(madeAtIssue->stateFlags & kUnitRemoved);
    for (const CUnitList* u = world.unitFromHandle(madeHex->units); u != nullptr; u = u->nextInHex)
        EXPECT_NE(u, madeAtIssue);
    // Counting goes on from the shared ids, not from what this copy had numbered.
    EXPECT_EQ(region->commandCounter, highestOfRegion1);
}

} // namespace
