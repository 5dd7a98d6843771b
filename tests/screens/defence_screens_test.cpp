// The defence department's design page on a small world: the design lists by class and the
// missiles by launch platform (with their header rows and the open group), what a type
// costs, whether the region may field it or a later model, and the production slots.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "military/hex_units.h"
#include "military/spotting.h"
#include "military/unit_types.h"
#include "platform/files.h"
#include "platform/clock.h"
#include "screens/game_app.h"
#include "screens/list_filter.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/status_lines.h"
#include "screens/unit_build.h"
#include "tests/test_world.h"
#include "world/commands.h"
#include "world/game_options.h"
#include "world/game_setup.h"
#include "world/region.h"
#include "world/technology.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"

namespace {

constexpr int kLocal = 1;

// Types: 1 Rifles (land, class 0), 2 Guards (land, class 0, level 5), 3 Tanks (land, class 2),
// 4 Fighters (air), 5 Depot (a facility), 6 Cruise missile (platforms 0 and 2), 7 Ballistic
// missile (level 9), 8 a base that builds ground units, 9 a base that builds aircraft.
class DefenceScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        installScreenHooks();
        World& w = theWorld();
        giveEmptyMap(w, 12, 10);
        giveComputerRegions(w, 2, kLocal);
        Region& r = *w.region(kLocal);
        r.worldavail = 0xFFFFFFFFu;
        r.techlevel = 3.5f;
        w.unitTypes.assign(10, UnitType{});
        type(1, "Rifles");
        type(2, "Guards").col6 = 5;
        type(3, "Tanks").classByte = 2;
        type(4, "Fighters").unitCategory = 4;
        type(5, "Depot").flags |= kTypeFacility;
        UnitType& cruise = type(6, "Cruise missile");
        cruise.flags |= kTypeMissile;
        cruise.col11 = 0x5;
        UnitType& ballistic = type(7, "Ballistic missile");
        ballistic.flags |= kTypeMissile;
        ballistic.col11 = 0x1;
        ballistic.col6 = 9;
        for (const auto& [id, mask] : {std::pair{8, 0x7Fu}, std::pair{9, 0x7E80u}}) {
            UnitType& base = type(id, id == 8 ? "Barracks" : "Airbase");
            base.flags |= kTypeFacility;
            base.flags2 |= 0x10;
            base.col93to102[0] = uint8_t(id == 8 ? 2 : 3);
            base.col105 = mask;
        }
        resetSelectionState();
        gGameApp.mode = kAppGameRunning;
        panel.root = root = new Cobbox();
        root->owner = &panel;
    }
    void TearDown() override
    {
        World& w = theWorld();
        gGameApp.mode = kAppMenus;
        listFilterState().buildBranch = 0;
        for (UnitType& t : w.unitTypes)
            freeRecordText(t.name);
        w.state.localRegion = 0;
        w.state.highestRegionIndex = 0;
        w.freeUnits();
        w.freeSlots();
        w.freeHexes();
    }
    // A fieldable type of the land branch at full size (price 1), unless changed.
    UnitType& type(int id, const char* name)
    {
        UnitType& t = theWorld().unitTypes[size_t(id)];
        t.name = newRecordText(name);
        t.col13 = 1;
        t.flags |= 0x1000;
        return t;
    }
    CUnitList& unit(uint32_t id, int16_t typeId, uint32_t position)
    {
        World& w = theWorld();
        auto u = std::make_unique<CUnitList>();
        u->id = id;
        u->owner = kLocal;
        u->unitType = typeId;
        u->position = position;
        u->stateFlags = kUnitPlaced;
        CUnitList* stored = w.storeUnit(std::move(u));
        CLListItem::addsorted(w.units, stored);
        linkUnitIntoHex(w, *stored);
        return *stored;
    }
    static std::vector<std::pair<int, int32_t>> entries(const TypeGroups& g) { return g.entries; }
    // The build page's build button pressed with the type chosen: the first status line it
    // leaves ("" for none).
    std::string pressBuild(int32_t typeId)
    {
        auto* build = new Cobstring();
        build->obAction = 442;
        build->obUdefxc[1] = 1;
        build->obUdefxc[3] = 40;
        addChild(build, root);
        screenState().slots[40].subject = typeId;
        panel.activateWidget(build);
        const std::vector<std::string> lines = currentStatusLines(theWorld(), plat::tickCount());
        clearShownStatusLines();
        return lines.empty() ? std::string() : lines.front();
    }
    CHap panel;
    Cobjects* root = nullptr;
};

