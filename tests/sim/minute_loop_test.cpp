// The minute loop's arithmetic, generator and hex pass: period, pacing, quota, the
// shift-register sequence, visibility decay and supply spread and decay.
#include <gtest/gtest.h>

#include <set>

#include "sim/minute_loop.h"
#include "sim/world_invariants.h"
#include "tests/sim_fixture.h"

TEST(MinuteLoop, PeriodOfMinutesLeft) {
    const struct { int32_t left; uint8_t period; } cases[] = {
        {1440, 0}, {1321, 0}, {1320, 1}, {1201, 1}, {1200, 2}, {121, 10}, {120, 11}, {1, 11}};
    for (const auto& c : cases) EXPECT_EQ(periodForMinutesLeft(c.left), c.period) << c.left;
}

TEST(MinuteLoop, PacingArithmetic) {
    const struct { uint32_t speed, t0, now; bool fast; uint32_t sleep; } cases[] = {
        {1, 1000, 1000, false, 1000},     // one minute a second
        {10, 1000, 1030, false, 70},      // 100 ms share, 30 used
        {250, 0, 0, false, 0},            // a 4 ms share is never slept
        {200, 0, 0, false, 5},
        {10, 0, 500, false, 0},           // overran its share
        {0, 0, 0, false, 0},              // paused
        {1, 0, 0, true, 0},               // fast turns
        {1, 0xFFFFFFF0u, 0x10, false, 968},   // the tick count wrapped
    };
    for (const auto& c : cases)
        EXPECT_EQ(pacingDelay(c.speed, c.t0, c.now, c.fast), c.sleep) << c.speed << " " << c.now;
}

TEST(MinuteLoop, HexQuota) {
    EXPECT_EQ(hexQuotaFor(60), 1);
    EXPECT_EQ(hexQuotaFor(239), 1);
    EXPECT_EQ(hexQuotaFor(240), 2);
    EXPECT_EQ(hexQuotaFor(10000), 42);
}

TEST(MinuteLoop, ShiftRegisterVisitsEveryStateOnce) {
    std::set<uint32_t> seen;
    uint32_t state = 1;
    for (int i = 0; i < 4095; ++i) {
        state = stepShiftRegister(state);
        EXPECT_GE(state, 1u);
        EXPECT_LE(state, 4095u);
        seen.insert(state);
    }
    EXPECT_EQ(seen.size(), 4095u);
    EXPECT_EQ(state, 1u);   // period 4095
    EXPECT_EQ(stepShiftRegister(1), 0x800u);   // bit 0 feeds back into bit 11
    EXPECT_EQ(stepShiftRegister(2), 1u);
}

TEST(MinuteLoop, HexPassCoversSmallMapInOneCycle) {
    SimWorld f;
    World& w = *f.world;
    for (Hex& h : w.hexes) { h.owner = 1; h.supplyLevel = 1; }
    w.state.hexQuota = 1;
    w.state.shiftRegister = 1;
    // 60 draws of 4095 fall on the map; one pass per minute visits one of them.
    int minutes = 0;
    while (minutes < 60) { runHexPass(w, nullptr); ++minutes; }
    for (const Hex& h : w.hexes) EXPECT_EQ(h.supplyLevel, 0) << "every hex decayed once";
}

TEST(MinuteLoop, VisibilityDecayAndRenewal) {
    SimWorld f;
    World& w = *f.world;
    uint8_t sight[60] = {};
    w.hexes[0].owner = 2;                 // someone else's hex
    sight[0] = 100;
    w.hexes[1].owner = 1;                 // the local player's, class 2
    w.hexes[1].flags = 2;
    sight[1] = 250;
    w.hexes[2].owner = 1;
    w.hexes[2].flags = 3;
    sight[2] = 5;
    hexVisibility(w, sight, 0, 0);
    hexVisibility(w, sight, 1, 0);
    hexVisibility(w, sight, 2, 30);
    EXPECT_EQ(sight[0], 90);
    EXPECT_EQ(sight[1], 240);
    EXPECT_EQ(sight[2], 254);             // 240 + 30, capped
    f.region(1).work.sharedSight.add(2);
    sight[0] = 0;
    hexVisibility(w, sight, 0, 0);
    EXPECT_EQ(sight[0], 30);
}

TEST(MinuteLoop, SupplySpreadsFromSourceAndDecays) {
    SimWorld f;
    World& w = *f.world;
    for (TerrainType& t : w.terrainTypes) t.landSupplyCost = 10;   // land cost 10 everywhere
    for (Hex& h : w.hexes) h.owner = 1;
    f.region(1).work.passage[0].add(1);
    // Source at (4, 2): index 24.
    Hex& src = w.hexes[24];
    src.terrain = 0x20;
    src.supplyLevel = 200;
    w.hexes[14].supplyLevel = 50;          // neighbour 1 (up) of an even column
    hexSupply(w, 24);
    EXPECT_EQ(src.supplyLevel, 200) << "a source never loses supply";
    EXPECT_EQ(w.hexes[14].supplyLevel, 71) << "raised by S/10 + 1";
    EXPECT_EQ(w.hexes[23].supplyLevel, 21) << "from 0: S/10 + 1";

    // An unconnected hex above 6 loses 60, then 1 more.
    Hex& lone = w.hexes[57];
    lone.supplyLevel = 100;
    hexSupply(w, 57);
    EXPECT_EQ(lone.supplyLevel, 39);
    lone.supplyLevel = 5;
    hexSupply(w, 57);
    EXPECT_EQ(lone.supplyLevel, 4);
}

