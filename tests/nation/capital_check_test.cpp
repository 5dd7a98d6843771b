// The capital check, elimination, the hand-over of an eliminated region's hexes and the
// release of its units.
#include <gtest/gtest.h>

#include <string>

#include "world/game_outcome.h"
#include "world/localized_texts.h"
#include "world/peer_session.h"
#include "world/unit_record.h"
#include "nation/capital_check.h"
#include "nation/treaty_kinds.h"
#include "tests/sim_fixture.h"

namespace {

// A peer session that keeps the chat lines it is asked to send.
struct ChatRecorder : PeerSession {
    std::vector<std::string> lines;
    void sendChatNotice(const char* line) override { lines.emplace_back(line); }
};

// Regions 1 (columns 0..4) and 2 (columns 5..9) of the fixture, and region 3 holding the
// four hexes (4..5, 1..2) between them; every hex is supplied.
struct CapitalWorld : SimWorld {
    CapitalWorld() {
        world->obtainRegion(3);
        world->rebuildRegionIndex();
        region(3).status = kRegionComputer;
        world->state.turnCounter = 1;
        for (Hex& h : world->hexes) h.supplyLevel = 2;
        for (int x = 4; x <= 5; ++x)
            for (int y = 1; y <= 2; ++y) hex(x, y).owner = 3;
        for (int id : {328, 334, 335, 358, 455, 995, 996, 997}) addNewsTemplate(id);
        gLocalizedTexts.localphrases[88] = newRecordText("Region %d (%s) is out of the game.");
        previousSession = &peerSession();
        installPeerSession(&chat);
        plat::clearMessages();
    }
    ~CapitalWorld() {
        installPeerSession(previousSession);
        freeRecordText(gLocalizedTexts.localphrases[88]);
        gLocalizedTexts.localphrases[88] = 0;
        releaseTreatyKinds();
    }
    ChatRecorder chat;
    PeerSession* previousSession = nullptr;
    Hex& hex(int x, int y) { return *world->hexAt(x, y); }
    // Region r as the day's hex pass leaves it: its hex count and people.
    void countDay(int r, float people = 1000.0f) {
        int n = 0;
        for (const Hex& h : world->hexes) n += h.owner == r;
        region(r).work.counterAWork = n;
        region(r).civilianPopulation = people;
    }
    CUnitList& addUnit(uint32_t id, int owner, uint32_t position, uint32_t flags = kUnitPlaced) {
        auto unit = std::make_unique<CUnitList>();
        unit->id = id;
        unit->owner = uint8_t(owner);
        unit->unitType = 1;
        unit->position = position;
        unit->stateFlags = flags;
        CUnitList* stored = world->storeUnit(std::move(unit));
        CLListItem::addtail(world->units, stored);
        return *stored;
    }
};

} // namespace

// A region at war with the eliminated one takes every hex it can reach, strict sweep after
// strict sweep, even where another neighbour borders more of them.
TEST(HandOver, StrictSweepsGoToTheRegionAtWar) {
    CapitalWorld f;
    f.region(2).simulated.atWar.add(3);
    f.region(3).status = kRegionEliminated;
    handOverHexes(*f.world, 3);
    for (int x = 4; x <= 5; ++x)
        for (int y = 1; y <= 2; ++y) EXPECT_EQ(f.hex(x, y).owner, 2) << x << "," << y;
}

// Without a war the neighbours with most hexes around take each hex (a hex's second region
// wins when it is among them), hexes handed over in a sweep do not count until the next,
// and a hex that only the world entity borders goes to the heir.
TEST(HandOver, LenientSweepsByNeighboursThenTheHeir) {
    CapitalWorld f;
    f.hex(5, 2).secondRegion = 1;
    f.hex(0, 0).owner = 3;
    f.hex(0, 1).owner = f.hex(1, 0).owner = 0;
    f.region(3).regard[2] = 1.0f;                 // region 3 stood best with region 2
    f.region(3).status = kRegionEliminated;
    handOverHexes(*f.world, 3);
    EXPECT_EQ(f.hex(4, 1).owner, 1);
    EXPECT_EQ(f.hex(5, 1).owner, 2);
    EXPECT_EQ(f.hex(4, 2).owner, 1);
    EXPECT_EQ(f.hex(5, 2).owner, 1) << "its second region is among the counted neighbours";
    EXPECT_EQ(f.hex(0, 0).owner, 2) << "the heir";
}

