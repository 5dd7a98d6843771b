// Hexes taken by a region's forces, ownership transfer and the region notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "military/facilities.h"
#include "military/hex_transfer.h"
#include "military/unit_routes.h"
#include "military/unit_transfer.h"
#include "nation/news.h"
#include "world/dataload.h"
#include "world/game_options.h"
#include "world/region_notices.h"
#include "tests/military/military_fixture.h"

namespace {

constexpr int kCityBase = 40;   // a base facility

struct EntryWorld : MilitaryWorld {
    GameOptions options{};

    EntryWorld() : MilitaryWorld({"......", "......", "....~~"})
    {
        World& w = *world;
        for (Hex& h : w.hexes) {
            h.owner = 1;
            h.supplyLevel = 3;
        }
        UnitType& base = w.unitTypes[kCityBase];
        base.name = newRecordText("Citadel");
        base.flags = kTypeFacility;
        base.flags2 = 0x1000;
        w.state.turnCounter = 1;
        gLoaderTargets.options = &options;   // the news filter levels: all 0
        for (int id : {1, 140, 141, 150, 167, 336, 999}) {
            NewsTemplate* t = obtainNewsTemplate(id);
            t->kindFlags = kNewsKindNews;
            t->senderKind = 1;
            t->bodies[0] = newRecordText("News");
        }
        for (int r = 1; r <= 3; ++r)
            drop(r);
    }
    ~EntryWorld()
    {
        for (int r = 1; r <= 3; ++r)
            drop(r);
        clearNewsLists(*world);
        clearNewsTemplates();
        if (gLoaderTargets.options == &options)
            gLoaderTargets.options = nullptr;
    }