TEST(MinuteLoop, SupplyStopsAtClosedBorders) {
    SimWorld f;
    World& w = *f.world;
    for (TerrainType& t : w.terrainTypes) t.landSupplyCost = 10;
    for (Hex& h : w.hexes) h.owner = 2;
    Hex& src = w.hexes[24];
    src.owner = 1;
    src.terrain = 0x20;
    src.supplyLevel = 200;
    f.region(1).work.passage[0].add(1);    // region 2 is not open to region 1
    hexSupply(w, 24);
    EXPECT_EQ(w.hexes[14].supplyLevel, 0);
    EXPECT_TRUE(f.region(1).work.contact.has(2));
}

// The pass reads supply levels and owners from the world's packed copy; the same visits made
// hex by hex on the hexes themselves must leave every level, visibility and contact as the
// pass does, at the map's edges and corners (wrapping or not) and after levels and owners
// changed behind the copy.
TEST(MinuteLoop, SupplyPassThroughTheCopyMatchesHexByHex) {
    for (const bool wraps : {false, true}) {
        plat::forceFloatMode();
        auto fa = std::make_unique<World>(), fb = std::make_unique<World>();
        World* worlds[2] = {fa.get(), fb.get()};
        uint32_t seed = wraps ? 7u : 3u;
        auto next = [&seed] { seed = seed * 1103515245u + 12345u; return (seed >> 16) & 0x7FFF; };
        std::vector<Hex> map(40 * 24);
        for (Hex& h : map) {
            const uint32_t r = next();
            h.owner = uint8_t(r % 7 == 0 ? 0 : 1 + r % 2);
            h.terrain = uint8_t(r % 4 | (r % 11 == 0 ? 0x20 : 0) | (r % 13 == 0 ? 0x40 : 0));
            h.flags = uint8_t(r % 5 == 0 ? 0x08 : 0);
            h.supplyLevel = uint8_t(next() % 256);
        }
        for (World* w : worlds) {
            giveEmptyMap(*w, 40, 24);
            w->hexes = map;
            for (int id = 1; id <= 2; ++id) w->obtainRegion(id);
            w->rebuildRegionIndex();
            if (wraps) w->header.flags |= kMapWrapsEastWest;
            for (size_t t = 0; t < w->terrainTypes.size(); ++t) {
                w->terrainTypes[t].landSupplyCost = t == 3 ? 0 : int32_t(5 + 7 * t);
                w->terrainTypes[t].seaSupplyCost = t == 3 ? 12 : 0;
                w->terrainTypes[t].terrainFlags = t == 3 ? kTerrainWater : 0;
            }
            w->region(1)->work.passage[0].add(1);
            w->region(1)->work.passage[1].add(1);
            w->region(2)->work.passage[0].add(2);
            w->region(2)->work.passage[0].add(1);
            w->state.hexQuota = 60;
            w->state.shiftRegister = 1;
            w->state.localRegion = 1;
            w->setup.head.ruleFlags |= kRuleFogOfWar;
        }
        World& a = *worlds[0];
        World& b = *worlds[1];
        std::vector<uint8_t> sightA(a.hexes.size(), 0), sightB(b.hexes.size(), 0);
        for (int minute = 0; minute < 300; ++minute) {
            if (minute == 150) {
                // A level changed outside the pass, as a hand-over does, and marked.
                for (World* w : worlds) w->hexes[41].supplyLevel = 250;
                a.supplyLevelsChanged();
            }
            if (minute == 100 || minute == 220) {
                // Hand-overs while the copy is kept: owned hexes left empty, unowned ones taken.
                for (size_t i = size_t(minute); i < a.hexes.size(); i += 37) {
                    const uint8_t owner = a.hexes[i].owner == 0 ? uint8_t(1 + i % 2) : 0;
                    for (World* w : worlds) w->hexes[i].owner = owner;
                    a.hexOwnerChanged(a.hexes[i]);
                }
            }
            runHexPass(a, sightA.data());
            int32_t visited = 0;
            while (visited < b.state.hexQuota) {
                b.state.shiftRegister = stepShiftRegister(b.state.shiftRegister);
                for (uint32_t i = b.state.shiftRegister - 1; i < b.hexes.size(); i += 4095, ++visited) {
                    hexVisibility(b, sightB.data(), i, 0);
                    hexSupply(b, i);
                }
            }
            for (size_t i = 0; i < a.hexes.size(); ++i) {
                ASSERT_EQ(a.hexes[i].supplyLevel, b.hexes[i].supplyLevel)
                    << "hex " << i << " minute " << minute << (wraps ? " wrapping" : "");
                ASSERT_EQ(sightA[i], sightB[i]) << "hex " << i << " minute " << minute;
            }
        }
        for (int r = 1; r <= 2; ++r)
            for (unsigned other = 0; other < 256; ++other)
                EXPECT_EQ(a.region(r)->work.contact.has(other), b.region(r)->work.contact.has(other)) << r << " " << other;
        EXPECT_EQ(checkWorldInvariants(a, nullptr), 0);
    }
}
