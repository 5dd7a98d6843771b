// The land and production lists on a small world built here: facilities grouped by class and
// ordered by their hex's name, unnamed hexes by their column and row, facility counts per
// product, the facility types the region may build; the chosen row kept across a refresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "military/unit_types.h"
#include "screens/economy_lists.h"
#include "screens/list_filter.h"
#include "screens/unit_build.h"
#include "tests/test_world.h"
#include "world/dataload.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"
#include "world/world_market.h"

namespace {

constexpr int kFactory = 30, kDepot = 31, kPlain = 32;

class EconomyLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        World& w = theWorld();
        giveEmptyMap(w, 40, 30);
        w.unitTypes.assign(size_t(kUnitTypeSlots), UnitType{});
        for (int id = 1; id <= 2; ++id)
            w.obtainRegion(id)->worldavail = regionLetterMask("A");   // as a started game holds it
        w.rebuildRegionIndex();
        w.state.highestRegionIndex = 2;
        RawProduction output{};
        output.values[3] = 2.0f;   // ore
        output.values[8] = 1.0f;   // manufactures
        UnitType& factory = type(kFactory, "Factory", 0);
        factory.flags2 |= kUnitTypeMayHaveRawProduction;   // as every reader of the rules gives it
        factory.rawProduction = addRawProductionBlock(output);
        type(kDepot, "Depot", 1);
        type(kPlain, "Plain", 0).flags = 0;   // not a facility type
        worldMarketOf(w)->battstrdefault[3] = 1.0f;   // the types' build size
        listFilterState() = ListFilterState{};
        list.obRect[2] = 300;
        list.obRect[3] = 400;
        list.buildParts();
    }
    void TearDown() override
    {
        World& w = theWorld();
        w.clearCursorState();
        w.freeUnits();
        w.freeSlots();
        w.freeHexes();
        w.unitTypes.clear();
    }
    UnitType& type(int n, const char* name, uint8_t classGroup)
    {
        UnitType& t = theWorld().unitTypes[size_t(n)];
        t.name = newRecordText(name);
        t.allowedRegions = newRecordText("A");
        t.flags = kTypeFacility;
        t.extra9 = classGroup;
        t.unitCategory = 3;
        return t;
    }
    // A facility of the type for the owner on (x, y), listed in the world's units.
    CUnitList& facility(uint32_t id, uint8_t owner, int16_t typeId, int x, int y, uint8_t cls)
    {
        auto unit = std::make_unique<CUnitList>();
        unit->id = id;
        unit->owner = owner;
        unit->unitType = typeId;
        unit->position = packHex(x, y);
        unit->unitClass = cls;
        unit->stateFlags = kUnitPlaced;
        CUnitList* stored = theWorld().storeUnit(std::move(unit));
        CLListItem::addsorted(theWorld().units, stored);
        return *stored;
    }
    void nameHex(int x, int y, const char* name)
    {
        Hex* hex = theWorld().hexAt(x, y);
        hex->text = newRecordText(name);
        hex->flags |= kHexHasText;
    }
    std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        for (Cobjects* r = list.rows->firstChild; r != nullptr; r = r->next)
            out.push_back(r->obSysuse != 0 ? std::string("[").append(std::to_string(r->obSysuse)).append("]")
                                           : std::string(textOf(static_cast<Cobstring*>(r))));
        return out;
    }
    Region& region(int i) { return *theWorld().region(i); }
    Coblistbox list;
};

