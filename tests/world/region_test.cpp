// Region record layout and the mirrored treaty sets.
#include <gtest/gtest.h>
#include <memory>
#include "world/region.h"

// Fills every word of five mirrored sets and of the key hexes with ones, then checks that the
// region's other fields still hold their values, so sets sharing storage with those fields would
// show up. The second test covers the bit set itself: adding, removing, and ignoring a number past
// 255.
TEST(Region, MirroredTreatySetsHaveTheirOwnStorage)
{
    auto region = std::make_unique<Region>();
    region->gdp = 5.0f;
    region->gdpc = 7.0f;
    region->simulated.table[0] = 42;
    for (int kind : {13, 14, 15, 18, 30}) {
        RegionSet* set = region->mirroredTreatySet(kind);
        ASSERT_NE(set, nullptr) << kind;
        for (uint32_t& w : set->words)
            w = 0xFFFFFFFFu;
    }
    for (uint32_t& h : region->keyHexes)
        h = 0xFFFFFFFFu;
    EXPECT_EQ(region->gdp, 5.0f);
    EXPECT_EQ(region->gdpc, 7.0f);
    EXPECT_EQ(region->simulated.table[0], 42u);
    EXPECT_EQ(region->mirroredTreatySet(3), nullptr);
    EXPECT_EQ(region->mirroredTreatySet(31), nullptr);
    EXPECT_NE(region->mirroredTreatySet(13), region->mirroredTreatySet(30));
}

TEST(Region, RegionSetBitsAndRange)
{
    RegionSet set{};
    set.add(0);
    set.add(37);
    set.add(255);
    set.add(256);   // outside the set: ignored
    EXPECT_TRUE(set.has(0));
    EXPECT_TRUE(set.has(37));
    EXPECT_TRUE(set.has(255));
    EXPECT_FALSE(set.has(256));
    // 37 = 32 + 5, so it lands in bit 5 of word 1.
    EXPECT_EQ(set.words[1], 1u << 5);
    set.remove(37);
    EXPECT_FALSE(set.has(37));
}