TEST_F(DefenceScreens, DesignListsGroupTheBranchByClassAndTheMissilesByPlatform)
{
    World& w = theWorld();
    // Land: the level-5 Guards are a design the region may have later; the facility, the
    // air type and the missiles (of the missiles' own branch) are not land designs.
    TypeGroups land = designGroups(w, kLocal, 0, -1, 0);
    EXPECT_EQ(land.counts[0], 2);
    EXPECT_EQ(land.counts[2], 1);
    EXPECT_EQ(entries(land), (std::vector<std::pair<int, int32_t>>{{0, 2}, {0, 1}, {2, 3}}));
    EXPECT_EQ(entries(designGroups(w, kLocal, 0, 2, 0)), (std::vector<std::pair<int, int32_t>>{{2, 3}}));
    EXPECT_EQ(entries(designGroups(w, kLocal, 0, 0, 1)), (std::vector<std::pair<int, int32_t>>{{0, 2}, {0, 1}}));
    EXPECT_EQ(entries(designGroups(w, kLocal, 1, -1, 0)), (std::vector<std::pair<int, int32_t>>{{0, 4}}));

    // Missiles (the design page's, whatever the region has): the cruise missile under both of
    // its platforms; the ballistic one is past the region's technology level.
    TypeGroups missiles = missileDesignGroups(w, kLocal, -1, false);
    EXPECT_EQ(entries(missiles), (std::vector<std::pair<int, int32_t>>{{0, 6}, {2, 6}}));
    EXPECT_EQ(missiles.counts[1], 0);
    w.region(kLocal)->techlevel = 9.0f;
    EXPECT_EQ(missileDesignGroups(w, kLocal, 0, false).counts[0], 2);
    EXPECT_EQ(entries(missileDesignGroups(w, kLocal, 0, false)),
              (std::vector<std::pair<int, int32_t>>{{0, 7}, {0, 6}}));
}