// Text rows: class headers, the open class's facilities by hex name, unnamed hexes last as
// their column and row, equal names in the unit list's order, other owners and other classes
// only counted where they belong.
TEST_F(EconomyLists, LandFacilitiesByClassAndHexName)
{
    CHap header;
    header.root = new Cobbox();
    header.root->obRect[3] = 17;
    CHap* const noEntries[4] = {};
    World& w = theWorld();
    nameHex(2, 3, "Zell");
    nameHex(7, 1, "Arden");
    nameHex(9, 9, "Arden");
    facility(0x01000005, 1, kFactory, 5, 12, 0);   // unnamed
    facility(0x01000002, 1, kFactory, 2, 3, 0);
    facility(0x01000003, 1, kFactory, 9, 9, 0);    // Arden, met first
    facility(0x01000004, 1, kFactory, 7, 1, 0);    // Arden, met second
    facility(0x01000006, 1, kDepot, 4, 4, 1);
    facility(0x02000001, 2, kFactory, 6, 6, 0);    // another region's
    CUnitList& removed = facility(0x01000007, 1, kFactory, 8, 8, 0);
    removed.stateFlags |= kUnitRemoved;

    // No chosen hex: the list stays as it was.
    list.setViewIndex(1);
    fillLandFacilityList(w, list, region(1), -1, false, true, &header, noEntries);
    EXPECT_EQ(list.rows->firstChild, nullptr);

    w.setCursorHex(1, 1);
    fillLandFacilityList(w, list, region(1), -1, false, true, &header, noEntries);
    EXPECT_EQ(texts(), (std::vector<std::string>{"[1]", "Arden", "Arden", "Zell", "X:005 Y:012", "[2]", "[3]", "[4]"}));
    // The two Ardens keep the unit list's order: the hex of the unit with the lower id first.
    EXPECT_EQ(list.rows->firstChild->next->obUdef, int32_t(packHex(9, 9)));
    const int32_t* counts = listFilterState().viewCounters();
    EXPECT_EQ(counts[0], 4);
    EXPECT_EQ(counts[1], 1);

    // The second class opened; the chosen row survives a refresh.
    list.setViewIndex(2);
    fillLandFacilityList(w, list, region(1), -1, false, true, &header, noEntries);
    EXPECT_EQ(texts(), (std::vector<std::string>{"[1]", "[2]", "X:004 Y:004", "[3]", "[4]"}));
    list.selectRowById(int32_t(packHex(4, 4)), false, true, false);
    fillLandFacilityList(w, list, region(1), -1, false, true, &header, noEntries);
    ASSERT_NE(list.selected, nullptr);
    EXPECT_EQ(list.selected->obUdef, int32_t(packHex(4, 4)));

    // Scope 2 lifts the owner condition.
    listFilterState().facilityScope = 2;
    list.setViewIndex(1);
    fillLandFacilityList(w, list, region(1), -1, false, true, &header, noEntries);
    EXPECT_EQ(listFilterState().viewCounters()[0], 5);
    list.clearRows(false);
}

// Each producing facility counts once for every product it makes; eleven rows, one a product.
TEST_F(EconomyLists, ProductionCountsPerProduct)
{
    CHap row;
    row.root = new Cobbox();
    row.root->obRect[3] = 17;
    World& w = theWorld();
    facility(0x01000001, 1, kFactory, 1, 2, 0);
    facility(0x01000002, 1, kFactory, 3, 2, 0);
    facility(0x01000003, 1, kDepot, 4, 2, 1);       // makes nothing
    facility(0x02000001, 2, kFactory, 5, 2, 0);     // another region's
    fillProductionCountList(w, list, region(1), &row);
    const int32_t* counts = listFilterState().productFacilities;
    EXPECT_EQ(counts[3], 2);
    EXPECT_EQ(counts[8], 2);
    EXPECT_EQ(counts[0], 0);
    int rows = 0;
    for (Cobjects* r = list.rows->firstChild; r != nullptr; r = r->next)
        EXPECT_EQ(r->obUdef, rows++);
    EXPECT_EQ(rows, 11);
    listFilterState().facilityScope = 1;
    fillProductionCountList(w, list, region(1), nullptr);
    EXPECT_EQ(counts[3], 3);
    list.clearRows(false);
}