    static void drop(int region)
    {
        for (RegionNotice* n = takeRegionNotices(region); n;) {
            RegionNotice* next = n->next;
            delete n;
            n = next;
        }
    }
    // The kinds of the notices pushed for a region, oldest first.
    static std::vector<int> kinds(int region)
    {
        std::vector<int> k;
        for (RegionNotice* n = takeRegionNotices(region); n;) {
            k.insert(k.begin(), n->data.kind);
            RegionNotice* next = n->next;
            delete n;
            n = next;
        }
        return k;
    }
    std::vector<int> news(int region)
    {
        std::vector<int> ids;
        for (const CLListItem* i = world->newsLists[region].last; i; i = i->prev)
            ids.push_back(static_cast<const CNewsList*>(i)->templateId);
        return ids;
    }
    // At war, with the hexes of regions at war open to both (policy 0x80).
    void atWar(int a, int b)
    {
        region(a).simulated.atWar.add(unsigned(b));
        region(b).simulated.atWar.add(unsigned(a));
        for (int r : {a, b})
            setRegionFlagsOf(region(r), regionFlagsOf(region(r)) | 0x80);
    }
};

bool has(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

} // namespace

TEST(HexEntry, TakingAnEnemyCapitalSeizesTheTreasury)
{
    EntryWorld f;
    World& w = *f.world;
    f.atWar(1, 2);
    f.region(1).simulated.capitalx = 2;
    f.region(1).simulated.capitaly = 1;
    f.region(1).treasury = 1000.0f;
    f.region(2).treasury = 0.0f;
    f.region(1).unrest = 190;
    f.region(2).unrest = 60;
    CUnitList& base = f.placeUnit(0x01000100, 1, kCityBase, 2, 1);
    base.kind = kBaseSlot;
    EXPECT_EQ(unitHexEntry(w, f.hex(2, 1), 2, 0, 8, 0, 0), 1);
    EXPECT_EQ(f.hex(2, 1).owner, 2);
    EXPECT_FLOAT_EQ(f.region(1).treasury + f.region(2).treasury, 1000.0f);
    EXPECT_FLOAT_EQ(f.region(2).treasury, 100.0f);   // a tenth; the hex holds no people
    const std::vector<int> loser = f.news(1);
    for (int id : {150, 167, 141})
        EXPECT_TRUE(has(loser, id)) << id;
    EXPECT_EQ(EntryWorld::kinds(1), (std::vector<int>{8, 4, 12}));
    // Unrest: the loser's rises by 20 (it was below 200), the taker's falls by 40 (above 50).
    EXPECT_EQ(f.region(1).unrest, 210);
    EXPECT_EQ(f.region(2).unrest, 20);
    // The facility is switched off and serves the taker.
    EXPECT_EQ(base.owner, 2);
    EXPECT_TRUE(base.simOrder.statusBits & kOrderStatusReserve);

    // An empty treasury gives the taker news 999 and nothing else.
    EntryWorld g;
    g.atWar(1, 2);
    g.region(1).simulated.capitalx = 2;
    g.region(1).simulated.capitaly = 1;
    g.region(1).treasury = 0.0f;
    g.placeUnit(0x01000100, 1, kCityBase, 2, 1).kind = kBaseSlot;
    g.world->state.localRegion = 2;
    unitHexEntry(*g.world, g.hex(2, 1), 2, 0, 8, 0, 0);
    EXPECT_TRUE(has(g.news(2), 999));
    EXPECT_FLOAT_EQ(g.region(2).treasury, 0.0f);
}

TEST(HexEntry, RelationMaskWaterAndDefenders)
{
    EntryWorld f;
    World& w = *f.world;
    // The region's own hex, and a hex whose owner is outside the mask, are not taken.
    EXPECT_EQ(unitHexEntry(w, f.hex(1, 1), 1, 0, 1, 0, 1), 0);
    EXPECT_EQ(unitHexEntry(w, f.hex(1, 1), 2, 0, 8, 0, 1), 0);
    EXPECT_EQ(f.hex(1, 1).owner, 1);
    // Unowned water is never taken; a mover of kind 2 takes no land.
    f.hex(4, 2).owner = 0;
    EXPECT_EQ(unitHexEntry(w, f.hex(4, 2), 2, 0, 0xF, 0, 1), 0);
    EXPECT_EQ(f.hex(4, 2).owner, 0);
    EXPECT_EQ(unitHexEntry(w, f.hex(1, 1), 2, 0, 0xF, 2, 1), 0);
    // Any owner: the hex changes hands and the land counts follow.
    const int before = f.region(2).landHexCount;
    EXPECT_EQ(unitHexEntry(w, f.hex(1, 1), 2, 0, 0xF, 0, 1), 1);
    EXPECT_EQ(f.hex(1, 1).owner, 2);
    EXPECT_EQ(f.region(2).landHexCount, before + 1);

    // The neighbour visit takes the neighbours at war unless a fit enemy unit defends them.
    EntryWorld g;
    g.atWar(1, 2);
    CUnitList& guard = g.placeUnit(0x01000200, 1, kRifles, 4, 0);
    guard.load1 = 0.0f;   // out of fire stock, but on its own region's hex
    EXPECT_GE(unitHexEntry(*g.world, g.hex(3, 1), 2, 1, 8, 0, 0), 1);
    EXPECT_EQ(g.hex(3, 1).owner, 2);
    // (4, 0) and its neighbours are defended by the guard; (2, 1) is not.
    EXPECT_EQ(g.hex(4, 0).owner, 1);
    EXPECT_EQ(g.hex(2, 1).owner, 2);
}

TEST(HexTransfer, PopulationShareMovesWithTheHex)
{
    EXPECT_FLOAT_EQ(hexPopulationShare(0x0006), 1024.0f);
    EXPECT_FLOAT_EQ(hexPopulationShare(0x0007), 16384.0f);
    EXPECT_FLOAT_EQ(hexPopulationShare(0x0005), 64.0f);

    EntryWorld f;
    World& w = *f.world;
    Hex& h = f.hex(2, 1);
    h.value = 0x0006;   // 1024 people
    h.secondRegion = 1;
    Region& a = f.region(1);
    Region& b = f.region(2);
    a.totalPopulation = 4096.0f;
    a.hexBasePopulation = 2048.0f;
    a.civilianPopulation = 2048.0f;
    a.popminreserve = 100.0f;
    a.gdpc = 10.0f;
    b.totalPopulation = 0.0f;
    b.gdpc = 0.0f;
    EXPECT_EQ(transferHexOwner(w, h, 1, true), 0);   // to its owner
    ASSERT_EQ(transferHexOwner(w, h, 2, true), 1);
    // Its share of the whole population: 1024 + 1024 / 2048 x 2048.
    EXPECT_FLOAT_EQ(a.totalPopulation, 2048.0f);
    EXPECT_FLOAT_EQ(a.popminreserve, 50.0f);
    EXPECT_FLOAT_EQ(a.hexBasePopulation, 1024.0f);
    EXPECT_FLOAT_EQ(b.totalPopulation, 2048.0f);
    EXPECT_FLOAT_EQ(b.civilianPopulation, 1024.0f);
    EXPECT_FLOAT_EQ(b.gdpc, 5.0f);   // from nobody: half the arrivals' value
    EXPECT_EQ(h.owner, 2);
    EXPECT_EQ(h.secondRegion, 2);

    // A share above the old owner's population leaves one person and no reserve.
    Hex& big = f.hex(3, 1);
    big.value = 0x0007;
    a.totalPopulation = 100.0f;
    a.hexBasePopulation = 0.0f;
    ASSERT_EQ(transferHexOwner(w, big, 2, false), 1);
    EXPECT_FLOAT_EQ(a.totalPopulation, 1.0f);
    EXPECT_FLOAT_EQ(a.popminreserve, 0.0f);
}

TEST(RegionNotices, WhoGetsThemAndTheClamp)
{
    EntryWorld f;
    World& w = *f.world;
    // Local: always; others: live, and on the host only when no person leads them.
    EXPECT_TRUE(hasLocalComputerPlayer(w, 1));
    EXPECT_TRUE(hasLocalComputerPlayer(w, 2));
    EXPECT_TRUE(hasLocalComputerPlayer(w, 3));
    f.region(3).status = kRegionEliminated;
    EXPECT_FALSE(hasLocalComputerPlayer(w, 3));
    f.region(3).status = kRegionComputer;
    f.networked(false);
    EXPECT_TRUE(hasLocalComputerPlayer(w, 1));
    EXPECT_FALSE(hasLocalComputerPlayer(w, 2));
    EXPECT_FALSE(hasLocalComputerPlayer(w, 3));
    f.networked(true);
    EXPECT_FALSE(hasLocalComputerPlayer(w, 2));
    EXPECT_TRUE(hasLocalComputerPlayer(w, 3));
    EXPECT_FALSE(hasLocalComputerPlayer(w, 200));

    pushRegionNotice(w, 3, 14, 25000, 24, packHex(1, 1), 0);
    RegionNotice* n = takeRegionNotices(3);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->data.value, 10000);
    EXPECT_EQ(n->data.kind, 14);
    EXPECT_EQ(n->data.wanted, 24);
    EXPECT_EQ(n->data.assigned, 0);
    EXPECT_EQ(n->next, nullptr);
    delete n;
    EXPECT_EQ(takeRegionNotices(3), nullptr);
}

