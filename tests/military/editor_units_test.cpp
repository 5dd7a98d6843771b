// The map editor's default units: a hex with placed units but no settlement gets one (the
// harbour kind when a placed unit's type asks for it), a hex that has one gets none, and the
// placed units are turned to face their hex.
#include <gtest/gtest.h>

#include <vector>

#include "military/editor_units.h"
#include "tests/military/military_fixture.h"
#include "world/unit_record.h"

namespace {

std::vector<CUnitList*> unitsOn(World& w, const Hex& hex)
{
    std::vector<CUnitList*> out;
    for (CUnitList* u = w.unitFromHandle(hex.units); u != nullptr; u = u->nextInHex)
        out.push_back(u);
    return out;
}

TEST(EditorUnits, DefaultSettlementsOnlyWhereNoneStands)
{
    MilitaryWorld f({"....", "...."});
    World& w = *f.world;
    for (int n : {21003, 21006}) {
        UnitType& t = w.unitTypes[size_t(n)];
        t.name = newRecordText(n == 21003 ? "Settlement" : "Harbour");
        t.flags = kTypeFacility;
        t.col13 = 1;
        finishUnitTypeRecord(t);
    }
    // (1,0): a placed airbase, a structure already: nothing new, and it faces a quarter turn.
    CUnitList& base = f.placeUnit(10, 1, kAirbase, 1, 0);
    // (2,1): a placed unit of a type flagged for harbours, not a structure: a harbour comes.
    w.unitTypes[kCruiser].flags |= 0x10;
    CUnitList& ship = f.placeUnit(11, 1, kCruiser, 2, 1);
    ship.stateFlags |= kUnitPlaced;
    // (3,1): a unit that is not placed: nothing.
    f.placeUnit(12, 1, kRifles, 3, 1);

    placeDefaultHexUnits(w);

    EXPECT_EQ(unitsOn(w, f.hex(1, 0)).size(), 1u);
    EXPECT_FLOAT_EQ(base.facing, 1.5707964f);
    const std::vector<CUnitList*> harbour = unitsOn(w, f.hex(2, 1));
    ASSERT_EQ(harbour.size(), 2u);
    const CUnitList* made = harbour[0] == &ship ? harbour[1] : harbour[0];
    EXPECT_EQ(made->unitType, 21006);
    EXPECT_EQ(made->kind, kUnitKindStructure);
    EXPECT_EQ(made->owner, 1);
    EXPECT_EQ(unitsOn(w, f.hex(3, 1)).size(), 1u);

    // Run again: every hex with placed units has its settlement now.
    placeDefaultHexUnits(w);
    EXPECT_EQ(unitsOn(w, f.hex(2, 1)).size(), 2u);
}

} // namespace