// Facility types by name (sort column 0) or newest first; a type the region does not know, one
// whose allowed-region letters leave the region out, or one kept for the map editor, is left
// out while a game runs; the group mask keeps a class group.
TEST_F(EconomyLists, FacilityTypesTheRegionMayBuild)
{
    World& w = theWorld();
    fillFacilityTypeList(w, list, region(1), false, 0, nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Depot", "Factory"}));
    list.setSortColumn(1);
    fillFacilityTypeList(w, list, region(1), false, 0, nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Depot", "Factory"}));   // 31 before 30
    EXPECT_EQ(list.rows->firstChild->obUdef, kDepot);
    list.setSortColumn(0);
    fillFacilityTypeList(w, list, region(1), false, 0x100, nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Factory"}));
    // In a game the region must know the type, and the type must not be the map editor's.
    w.unitTypes[size_t(kDepot)].knownBy[0] = 0x2;   // region 1 knows the depot
    fillFacilityTypeList(w, list, region(1), true, 0, nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Depot"}));
    w.unitTypes[size_t(kFactory)].knownBy[0] = 0x2;
    // Known, but meant for regions of letter B alone (region 1 is of letter A): not placed, not
    // listed; the letters of both lists it again.
    UnitType& depot = w.unitTypes[size_t(kDepot)];
    replaceRecordText(depot.allowedRegions, "B");
    EXPECT_FALSE(mayPlaceType(w, depot, 1));
    fillFacilityTypeList(w, list, region(1), true, 0, nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Factory"}));
    replaceRecordText(depot.allowedRegions, "AB");
    EXPECT_TRUE(mayPlaceType(w, depot, 1));
    w.unitTypes[size_t(kDepot)].col5 = 1;   // kept for the map editor
    fillFacilityTypeList(w, list, region(1), true, 0, nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Factory"}));
    fillFacilityTypeList(w, list, region(1), false, 0, nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Depot", "Factory"}));
    list.clearRows(false);
}

// The defence fields of a type: class bits with the defence bit, Z, A, D and the mask.
void defend(UnitType& t, uint32_t flags, uint32_t flags2, uint8_t zone, uint8_t area, uint8_t point, uint8_t mask)
{
    t.flags |= flags;
    t.flags2 |= flags2;
    t.col107[0] = kDefenceFacilityBit;
    t.col107[1] = zone;
    t.col107[2] = area;
    t.col107[3] = point;
    t.col93to102[8] = mask;
}

// The group of a facility type for each defence class: area defences by their mask, point
// defences by their sub-class (land, air by the airfield bit, sea by the port bit), other
// works only with no cover at all; types without the defence bit never.
TEST_F(EconomyLists, DefenceGroupsByClass)
{
    const uint8_t saved[kDefenceClasses] = {gDefenceClassMasks[0], gDefenceClassMasks[1], gDefenceClassMasks[2],
                                            gDefenceClassMasks[3]};
    const uint8_t masks[kDefenceClasses] = {0x1, 0x2, 0x4, 0x8};
    std::copy(std::begin(masks), std::end(masks), gDefenceClassMasks);
    struct Case {
        const char* what;
        uint32_t flags, flags2;
        uint8_t zone, area, point, mask;
        int groups[5];   // for every class (-1), then classes 0..3
    };
    const Case cases[] = {
        {"air cover", 0x10, 0, 0, 3, 0, 0x2, {0, -1, 0, -1, -1}},
        {"air cover with a point defence", 0x10, 0x100, 0, 3, 4, 0xA, {0, -1, 0, -1, 0}},
        {"point defence at a port", 0x18, 0, 0, 0, 5, 0, {1, -1, -1, 1, -1}},
        {"point defence at an airfield", 0x10, 0x100, 0, 0, 5, 0, {1, -1, 1, -1, -1}},
        {"point defence on land", 0x10, 0, 0, 0, 5, 0, {1, 1, -1, -1, -1}},
        {"a local work (zone 1)", 0x10, 0, 1, 3, 5, 0x1, {2, -1, -1, -1, -1}},
        {"not a key structure", 0, 0, 0, 3, 5, 0x1, {2, -1, -1, -1, -1}},
        {"no cover and no defence", 0x10, 0, 0, 0, 0, 0, {2, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        UnitType t{};
        defend(t, c.flags, c.flags2, c.zone, c.area, c.point, c.mask);
        for (int k = -1; k < kDefenceClasses; ++k)
            EXPECT_EQ(defenceGroupOf(t, k), c.groups[k + 1]) << c.what << ", class " << k;
    }
    UnitType plain{};
    plain.flags = 0x10;
    plain.col107[3] = 5;
    EXPECT_EQ(defenceGroupOf(plain, -1), -1);   // no defence bit
    std::copy(std::begin(saved), std::end(saved), gDefenceClassMasks);
}

// The list: a header per group with the group's count, the open group's facilities under its
// whole-group row, by their hex's name; the facility on the chosen hex is chosen, else the
// first row of the open group; other regions' facilities are left out at scope 0.
TEST_F(EconomyLists, DefenceFacilitiesByGroupAndHexName)
{
    const uint8_t saved[kDefenceClasses] = {gDefenceClassMasks[0], gDefenceClassMasks[1], gDefenceClassMasks[2],
                                            gDefenceClassMasks[3]};
    const uint8_t masks[kDefenceClasses] = {0x1, 0x2, 0x4, 0x8};
    std::copy(std::begin(masks), std::end(masks), gDefenceClassMasks);
    World& w = theWorld();
    defend(type(40, "Radar", 0), 0x10, 0, 0, 3, 0, 0x2);
    defend(type(41, "Fort", 0), 0x10, 0, 0, 0, 6, 0);
    defend(type(42, "Wall", 0), 0x10, 0, 0, 0, 0, 0);
    nameHex(3, 3, "Osk");
    nameHex(4, 4, "Brel");
    const CUnitList& osk = facility(0x01000001, 1, 40, 3, 3, 0);
    const CUnitList& brel = facility(0x01000002, 1, 40, 4, 4, 0);
    facility(0x01000003, 1, 41, 5, 5, 0);
    facility(0x01000004, 1, 42, 6, 6, 0);
    facility(0x02000001, 2, 40, 7, 7, 0);          // another region's
    facility(0x01000005, 1, kFactory, 8, 8, 0);    // no defence

    auto make = [](const char* name) {
        auto p = std::make_unique<CHap>();
        p->root = new Cobbox();
        p->root->obRect[3] = 17;
        (void)name;
        return p;
    };
    const auto header = make("header"), all = make("all"), entry = make("entry");
    auto rows = [&] {
        std::vector<std::string> out;
        for (Cobjects* r = list.rows->firstChild; r != nullptr; r = r->next) {
            const CUnitList* u = r->obSysuse == 0 && r->obUdef > 0 ? w.unitFromHandle(uint32_t(r->obUdef)) : nullptr;
            if (r->obSysuse != 0)
                out.push_back(std::string("[").append(std::to_string(r->obSysuse)).append("]"));
            else
                out.push_back(u != nullptr ? std::string("unit ").append(std::to_string(u->id & 0xFF)) : "all");
        }
        return out;
    };
    list.setViewIndex(1);
    fillDefenceFacilityList(w, list, region(1), -1, header.get(), all.get(), entry.get());
    EXPECT_EQ(rows(), (std::vector<std::string>{"[1]", "all", "unit 2", "unit 1", "[2]", "[3]"}));
    const int32_t* counts = listFilterState().viewCounters();
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 1);
    // Nothing chosen and no chosen hex: the group's first row.
    ASSERT_NE(list.selected, nullptr);
    EXPECT_EQ(list.selected->obSysuse, 0);
    EXPECT_EQ(list.selected->obUdef, 0);
    // A facility on the chosen hex is chosen as its row is added.
    list.clearRows(false);
    list.selected = nullptr;
    w.setCursorHex(3, 3);
    fillDefenceFacilityList(w, list, region(1), -1, header.get(), all.get(), entry.get());
    ASSERT_NE(list.selected, nullptr);
    EXPECT_EQ(list.selected->obUdef, int32_t(osk.handle));
    // Land (class 0) has no area defence: the radars are left out, the fort counts.
    fillDefenceFacilityList(w, list, region(1), 0, header.get(), all.get(), entry.get());
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[1], 1);
    (void)brel;
    list.clearRows(false);
    std::copy(std::begin(saved), std::end(saved), gDefenceClassMasks);
}

} // namespace
