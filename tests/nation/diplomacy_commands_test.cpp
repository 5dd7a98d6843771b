// Diplomacy commands: war and the victim's answer, surrender, world-market membership and
// cancelling the loans a region pays to another.
#include <gtest/gtest.h>

#include <string>

#include "sim/executor.h"
#include "nation/diplomacy_commands.h"
#include "nation/news.h"
#include "platform/files.h"
#include "world/dataload.h"
#include "world/game_options.h"
#include "world/loans.h"
#include "tests/command_fixture.h"

namespace {

// Gives the diplomacy tests a world of three regions. The destructor body runs before the base
// fixture is torn down, so the loan list is emptied while the world still exists.
struct DiplomacyWorld : CommandWorld {
    DiplomacyWorld() { world->state.highestRegionIndex = 3; }
    ~DiplomacyWorld() { clearList(world->loans); }

    // Counts the waiting commands that match on type, acting region and first argument alone; the
    // minute they fall due plays no part. For a war declaration a0 is the target, so queued(0xB1,
    // 3, 1) counts region 3 declaring war on region 1.
    int queued(uint32_t type, uint8_t regionIndex, uint32_t a0) {
        int n = 0;
        for (const CLListItem* i = world->commandQueue.first; i; i = i->next) {
            const GameCommand& c = static_cast<const CCmdQueList*>(i)->command;
            // The comparison chain is a bool, so each match adds 1 and each mismatch 0.
            n += c.type == type && c.region == regionIndex && c.a0 == a0;
        }
        return n;
    }
};

} // namespace

TEST(DiplomacyCommands, WarNeedsAnotherLiveRegionNotYetAtWar)
{
    DiplomacyWorld f;
    // The third argument picks the run: 0 works on the immediate block, 1 on the simulated one.
    // The last is the target region.
    declareWarCommand(*f.world, f.region(1), 1, 1);
    EXPECT_FALSE(f.region(1).simulated.atWar.has(1)) << "not on oneself";
    f.region(2).status = kRegionEliminated;
    declareWarCommand(*f.world, f.region(1), 1, 2);
    EXPECT_FALSE(f.region(1).simulated.atWar.has(2)) << "not on an eliminated region";

    declareWarCommand(*f.world, f.region(1), 1, 3);
    EXPECT_TRUE(f.region(1).simulated.atWar.has(3));
    EXPECT_EQ(f.region(1).simulated.defcon, 2);
    EXPECT_EQ(f.queued(0xB1, 3, 1), 1) << "the computer-led victim declares war back";
    // Read after the first declaration, so that the repeat below is measured against the grievance
    // that one already left.
    const float grievance = f.region(3).grievance[1];
    declareWarCommand(*f.world, f.region(1), 1, 3);
    EXPECT_EQ(f.queued(0xB1, 3, 1), 1) << "a second declaration changes nothing";
    EXPECT_EQ(f.region(3).grievance[1], grievance);
}

TEST(DiplomacyCommands, TheVictimsAnswerRunsAtItsMinute)
{
    DiplomacyWorld f;
    // Region 1 declares war on region 3, this time through the executor instead of by a direct
    // call.
    GameCommand cmd = CommandWorld::command(0xB1, 1, 3);
    CommandData none;
    executeCommand(*f.world, cmd, none, 1);
    EXPECT_TRUE(f.region(3).immediate.atWar.has(1)) << "the answer's immediate run";
    // Moves the clock far enough for the queued answer to fall due. Until the queue is drained,
    // only region 3's immediate block shows the war.
    f.world->state.minuteCounter = 100;
    drainDueCommands(*f.world);
    EXPECT_TRUE(f.region(3).simulated.atWar.has(1));
    // This is what ends the exchange: if an answer to an answer were queued, the two regions would
    // go on declaring war on each other.
    EXPECT_EQ(f.queued(0xB1, 1, 3), 0) << "the first declarer is already at war: no further answer";
}

TEST(DiplomacyCommands, AVictimLedFromAnotherMachineDoesNotAnswerHere)
{
    DiplomacyWorld f;
    declareWarCommand(*f.world, f.region(3), 1, 2);
    EXPECT_EQ(f.queued(0xB1, 2, 3), 1) << "outside a network game every region is decided here";
    // Starts the networked half with an empty queue. The declarations below also use new pairs of
    // regions, because a repeated one would queue nothing.
    clearCommandQueue(*f.world);
    f.networked(false);
    declareWarCommand(*f.world, f.region(3), 1, 1);
    EXPECT_EQ(f.queued(0xB1, 1, 3), 1) << "the local player's region";
    declareWarCommand(*f.world, f.region(1), 1, 2);
    EXPECT_EQ(f.queued(0xB1, 2, 1), 0) << "a person on another machine decides";
}

TEST(DiplomacyCommands, SurrenderHandsOverTheLand)
{
    DiplomacyWorld f;
    f.world->hexAt(1, 1)->owner = 2;
    f.world->hexAt(2, 1)->owner = 2;
    // Both sides list the war, so the later check on region 1's set shows that the surrender
    // removed an entry that was there.
    f.region(2).simulated.atWar.add(1);
    f.region(1).simulated.atWar.add(2);
    // The immediate run only notes whom region 2 surrenders to; hexes, status and treaties change
    // in the simulated run below.
    diplomaticActionCommand(*f.world, f.region(2), 0, 1);
    EXPECT_EQ(f.region(2).immediate.surrenderedTo, 1);
    diplomaticActionCommand(*f.world, f.region(2), 1, 1);
    EXPECT_EQ(f.world->hexAt(1, 1)->owner, 1);
    EXPECT_EQ(f.world->hexAt(2, 1)->supplyLevel, 2);
    EXPECT_EQ(f.region(2).status, kRegionEliminated);
    EXPECT_FALSE(f.region(1).simulated.atWar.has(2));
    EXPECT_FALSE(f.region(1).simulated.allied.has(2)) << "allied, then forgotten with the eliminated region";
    // Unlike the allied set, this one still names region 2 after its elimination.
    EXPECT_TRUE(f.region(1).mirroredTreatySet(14)->has(2));
}