// The build lists offer the designs the region has (its bit in the type's buildable-by set,
// both technologies known) within its technology level, the missiles too; the console's
// all-units mode offers every type. An order for a type the region has not (a choice left from
// before, a script's), or one whose allowed-region letters leave the region out, sends nothing,
// and the build button says why; the lists leave out a type whose letters leave the region out.
TEST_F(DefenceScreens, TheBuildListsOfferTheDesignsTheRegionHasAndTheOrderRefusesTheOthers)
{
    World& w = theWorld();
    clearCommandQueue(w);
    w.technologies.assign(2, Technology{});
    w.technologies[1].level = 1;
    for (int id : {1, 2, 3, 6, 7})
        w.unitTypes[size_t(id)].knownBy[kLocal >> 3] |= uint8_t(1u << (kLocal & 7));
    w.unitTypes[2].knownBy[0] = 0;                // Guards: not a design of ours
    w.unitTypes[3].prerequisiteTechs[1] = 1;      // Tanks: a technology we do not know yet
    w.unitTypes[6].prerequisiteTechs[0] = 1;      // the cruise missile too
    EXPECT_EQ(buildableTypes(w, kLocal, 0, 0), (std::vector<int32_t>{1}));
    EXPECT_TRUE(entries(missileDesignGroups(w, kLocal, -1, true)).empty());
    w.technologies[1].knownBy.add(kLocal);
    EXPECT_EQ(buildableTypes(w, kLocal, 0, 0), (std::vector<int32_t>{1, 3}));
    // The ballistic missile is ours but past our technology level.
    EXPECT_EQ(entries(missileDesignGroups(w, kLocal, -1, true)), (std::vector<std::pair<int, int32_t>>{{0, 6}, {2, 6}}));
    gGameOptions.flags3 |= kOptionAllUnits;
    EXPECT_EQ(buildableTypes(w, kLocal, 0, 0), (std::vector<int32_t>{2, 1, 3}));
    EXPECT_EQ(entries(missileDesignGroups(w, kLocal, 0, true)), (std::vector<std::pair<int, int32_t>>{{0, 7}, {0, 6}}));
    EXPECT_TRUE(mayOrderType(w, w.unitTypes[2], kLocal));
    gGameOptions.flags3 &= ~kOptionAllUnits;

    unit(1, 8, packHex(2, 2));    // the barracks that builds land units
    EXPECT_EQ(issueBuildOrder(w, 2, 1), 0);
    EXPECT_EQ(w.commandQueue.count, 0u);
    EXPECT_EQ(issueBuildOrder(w, 1, 2), 2);
    EXPECT_EQ(w.commandQueue.count, 2u);
    // The Rifles meant for regions of letter C alone, ours of letter A: not ours to order
    // (the console's all-units mode orders them all the same).
    clearCommandQueue(w);
    w.region(kLocal)->worldavail = regionLetterMask("A");
    UnitType& rifles = w.unitTypes[1];
    rifles.allowedRegions = newRecordText("C");
    EXPECT_FALSE(mayOrderType(w, rifles, kLocal));
    // Nor listed, beside the Tanks of letter A; nor the cruise missile of letter C.
    w.unitTypes[3].allowedRegions = newRecordText("A");
    w.unitTypes[6].allowedRegions = newRecordText("C");
    EXPECT_EQ(buildableTypes(w, kLocal, 0, 0), (std::vector<int32_t>{3}));
    EXPECT_TRUE(entries(missileDesignGroups(w, kLocal, -1, true)).empty());
    freeRecordText(w.unitTypes[3].allowedRegions);
    freeRecordText(w.unitTypes[6].allowedRegions);
    EXPECT_EQ(issueBuildOrder(w, 1, 1), 0);
    EXPECT_EQ(w.commandQueue.count, 0u);
    gGameOptions.flags3 |= kOptionAllUnits;
    EXPECT_TRUE(mayOrderType(w, rifles, kLocal));
    gGameOptions.flags3 &= ~kOptionAllUnits;
    replaceRecordText(rifles.allowedRegions, "AC");
    EXPECT_TRUE(mayOrderType(w, rifles, kLocal));
    freeRecordText(rifles.allowedRegions);
    w.region(kLocal)->worldavail = 0xFFFFFFFFu;
    // A missile is bought in one lot of the count, at no base.
    clearCommandQueue(w);
    EXPECT_EQ(issueBuildOrder(w, 6, 3), 1);
    ASSERT_EQ(w.commandQueue.count, 1u);
    const GameCommand& lot = static_cast<CCmdQueList*>(w.commandQueue.first)->command;
    EXPECT_EQ(lot.type, uint32_t(kCmdProduceStockUnit));
    EXPECT_EQ(lot.a0, 6u);
    EXPECT_EQ(lot.a1, 3u);

    clearCommandQueue(w);
    EXPECT_EQ(pressBuild(2), "We do not have the design of Guards");   // chosen before they were lost
    EXPECT_EQ(w.commandQueue.count, 0u);
    w.technologies.clear();
}

// An order goes to a base that builds the unit's carrier kind, as the daily pass asks of the
// base a unit is built at: the cursor hex's base when it does, else the best base for that
// kind; an airfield whose category word happens to have a ship's category bit builds no ship.
// A region with no base for the kind is refused, and the build button says why.
TEST_F(DefenceScreens, AnOrderGoesToABaseThatBuildsTheUnitsCarrierKind)
{
    World& w = theWorld();
    clearCommandQueue(w);
    w.unitTypes.resize(12);
    w.unitTypes[9].col105 = 0x7EFF;          // the airbase takes ground units too, and has bit 6
    UnitType& sloop = type(10, "Sloop");
    sloop.unitCategory = 6;
    sloop.extra9 = 2;                        // a surface ship: carrier kind 2
    UnitType& yard = type(11, "Yard");
    yard.flags |= kTypeFacility;
    yard.flags2 |= 0x10;
    yard.col93to102[0] = 2;
    yard.col105 = 0x1F8000;
    for (int id : {1, 10})
        w.unitTypes[size_t(id)].knownBy[kLocal >> 3] |= uint8_t(1u << (kLocal & 7));
    const uint32_t airbase = packHex(1, 1), yardA = packHex(4, 4), yardB = packHex(6, 6);
    for (uint32_t h : {airbase, yardA, yardB})
        w.hexAt(packedHexX(h), packedHexY(h))->owner = kLocal;
    unit(1, 9, airbase);
    auto orderedAt = [&](int typeId, uint32_t cursor) -> uint32_t {
        clearCommandQueue(w);
        w.setCursorHex(packedHexX(cursor), packedHexY(cursor));
        if (issueBuildOrder(w, typeId, 1) != 1 || w.commandQueue.count != 1)
            return 0;
        return static_cast<CCmdQueList*>(w.commandQueue.first)->command.position;
    };

    // No base of ours builds ships: refused, with a word.
    EXPECT_EQ(orderedAt(10, airbase), 0u);
    EXPECT_EQ(w.commandQueue.count, 0u);
    EXPECT_EQ(findBestBuildBase(w, kLocal, 2), 0u);
    EXPECT_EQ(pressBuild(10), "No base of ours builds Sloop");
    EXPECT_EQ(w.commandQueue.count, 0u);

    unit(2, 11, yardA);
    unit(3, 11, yardB);
    const struct {
        int type;
        uint32_t cursor, want;
    } cases[] = {
        {10, airbase, yardA},   // the cursor's base builds no ships: the best yard (the first on ties)
        {10, yardB, yardB},     // the cursor's own yard
        {1, yardB, airbase},    // a yard builds no ground units
        {1, airbase, airbase},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orderedAt(c.type, c.cursor), c.want) << c.type << " at " << c.cursor;
    // A yard in reserve builds nothing.
    w.findUnitById(2)->simOrder.statusBits |= kOrderStatusReserve;
    EXPECT_EQ(orderedAt(10, yardA), yardB);
    clearCommandQueue(w);
}