TEST(RegionNotices, ConcurrentPushAndTakeLoseNothing)
{
    constexpr int kPushes = 20000;
    EntryWorld f;
    std::atomic<bool> done{false};
    int taken = 0;
    std::thread taker([&] {
        auto takeAll = [&] {
            for (RegionNotice* n = takeRegionNotices(7); n;) {
                RegionNotice* next = n->next;
                delete n;
                ++taken;
                n = next;
            }
        };
        while (!done.load())
            takeAll();
        takeAll();
    });
    for (int i = 0; i < kPushes; ++i)
        pushRegionNotice(*f.world, 7, 2, 100, 1, 0, 0);
    done.store(true);
    taker.join();
    EXPECT_EQ(taken, kPushes);
}

// The entry rights row: its sources by policy, less the blocked set, the own region always,
// unowned hexes by policy (sea movers by the inverse bit). A hex whose owner is not in the
// taker's row is not taken.
TEST(HexEntry, EntryRightsDecideWhatMayBeTaken)
{
    EntryWorld f;
    World& w = *f.world;
    Region& r = f.region(2);
    r.simulated.atWar.add(1);
    r.work.passage[0].add(3);
    r.work.passage[2].add(4);
    const struct {
        uint32_t policy;
        int kind;
        bool blocked3;
        std::vector<int> in, out;
    } cases[] = {
        {0x0, 0, false, {2}, {0, 1, 3, 4}},
        {0x20, 0, false, {2, 3}, {0, 1, 4}},
        {0x20, 2, false, {0, 2, 4}, {1, 3}},          // sea: unowned open unless 0x400
        {0x420, 2, false, {2, 4}, {0, 1, 3}},
        {0x80, 1, false, {1, 2}, {0, 3}},
        {0x1A0, 0, true, {0, 1, 2}, {3}},             // access, war, unowned; 3 blocked
        {0x40, 0, false, {2, 4, 5}, {1, 3}},          // every region outside access and war
    };
    for (const auto& k : cases) {
        setRegionFlagsOf(r, k.policy);
        r.accessBlocked.clear();
        if (k.blocked3)
            r.accessBlocked.add(3);
        RegionSet row;
        rebuildEntryRights(r, k.kind, row);
        for (int in : k.in)
            EXPECT_TRUE(row.has(unsigned(in))) << std::hex << k.policy << " kind " << k.kind << " region " << in;
        for (int out : k.out)
            EXPECT_FALSE(row.has(unsigned(out))) << std::hex << k.policy << " kind " << k.kind << " region " << out;
    }
    r.accessBlocked.clear();

    // At war, but without the war set among its entry sources the hex is not taken; any owner
    // (mask 0xF) does not look at the row.
    f.region(1).simulated.atWar.add(2);
    setRegionFlagsOf(r, 0x20);
    EXPECT_EQ(unitHexEntry(w, f.hex(1, 1), 2, 0, 8, 0, 0), 0);
    EXPECT_EQ(f.hex(1, 1).owner, 1);
    setRegionFlagsOf(r, 0x80);
    r.accessBlocked.add(1);
    EXPECT_EQ(unitHexEntry(w, f.hex(1, 1), 2, 0, 8, 0, 0), 0);
    r.accessBlocked.clear();
    EXPECT_EQ(unitHexEntry(w, f.hex(1, 1), 2, 0, 8, 0, 0), 1);
    EXPECT_EQ(f.hex(1, 1).owner, 2);
    setRegionFlagsOf(r, 0);
    EXPECT_EQ(unitHexEntry(w, f.hex(2, 1), 2, 0, 0xF, 0, 1), 1);
}