// A surrender with merge hands each hex over with its people and makes it the winner's home.
TEST(DiplomacyCommands, SurrenderWithMergeMovesPeopleAndHome)
{
    DiplomacyWorld f;
    Hex& h = *f.world->hexAt(1, 1);
    h.owner = 2;
    h.secondRegion = 2;
    h.value = 4000;   // 4,000 people
    f.region(2).totalPopulation = 10000.0f;
    f.region(2).hexBasePopulation = 4000.0f;
    f.region(1).totalPopulation = 50000.0f;
    diplomaticActionCommand(*f.world, f.region(2), 1, 1, true);
    EXPECT_EQ(h.owner, 1);
    EXPECT_EQ(h.secondRegion, 1) << "the winner's home now";
    EXPECT_EQ(h.supplyLevel, 2);
    // 50,000 + 4,000: of the loser's 10,000 people only those living on the hex change sides.
    EXPECT_FLOAT_EQ(f.region(1).totalPopulation, 54000.0f);
    EXPECT_FLOAT_EQ(f.region(1).hexBasePopulation, 4000.0f);
    EXPECT_EQ(f.region(2).status, kRegionEliminated);
}

TEST(DiplomacyCommands, JoiningTheWorldMarketTwiceTakesTheFeeOnce)
{
    DiplomacyWorld f;
    Region& r = f.region(1);
    r.treasury = 1000.0f;
    r.gdp = 10000.0f;
    r.worldintegrity = 1.0f;
    // Each round is a full command, immediate run then simulated run. The pending flag is raised
    // by the first and cleared by the second, even when the region is already a member.
    for (int i = 0; i < 2; ++i) {
        r.setWorldMarketMembership(*f.world, 0, 1);
        EXPECT_TRUE(r.immediate.flags & kBlockMembershipPending);
        r.setWorldMarketMembership(*f.world, 1, 1);
    }
    // The fee is 0.01 x 10000 x 0.05 = 5, leaving 995; a second charge would leave 990.
    EXPECT_FLOAT_EQ(r.treasury, 1000.0f - 0.01f * 10000.0f * 0.05f);
    EXPECT_TRUE(r.simulated.flags & kBlockWorldMarketMember);
    EXPECT_FALSE(r.immediate.flags & kBlockMembershipPending);
}

TEST(DiplomacyCommands, CancellingLoansKeepsThoseTheOtherPays)
{
    DiplomacyWorld f;
    CLoans* pays = new CLoans();
    pays->state = kLoanOpen;
    pays->borrower = 1;
    pays->counterparty = 3;
    CLoans* receives = new CLoans();
    // The copy has to come before the two parties are swapped, or it would overwrite them with 1
    // and 3 again.
    receives->copyFields(*pays);
    receives->borrower = 3;
    receives->counterparty = 1;
    // The list holds both loans from here on, and the fixture's destructor clears it; the test
    // must not delete them itself.
    CLListItem::addtail(f.world->loans, pays);
    CLListItem::addtail(f.world->loans, receives);
    cancelLoansFromCommand(*f.world, f.region(1), 0, 3);
    EXPECT_EQ(pays->state, kLoanOpen) << "the immediate run changes nothing";
    cancelLoansFromCommand(*f.world, f.region(1), 1, 3);
    EXPECT_EQ(pays->state, kLoanClosed);
    EXPECT_EQ(receives->state, kLoanOpen);
}

// A declaration of war reaches the region that declared it and the region it falls on, each
// with its mail and a status line, from the bundled news: the declarer's as the world's news
// of the war, the other side's as the attack on it.
TEST(DiplomacyCommands, BothSidesOfADeclarationHearOfIt)
{
    plat::setGameFolder(DUNMARK_DATA_DIR);
    GameOptions options;
    options.setDefaults();
    // The loader reaches the options through this global, which points at a local variable and so
    // must be reset before the test ends.
    gLoaderTargets = LoaderTargets{nullptr, nullptr, nullptr, &options, nullptr};
    ASSERT_EQ(openDataFile(".CSV", "NEWSITEMS"), S_OK);
    // Runs the same declaration in a fresh world for each side: once with the declarer as the
    // local region, once with the victim.
    for (const int local : {1, 3}) {
        DiplomacyWorld f;
        // News is filed only after the first turn.
        f.world->state.turnCounter = 1;
        f.world->state.localRegion = uint32_t(local);
        // The status lines are global and outlive each world, so lines of the first round would
        // otherwise satisfy the second.
        clearStatusLineList();
        declareWarCommand(*f.world, f.region(1), 1, 3);
        std::string subjects;
        // News lists are looked up by the region's index, not by its number.
        for (const CLListItem* i = f.world->newsLists[f.region(local).index].first; i; i = i->next)
            subjects += static_cast<const CNewsList*>(i)->subject.value_or("") + "; ";
        EXPECT_NE(subjects.find("War declared"), std::string::npos) << local << ": " << subjects;
        bool line = false;
        for (const CLListItem* i = statusLines().first; i; i = i->next)
            line |= static_cast<const CStatusLines*>(i)->text.find("declares war on") != std::string::npos;
        EXPECT_TRUE(line) << local;
    }
    // Status lines, templates and loader targets are shared by the whole test program; leaving
    // them filled would change what later tests see.
    clearStatusLineList();
    clearNewsTemplates();
    gLoaderTargets = LoaderTargets{};
}
