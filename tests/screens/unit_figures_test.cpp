// The unit-type figures of the unit details and design pages, for two fixture types read
// against their records: a type's own figure, the figure of a unit of it (the type's per
// element times the unit's strength factor, or the unit's own), the market's class factor on
// the prices (damped toward a unit's own element count), and the figures a code hides.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>

#include "screens/unit_figures.h"
#include "tests/test_world.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"
#include "world/world_market.h"

namespace {

constexpr int kRifles = 1, kStockItem = 2;

struct Row {
    int code;
    int index;
    int type;
    bool withUnit;
    std::optional<float> expected;   // none: the code shows nothing for the subject
};

std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << "code " << r.code << " index " << r.index << " type " << r.type << (r.withUnit ? " with unit" : "");
}

class UnitFigures : public ::testing::TestWithParam<Row> {
protected:
    static void SetUpTestSuite()
    {
        World& w = theWorld();
        giveEmptyMap(w, 4, 4);
        w.unitTypes.assign(3, UnitType{});
        UnitType& a = w.unitTypes[kRifles];
        a.name = 1;
        a.unitCategory = 1;
        a.extra9 = 1;               // price group 1
        a.col23 = 4.0f;             // strength (and base cost) per element
        a.col24 = 10.0f;            // material cost
        a.col26 = 2.0f;             // weight per element
        a.col25 = 1.5f;             // supply per element
        a.col27 = 2.0f;             // fire stock one shot takes
        a.col28 = 6.0f;             // fire stock per element
        a.col32 = 5.0f;             // fuel per element
        a.col29 = 2.0e6f;           // value
        a.col14 = 100;              // crew per element
        a.col19 = 30;               // speed
        a.col30 = 12.0f;            // range
        a.col10 = 3;                // deck room
        a.col11 = 5;                // launch platforms
        a.col35[0] = 7;             // attack against infantry
        a.defenceByMode[1] = 9;     // defence in the air
        UnitType& b = w.unitTypes[kStockItem];
        b.name = 2;
        b.flags = 0x1000;           // counted by the item: the class factor is 1
        b.col23 = 1.0f;
        b.col24 = 40.0f;
        // The market's standard size of category 1 is 4 elements.
        reinterpret_cast<WorldMarket*>(w.worldMarket())->battstrdefault[1] = 4.0f;
    }
    static void TearDownTestSuite()
    {
        World& w = theWorld();
        w.unitTypes.clear();
        w.freeHexes();
    }
    // A unit of the rifles: 10 elements at a strength of 2.5.
    static CUnitList& rifles()
    {
        static CUnitList u;
        u.unitType = kRifles;
        u.strength = 2.5f;
        u.effectiveStrength = 2.0f;
        u.itemCount = 10.0f;
        u.load0 = 3.0f;
        u.load1 = 4.0f;
        u.load2 = 1.0f;
        u.experience = 0.5f;
        u.condition = 0.8f;
        u.wear = 0.1f;
        u.killCount = 2;
        u.defenceBonus = 3;
        return u;
    }
};

TEST_P(UnitFigures, ShowsTheRecordsFigure)
{
    const Row& r = GetParam();
    World& w = theWorld();
    float value = -1.0f;
    const bool shown =
        unitStatistic(w, r.code, r.index, w.unitTypes[size_t(r.type)], r.withUnit ? &rifles() : nullptr, nullptr, value);
    ASSERT_EQ(shown, r.expected.has_value());
    if (r.expected) {
        EXPECT_NEAR(value, *r.expected, 1e-3f * std::max(1.0f, std::fabs(*r.expected)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    TwoTypes, UnitFigures,
    ::testing::Values(
        // Strength: the type's per element; a unit's own.
        Row{440, 0, kRifles, false, 4.0f}, Row{440, 0, kRifles, true, 2.5f},
        // Per element, times the unit's strength factor.
        Row{464, 0, kRifles, false, 2.0f}, Row{464, 0, kRifles, true, 5.0f}, Row{466, 0, kRifles, true, 12.5f},
        Row{468, 0, kRifles, true, 15.0f}, Row{470, 0, kRifles, true, 3.75f}, Row{492, 0, kRifles, true, 250.0f},
        // The unit's own figures: nothing without a unit.
        Row{465, 0, kRifles, false, std::nullopt}, Row{465, 0, kRifles, true, 3.0f}, Row{473, 0, kRifles, true, 10.0f},
        Row{496, 0, kRifles, true, 0.1f}, Row{450, 0, kRifles, false, std::nullopt}, Row{450, 0, kRifles, true, 2.0f},
        Row{790, 0, kRifles, true, 2.0f}, Row{792, 0, kRifles, true, 8.0f}, Row{713, 0, kRifles, true, 2.0f},
        // Ratios: shots a stock gives (none without a shot's load), fuel against a full load.
        Row{494, 0, kRifles, false, 3.0f}, Row{494, 0, kStockItem, false, 0.0f},
        Row{495, 0, kRifles, true, 3.0f / (5.0f * 2.5f * 0.99f)}, Row{451, 0, kRifles, true, 13.0f},
        // The type's bytes and table entries; an entry past the table shows nothing.
        Row{472, 0, kRifles, false, 5.0f}, Row{474, 0, kRifles, false, 3.0f}, Row{477, 0, kRifles, false, 30.0f},
        Row{476, 0, kRifles, false, 12.0f}, Row{478, 0, kRifles, false, 7.0f}, Row{478, 9, kRifles, false, std::nullopt},
        Row{480, 1, kRifles, false, 9.0f}, Row{500, 4, kRifles, false, 30.0f}, Row{500, 7, kRifles, false, std::nullopt},
        // Prices at the class factor: the class's standard size for the type, the geometric
        // mean with a unit's own 10 elements, 1 for a type counted by the item; a value of 0
        // is hidden.
        Row{445, 0, kRifles, false, 16.0f}, Row{445, 0, kRifles, true, 4.0f * std::sqrt(40.0f)},
        Row{447, 0, kRifles, false, 40.9f}, Row{448, 0, kRifles, false, 16.0f * 0.04f},
        Row{433, 0, kRifles, false, 8.0e6f}, Row{433, 0, kStockItem, false, std::nullopt},
        Row{445, 0, kStockItem, false, 1.0f}, Row{447, 0, kStockItem, false, 40.9f},
        // Room aboard: the type's deck room; a unit's riders (it has none).
        Row{471, 0, kRifles, false, 3.0f}, Row{471, 0, kRifles, true, 0.0f},
        // No statistic at all.
        Row{401, 0, kRifles, false, std::nullopt}));

} // namespace