// Eliminated on a played day: its hexes and units pass on, the news and the chat line go
// out once, and the game goes on while two regions remain.
TEST(Elimination, WithoutCapitalOnTheFirstDay) {
    CapitalWorld f;
    f.region(2).simulated.atWar.add(3);
    f.countDay(3);
    f.hex(0, 5).owner = 0;
    CUnitList& onLand = f.addUnit(1, 3, packHex(5, 1));
    CUnitList& special = f.addUnit(2, 3, packHex(5, 1), kUnitPlaced | kUnitTypeFlag800);
    CUnitList& nowhere = f.addUnit(3, 3, packHex(0, 5));
    CUnitList& carrier = f.addUnit(4, 1, packHex(1, 1));
    CUnitList& aboard = f.addUnit(5, 3, packHex(0, 5));
    aboard.carrier = &carrier;

    regionCapitalPass(*f.world, f.region(3), 0, kOutcomeLastStanding, kOutcomeLocalOut);
    EXPECT_EQ(f.region(3).status, kRegionEliminated);
    EXPECT_EQ(f.hex(4, 1).owner, 2);
    EXPECT_EQ(onLand.owner, 2);
    EXPECT_TRUE(special.stateFlags & kUnitRemoved) << "no successor: removed";
    EXPECT_TRUE(nowhere.stateFlags & kUnitRemoved) << "no owner under it, no capital, no key hex";
    EXPECT_EQ(aboard.owner, 1) << "the owner under its carrier";
    EXPECT_EQ(f.templates(1), (std::vector<int>{358, 997}));
    ASSERT_EQ(f.chat.lines.size(), 1u);
    EXPECT_NE(f.chat.lines[0].find('3'), std::string::npos) << f.chat.lines[0];
    EXPECT_EQ(f.world->state.gameOutcome, 0u);
    EXPECT_TRUE(f.notices().empty());

    regionCapitalPass(*f.world, f.region(3), 0, kOutcomeLastStanding, kOutcomeLocalOut);
    EXPECT_EQ(f.news(1).size(), 2u) << "an eliminated region is not checked again";
    EXPECT_EQ(f.chat.lines.size(), 1u);
}

TEST(Elimination, OnThePreStartDayQuietly) {
    CapitalWorld f;
    f.world->state.turnCounter = 0;
    f.countDay(3);
    regionCapitalPass(*f.world, f.region(3), 0, kOutcomeLastStanding, kOutcomeLocalOut);
    EXPECT_EQ(f.region(3).status, kRegionEliminated);
    EXPECT_TRUE(f.chat.lines.empty());
}

// The game's end: the last region standing wins; the local player out alone loses; a
// region whose loss ends the game ends it for all.
TEST(Elimination, OutcomesAndNotices) {
    const struct { int gone; bool lossEnds; int alsoGone; uint32_t outcome; uintptr_t notice; uint32_t winners; } cases[] = {
        {2, false, 3, kOutcomeLastStanding, kEventWon, 0x2},
        {1, false, 0, kOutcomeLocalOut, kEventLost, 0},
        {3, true, 0, kOutcomeLastStanding, kEventWon, 0x6},
        {2, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        CapitalWorld f;
        if (c.alsoGone) f.region(c.alsoGone).status = kRegionEliminated;
        if (c.lossEnds) f.region(c.gone).scenarioFlags |= kRegionLossForceEnd;
        f.countDay(c.gone);
        f.region(c.gone).simulated.capitalx = f.region(c.gone).simulated.capitaly = 0;
        regionCapitalPass(*f.world, f.region(c.gone), 0, kOutcomeLastStanding, kOutcomeLocalOut);
        EXPECT_EQ(f.world->state.gameOutcome, c.outcome) << c.gone;
        EXPECT_EQ(f.world->state.winningSet[0], c.winners) << c.gone;
        const auto codes = f.notices();
        EXPECT_EQ(codes, c.notice ? std::vector<uintptr_t>{c.notice} : std::vector<uintptr_t>{}) << c.gone;
    }
}

// Every other region forgets the eliminated one: relation sets and treaties in both copies.
TEST(Elimination, RelationsAndTreatiesCleared) {
    CapitalWorld f;
    gRegionalTreatyKinds[5].present = 1;
    Region& r = f.region(1);
    for (const bool copy : {false, true}) {
        r.block(copy).allied.add(3);
        r.block(copy).peace.add(3);
        r.block(copy).treaties[5].add(3);
    }
    regionCapitalPass(*f.world, f.region(3), 1, kOutcomeLastStanding, kOutcomeLocalOut);
    for (const bool copy : {false, true}) {
        EXPECT_FALSE(r.block(copy).allied.has(3));
        EXPECT_FALSE(r.block(copy).peace.has(3));
        EXPECT_FALSE(r.block(copy).treaties[5].has(3));
    }
    EXPECT_FLOAT_EQ(f.region(3).refpopulation, 0.0f);
}

// The day's capital check: the capital follows the candidate when it stands on an unfit
// hex or one another region took; with the single-capital victory rule a lost capital ends
// the region.
TEST(CapitalCheck, CapitalFollowsTheCandidate) {
    CapitalWorld f;
    Region& r = f.region(1);
    f.countDay(1);
    f.hex(1, 1).flags |= kHexUrban;
    r.capitalCandidate = packHex(1, 1);
    f.hex(2, 2).flags &= uint8_t(~kHexUrban);     // the capital's hex can no longer hold it
    regionCapitalPass(*f.world, r, 0, kOutcomeLastStanding, kOutcomeLocalOut);
    EXPECT_EQ(r.simulated.capitalx, 1);
    EXPECT_EQ(r.immediate.capitaly, 1);
    EXPECT_EQ(f.templates(1), (std::vector<int>{455, 328}));

    f.hex(1, 1).owner = 2;
    r.capitalCandidate = packHex(3, 3);
    regionCapitalPass(*f.world, r, 0, kOutcomeLastStanding, kOutcomeLocalOut);
    EXPECT_EQ(r.simulated.capitalx, 3);
    EXPECT_EQ(f.news(1).back()->args[1], 2u) << "news 335 names the taker";
    EXPECT_EQ(r.status, kRegionHuman);

    f.world->setup.head.svictorycond = 1;
    f.hex(3, 3).owner = 2;
    regionCapitalPass(*f.world, r, 0, kOutcomeLastStanding, kOutcomeLocalOut);
    EXPECT_EQ(r.status, kRegionEliminated);
}