TEST_F(DefenceScreens, TheClassListShowsAHeaderPerClassTheFirstOpenAndAHeaderClickOpensAnother)
{
    const std::filesystem::path previous = plat::gameFolder();
    plat::setGameFolder(DUNMARK_DATA_DIR);   // the header rows' panel
    auto* list = new Coblistbox();
    list->obData = 535;
    list->obAction = 502;
    list->owner = &panel;
    list->obUdefxc[3] = 40;
    list->obRect[2] = 220;
    list->obRect[3] = 134;
    addChild(list, root);
    list->buildParts();
    auto rows = [&] {
        std::vector<std::pair<int32_t, bool>> out;   // (value, header)
        for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next)
            out.emplace_back(row->obUdef, row->groupValue == kHeaderRow);
        return out;
    };
    panel.fillWidget(list);
    EXPECT_EQ(rows(), (std::vector<std::pair<int32_t, bool>>{{0, true}, {2, false}, {1, false}, {2, true}}));
    for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next)
        if (row->groupValue == kHeaderRow && row->obUdef == 2)
            list->selected = row;
    panel.activateWidget(list);   // the class 2 header
    panel.fillWidget(list);
    EXPECT_EQ(rows(), (std::vector<std::pair<int32_t, bool>>{{0, true}, {2, true}, {3, false}}));
    listFilterState().buildBranch = 3;   // the missiles' branch has its own list
    panel.fillWidget(list);
    EXPECT_TRUE(list->hidden());
    plat::setGameFolder(previous);
}

TEST_F(DefenceScreens, TypePricesAndMaterials)
{
    World& w = theWorld();
    UnitType& t = w.unitTypes[1];
    t.col23 = 40.0f;   // base cost
    t.col24 = 12.0f;   // build cost, first material
    t.col25 = 3.0f;    // second material
    t.col26 = 8.0f;    // third material
    const struct {
        uint8_t priceGroup, category;
        float total, running, third;
    } cases[] = {
        {0, 1, 12.9f * 1.0f, 40.0f * 0.02f, 8.09f},
        {1, 1, 12.9f * 1.5f, 40.0f * 0.04f, 8.09f},
        {2, 1, 12.9f * 2.0f, 40.0f * 0.03f, 8.09f * 0.5f},   // the third material halved
        {2, 8, 12.9f * 2.0f, 40.0f * 0.03f, 8.09f},          // not for category 8
        {3, 1, 12.9f * 2.5f, 40.0f * 0.03f, 8.09f},
    };
    for (const auto& k : cases) {
        t.extra9 = k.priceGroup;
        t.unitCategory = k.category;
        const TypeCosts c = typeCosts(w, t);
        EXPECT_FLOAT_EQ(c.buildPrice, 12.9f);
        EXPECT_FLOAT_EQ(c.basePrice, 40.0f);
        EXPECT_FLOAT_EQ(c.buildTotal, k.total) << int(k.priceGroup);
        EXPECT_FLOAT_EQ(c.runningCost, k.running) << int(k.priceGroup);
        EXPECT_FLOAT_EQ(typeComponentPrice(w, t, 1), 12.09f);
        EXPECT_FLOAT_EQ(typeComponentPrice(w, t, 3), k.third) << int(k.priceGroup) << " " << int(k.category);
    }
    t.col25 = 0.0f;
    EXPECT_EQ(typeComponentPrice(w, t, 2), 0.0f);   // no such material
    EXPECT_EQ(typeComponentPrice(w, t, 0), 0.0f);
    EXPECT_EQ(typeComponentPrice(w, t, 4), 0.0f);
}

