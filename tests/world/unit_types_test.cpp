// The unit-type and terrain-type records.
#include <gtest/gtest.h>

#include <climits>

#include "world/unit_types.h"

// Checks two pieces of the type tables: the step that finishes a terrain record after loading, and
// the unit-type number range with its flag columns.
TEST(TerrainType, AtlasCellBecomesEdges)
{
    struct Case { int32_t x, y, w, h, right, bottom; };
    const Case cases[] = {
        {64, 128, 32, 32, 96, 160},
        {0, 0, 0, 0, 0, 0},
        {INT32_MAX, -5, 1, INT32_MIN, INT32_MIN, INT32_MAX - 4},   // wraps, never traps
    };
    for (const Case& c : cases) {
        TerrainType t{};
        t.atlasLeft = c.x;
        t.atlasTop = c.y;
        t.atlasRight = c.w;
        t.atlasBottom = c.h;
        // The right and bottom fields come in holding width and height and leave as edges: 64 + 32
        // = 96 and 128 + 32 = 160. In the last case INT32_MAX + 1 wraps to INT32_MIN.
        finishTerrainTypeRecord(t);
        EXPECT_EQ(t.atlasLeft, c.x);
        EXPECT_EQ(t.atlasTop, c.y);
        EXPECT_EQ(t.atlasRight, c.right);
        EXPECT_EQ(t.atlasBottom, c.bottom);
    }
}

TEST(UnitType, TypeNumberRangeAndFlagColumns)
{
    EXPECT_FALSE(isUnitTypeNumber(0));
    EXPECT_TRUE(isUnitTypeNumber(1));
    EXPECT_TRUE(isUnitTypeNumber(21999));
    EXPECT_FALSE(isUnitTypeNumber(22000));
    EXPECT_FALSE(isUnitTypeNumber(-5));
    // The flag columns fill the columns between the fixed ones exactly.
    EXPECT_EQ(kUnitFlagFirstColumn + 28, kUnitFlags2FirstColumn);
    EXPECT_EQ(kUnitFlags2FirstColumn + 24, 90);
    uint32_t seen = 0;
    for (uint32_t m : kUnitFlagColumnMasks) {
        // No two columns may share a flag bit; together they cover all but four of the 32 bits.
        EXPECT_EQ(seen & m, 0u);
        seen |= m;
    }
    EXPECT_EQ(seen, 0xFFFFFFFFu & ~0x200u & ~0x1000u & ~0x4000u & ~0x8000u);
}
