// The minute loop's arithmetic, generator and hex pass: period, pacing, quota, the
// shift-register sequence, visibility decay and supply spread and decay.
#include <gtest/gtest.h>

#include <set>

#include "sim/minute_loop.h"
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