TEST_F(DefenceScreens, FieldableTypesAndLaterModels)
{
    World& w = theWorld();
    w.technologies.assign(2, Technology{});
    w.technologies[1].level = 1;
    auto know = [&](int id) { w.unitTypes[size_t(id)].knownBy[kLocal >> 3] |= uint8_t(1u << (kLocal & 7)); };
    know(1);
    know(3);
    w.unitTypes[3].prerequisiteTechs[0] = 1;                 // needs an unknown technology
    EXPECT_TRUE(typeFieldableBy(w, 0, kLocal));              // no type counts as fieldable
    EXPECT_TRUE(typeFieldableBy(w, 1, kLocal));
    EXPECT_FALSE(typeFieldableBy(w, 2, kLocal));             // design not known
    EXPECT_FALSE(typeFieldableBy(w, 3, kLocal));
    EXPECT_FALSE(typeFieldableBy(w, 99, kLocal));

    // Rifles -> Guards -> Tanks: the Guards are not had, the Tanks once the technology is.
    w.unitTypes[1].col15 = 2;
    w.unitTypes[2].col15 = 3;
    EXPECT_FALSE(successorFieldableBy(w, w.unitTypes[1], kLocal));
    w.technologies[1].knownBy.add(kLocal);
    EXPECT_TRUE(successorFieldableBy(w, w.unitTypes[1], kLocal));
    w.unitTypes[3].col15 = 2;                                 // a loop in the data ends the walk
    w.unitTypes[3].knownBy[0] = 0;
    EXPECT_FALSE(successorFieldableBy(w, w.unitTypes[1], kLocal));
    w.technologies.clear();
}

TEST_F(DefenceScreens, ProductionSlotsAreTheBranchBasesAtTheChosenUnitsHexElseTheBranchUnits)
{
    World& w = theWorld();
    const uint32_t hex = packHex(2, 2), elsewhere = packHex(5, 5);
    unit(1, 8, hex);
    unit(2, 8, hex);
    unit(3, 9, hex);               // builds aircraft
    unit(4, 8, elsewhere);
    CUnitList& rifles = unit(5, 1, hex);
    unit(6, 3, elsewhere);
    unit(7, 4, elsewhere);
    const struct {
        int branch;
        const CUnitList* chosen;
        int want;
    } cases[] = {
        {0, &rifles, 4},     // two barracks of two each
        {1, &rifles, 3},     // the airbase
        {2, &rifles, 0},     // no shipyard there: the region's naval units (none) ...
        {0, nullptr, 2},     // ... and without a chosen unit its land units
        {1, nullptr, 1},
    };
    for (const auto& k : cases)
        EXPECT_EQ(branchProductionSlots(w, kLocal, k.branch, k.chosen), k.want) << k.branch;
}

// The platform bases (bases that build nothing but serve launch platforms) of a kind: the one
// holding the fewest units in reserve wins, the first found on ties; builders, bases of
// another kind and a base in reserve itself are passed over.
TEST_F(DefenceScreens, TheLeastLoadedBaseOfAKindHoldsTheFewestReserves)
{
    World& w = theWorld();
    w.unitTypes.resize(12);
    for (const auto& [id, airfield] : {std::pair{10, false}, std::pair{11, true}}) {
        UnitType& base = type(id, airfield ? "Air platform" : "Launch site");
        base.flags2 |= 0x10;
        base.col11 = 0x1;            // serves a launch platform
        if (airfield)
            base.flags |= kTypeAirfield;
    }
    const uint32_t a = packHex(1, 1), b = packHex(3, 3), c = packHex(5, 5), d = packHex(7, 7);
    unit(1, 10, a);
    unit(2, 10, b);
    unit(3, 8, c);                   // a builder: never a platform base
    unit(4, 11, d);
    auto reserve = [&](uint32_t id, uint32_t at) {
        CUnitList& u = unit(id, 1, at);
        u.stateFlags = 0;            // a unit, not a placed facility
        u.viewOrder.statusBits = 0x3;
    };
    reserve(10, a);
    reserve(11, a);
    reserve(12, b);
    EXPECT_EQ(findLeastLoadedBase(w, kLocal, 0), b);
    reserve(13, b);
    EXPECT_EQ(findLeastLoadedBase(w, kLocal, 0), a);   // a tie: the first found
    EXPECT_EQ(findLeastLoadedBase(w, kLocal, 1), d);
    EXPECT_EQ(findLeastLoadedBase(w, kLocal, 2), 0u);
    w.findUnitById(4)->viewOrder.statusBits |= kOrderStatusReserve;
    EXPECT_EQ(findLeastLoadedBase(w, kLocal, 1), 0u);
}