// A product facility taken in war keeps f of its items (0.9 here), or only the kept fraction
// (0.7 here) when the loser's policy guards the product it makes most of.
TEST(HexEntry, GuardedProductKeepsOnlyTheKeptFraction)
{
    const struct {
        uint32_t policy;
        uint32_t mask;
        float items;
    } cases[] = {{0x10, 1u << 2, 7.0f}, {0x0, 1u << 2, 9.0f}, {0x10, 1u << 1, 9.0f}};
    for (const auto& k : cases) {
        EntryWorld f;
        World& w = *f.world;
        f.atWar(1, 2);
        Region& loser = f.region(1);
        loser.alertlevel = 0.0f;
        loser.generalRatings[1] = 0.6f;   // at home: max(1 - 0.6 x 0.5, 0.5) = 0.7
        f.hex(1, 1).secondRegion = 1;
        setRegionFlagsOf(loser, regionFlagsOf(loser) | k.policy);
        setProductPolicyMaskOf(loser, k.mask);
        UnitType& plant = w.unitTypes[kCityBase + 1];
        plant.name = newRecordText("Plant");
        plant.flags = kTypeFacility;
        plant.flags2 = 0x20 | 0x1;
        RawProduction table{};
        table.values[1] = 1.0f;
        table.values[2] = 3.0f;   // its main product
        plant.rawProduction = addRawProductionBlock(table);
        CUnitList& p = f.placeUnit(0x01000300, 1, int16_t(kCityBase + 1), 1, 1, 10.0f);
        p.kind = 0;
        ASSERT_EQ(unitHexEntry(w, f.hex(1, 1), 2, 0, 8, 0, 0), 1);
        EXPECT_NEAR(p.itemCount, k.items, 1e-4f) << std::hex << k.policy << " " << k.mask;
    }
}