TEST_F(DefenceScreens, TheForcesOnTheChosenHexAreTheStrengthOfOurUnitsThere)
{
    World& w = theWorld();
    const uint32_t hex = packHex(2, 2);
    unit(1, 1, hex).strength = 2500.0f;
    unit(2, 3, hex).strength = 40.0f;
    unit(3, 8, hex).strength = 1.0f;                       // a facility
    unit(4, 1, hex).stateFlags |= kUnitRemoved;
    CUnitList& foreign = unit(5, 1, hex);
    foreign.owner = 2;
    foreign.strength = 900.0f;
    auto* t = new Cobstring();
    t->obData = 978;
    t->owner = &panel;
    addChild(t, root);
    w.setCursorHex(2, 2);
    panel.fillWidget(t);
    EXPECT_FALSE(t->hidden());
    EXPECT_EQ(std::string(t->text()), "2,540");
    w.setCursorHex(5, 5);
    panel.fillWidget(t);
    EXPECT_TRUE(t->hidden());
}

TEST_F(DefenceScreens, ReachIsTheLongerSensorRangeOnTheWorldsCurveWithTheCountTerm)
{
    World& w = theWorld();
    const SpottingRecord saved[3] = {gSpotting[1], gSpotting[2], gSpotting[3]};
    gSpotting[1] = {100.0f, 50};
    gSpotting[2] = {40.0f, 300};
    gSpotting[3] = {250.0f, 10};   // long ranges keep their value
    w.state.spotCurveA = 2.0f;
    w.state.spotCurveB = 10.0f;
    UnitType& t = w.unitTypes[1];
    // 100 -> 100 x (2 - 100 x 0.005) + 10 = 160; 40 -> 40 x 1.8 + 10 = 82, + 10 x 100 / 200.
    const struct {
        uint16_t a, b;
        bool countTerm;
        float want;
    } cases[] = {
        {1, 2, false, 160.0f}, {2, 0, false, 82.0f}, {2, 0, true, 87.0f},
        {0, 3, false, 250.0f}, {0, 0, true, 0.0f},
    };
    for (const auto& k : cases) {
        t.col21[0] = k.a;
        t.col21[1] = k.b;
        EXPECT_FLOAT_EQ(typeSensorRange(w, t, k.countTerm), k.want) << k.a << " " << k.b << " " << k.countTerm;
    }
    w.setup.head.ruleFlags |= kRuleNoRangeMult;   // the rules turn the curve off
    t.col21[0] = 1;
    EXPECT_FLOAT_EQ(typeSensorRange(w, t, false), 100.0f);
    w.setup.head.ruleFlags &= ~kRuleNoRangeMult;
    for (int i = 0; i < 3; ++i)
        gSpotting[i + 1] = saved[i];
}

TEST_F(DefenceScreens, ThePickedFacilitysPanelFollowsWhatItIs)
{
    World& w = theWorld();
    UnitType& t = w.unitTypes[5];   // the depot, a facility
    CUnitList& depot = unit(1, 5, packHex(2, 2));
    const struct {
        uint32_t flags2;
        uint8_t support, classGroup, extra, byte13;
        uint16_t sensor;
        const char* want;
    } cases[] = {
        {0x1000, 0x4, 0, 0, 0, 0, "LAN2_2C1A"},   // a base type: by its base category
        {0x1000, 0x2, 0, 0, 0, 0, "LAN2_2C1C"},
        {0x1000, 0x1, 0, 0, 0, 0, "LAN2_2C1B"},
        {0x40, 0, 0, 0, 0, 0, "LAN2_2C1B"},
        {0x20, 0x4, 0, 0, 0, 0, "LAN2_2C1G"},
        {0x10, 0, 1, 0, 0, 0, "LAN2_2C1L"},       // a base: by its branch
        {0x10, 0, 2, 0, 0, 0, "LAN2_2C1J"},
        {0x10, 0, 3, 0, 0, 0, "LAN2_2C1K"},
        {0x10, 0, 4, 0, 0, 0, "LAN2_2C1H"},
        {0x10, 0, 0, 8, 1, 0, "LAN2_2C1D"},
        {0x10, 0, 0, 0, 1, 0, "LAN2_2C1E"},
        {0x10, 0, 0, 0, 0, 7, "LAN2_2C1I"},
        {0x10, 0, 5, 0, 1, 0, "LAN2_2C1F"},
        {0x100, 0x4, 0, 0, 0, 0, "LAN2_2C1O"},
        {0, 0x1, 0, 0, 0, 0, "LAN2_2C1M"},
        {0, 0x8, 0, 0, 0, 0, "LAN2_2C1B"},
        {0, 0, 0, 0, 0, 0, "LAN2_2C1F"},
    };
    for (const auto& k : cases) {
        t.flags2 = k.flags2;
        t.col106[0] = k.support;
        t.extra9 = k.classGroup;
        t.extra14[0] = k.extra;
        t.col11 = k.byte13;
        t.col21[0] = k.sensor;
        EXPECT_STREQ(pickedUnitOrderPanel(w, &depot), k.want) << std::hex << k.flags2 << " " << int(k.classGroup);
    }
    // Being built, or gone.
    depot.stateFlags |= 0x20000000u;
    EXPECT_STREQ(pickedUnitOrderPanel(w, &depot), "LAN2_2C1N");
    depot.stateFlags &= ~0x20000000u;
    depot.viewOrder.orderFlags |= 0x2;
    EXPECT_STREQ(pickedUnitOrderPanel(w, &depot), "LAN2_2C1F");
    depot.stateFlags |= 0x80000000u;
    EXPECT_STREQ(pickedUnitOrderPanel(w, &depot), "LAN2_2C1N");
    depot.stateFlags |= kUnitRemoved;
    EXPECT_STREQ(pickedUnitOrderPanel(w, &depot), "LAN2_2C1");
    EXPECT_STREQ(pickedUnitOrderPanel(w, nullptr), "LAN2_2C1");
    // A brigade picked from a hex's unit list is no facility (it was shown as a base).
    EXPECT_STREQ(pickedUnitOrderPanel(w, &unit(2, 1, packHex(2, 2))), "LAN2_2C1");
}

} // namespace

namespace {

TEST_F(DefenceScreens, ThePickedTypesBasePanelAndBaseNameFollowItsBaseCategory)
{
    World& w = theWorld();
    const std::filesystem::path previous = plat::gameFolder();
    plat::setGameFolder(DUNMARK_DATA_DIR);
    w.unitTypes.resize(22000);
    type(21002, "Depot yard");
    type(21004, "Silo field");
    type(21006, "Harbour");
    UnitType& picked = w.unitTypes[5];
    screenState().selection.pickedUnitType = &picked;
    auto* box = new Cobbox();
    box->obData = 601;
    box->owner = &panel;
    addChild(box, root);
    auto* name = new Cobstring();
    name->obData = 1882;
    name->obUdefxc[1] = 4;   // the picked type
    name->owner = &panel;
    addChild(name, root);
    const struct {
        uint8_t category;
        const char* panel;
        std::string base;
    } cases[] = {
        {0x4, "LAN2_2B1", "Harbour"},
        {0x5, "LAN2_2B1", "Harbour"},
        {0x1, "LAN2_2B2", "Depot yard"},
        {0xC, "LAN2_2B1", "Silo field"},   // bit 3 names the base before bit 2
        {0x8, "LAN2_2B3", "Silo field"},
        {0x2, "LAN2_2B3", ""},             // type 21003 is not in the table
        {0x0, "LAN2_2B3", ""},
    };
    for (const auto& k : cases) {
        picked.col106[0] = k.category;
        panel.fillWidget(box);
        panel.fillWidget(name);
        ASSERT_NE(box->firstChild, nullptr);
        EXPECT_STREQ(box->firstChild->owner->name(), k.panel) << int(k.category);
        EXPECT_EQ(std::string(name->text()), k.base) << int(k.category);
    }
    screenState().selection.pickedUnitType = nullptr;
    panel.fillWidget(box);
    EXPECT_TRUE(box->hidden());
    plat::setGameFolder(previous);
}

} // namespace
