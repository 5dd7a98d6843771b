// The map's panels on a small world: the unit pictures, the units the lists count and show,
// a type's units counted by what they do, the hex panel's figures against the world's values,
// and the order panels chosen for the picked unit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "platform/files.h"
#include "display/interface_pictures.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "mapview/map_view.h"
#include "military/order_types.h"
#include "military/hex_units.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/list_filter.h"
#include "screens/economy_common.h"
#include "screens/map_orders.h"
#include "screens/screen_hooks.h"
#include "screens/screen_services.h"
#include "screens/screen_state.h"
#include "tests/test_world.h"
#include "world/commands.h"
#include "military/unit_types.h"
#include "world/region.h"
#include "world/scenario.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

constexpr int kLocal = 1, kOther = 2;

class MapScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        installScreenHooks();
        World& w = theWorld();
        giveEmptyMap(w, 12, 10);
        giveComputerRegions(w, 3, kLocal);
        w.unitTypes.assign(4, UnitType{});
        w.unitTypes[1].name = newRecordText("Rifles");
        w.unitTypes[1].col3 = 7;
        w.unitTypes[2].name = newRecordText("Tanks");
        w.unitTypes[2].col3 = 0x0105;
        w.unitTypes[3].name = newRecordText("Depot");
        resetSessionTables();
        resetSelectionState();
        clearCommandQueue(w);
        gGameApp.mode = kAppGameRunning;
        panel.root = root = new Cobbox();
        root->owner = &panel;
        MapView& v = theMapView();
        v.visibleLeft = 0.0f;
        v.visibleTop = 0.0f;
        v.visibleRight = 80.0f;    // columns 0..3
        v.visibleBottom = 1000.0f;
    }
    void TearDown() override
    {
        World& w = theWorld();
        clearUnitSelection();
        clearCommandQueue(w);
        resetSessionTables();
        gGameApp.mode = kAppMenus;
        for (UnitType& t : w.unitTypes)
            freeRecordText(t.name);
        w.state.localRegion = 0;
        w.state.highestRegionIndex = 0;
        w.freeUnits();
        w.freeSlots();
        w.freeHexes();
    }
    CUnitList& unit(uint32_t id, int owner, int x, int y, int16_t type = 1)
    {
        World& w = theWorld();
        auto u = std::make_unique<CUnitList>();
        u->id = id;
        u->owner = uint8_t(owner);
        u->unitType = type;
        u->position = packHex(x, y);
        CUnitList* stored = w.storeUnit(std::move(u));
        CLListItem::addsorted(w.units, stored);
        linkUnitIntoHex(w, *stored);
        return *stored;
    }
    template <class W>
    W* add(int32_t data, int32_t udef = 0)
    {
        auto* w = new W();
        w->obData = w->obAction = data;
        w->obUdef = udef;
        w->owner = &panel;
        addChild(w, root);
        return w;
    }
    CHap panel;
    Cobjects* root = nullptr;
};

TEST_F(MapScreens, AUnitTypesPictureComesFromItsPageAndFrame)
{
    Texture* const pages[2] = {gPictures.unitPictures[0], gPictures.unitPictures[1]};
    // Stand-ins for the two pages: only their identity is looked at.
    gPictures.unitPictures[0] = reinterpret_cast<Texture*>(uintptr_t(0x10));
    gPictures.unitPictures[1] = reinterpret_cast<Texture*>(uintptr_t(0x20));
    auto* picture = add<Cobddbitmap>(0);
    setUnitTypePicture(*picture, &theWorld().unitTypes[1]);
    EXPECT_EQ(picture->u.picture.bitmapstyles[0], kUnitPictureBitmap);
    EXPECT_EQ(picture->textureOverride[0], gPictures.unitPictures[0]);
    EXPECT_EQ(picture->u.picture.currframe, 7);
    setUnitTypePicture(*picture, nullptr, 2);   // by number: the high byte picks page 2
    EXPECT_EQ(picture->textureOverride[0], gPictures.unitPictures[1]);
    EXPECT_EQ(picture->u.picture.currframe, 5);
    setUnitTypePicture(*picture, nullptr, 9);   // no such type: the picture stays
    EXPECT_EQ(picture->u.picture.currframe, 5);
    auto* text = add<Cobstring>(0);
    const uint32_t stateBefore = text->obState;
    setUnitTypePicture(*text, &theWorld().unitTypes[1]);
    EXPECT_EQ(text->obState, stateBefore);
    gPictures.unitPictures[0] = pages[0];
    gPictures.unitPictures[1] = pages[1];
}

// The lists count units with a type that are neither removed, placed nor held back; the n-th
// of them is given only while it stands in the map's view.
TEST_F(MapScreens, TheNthListedUnitCountsListedUnitsAndShowsThoseInView)
{
    World& w = theWorld();
    unit(10, kLocal, 1, 1).stateFlags |= kUnitRemoved;
    CUnitList& first = unit(11, kLocal, 1, 1);
    unit(12, kLocal, 2, 1).stateFlags |= kUnitPlaced;
    unit(13, kLocal, 2, 1).stateFlags |= kUnitTypeFlag800;
    unit(14, kLocal, 9, 1);   // out of view
    CUnitList& third = unit(15, kOther, 3, 1);
    EXPECT_EQ(nthListedUnit(w, 0), &first);
    EXPECT_EQ(nthListedUnit(w, 1), nullptr);
    EXPECT_EQ(nthListedUnit(w, 2), &third);
    EXPECT_EQ(nthListedUnit(w, 3), nullptr);
    EXPECT_EQ(nthListedUnit(w, -1), nullptr);
}

// Choosing a facility type to build (the list's value changed): the type is chosen for
// placement and previewed on the map, and the local region's units of the type are counted
// by what they do; the row of no type clears the map's click state.
TEST_F(MapScreens, AChosenFacilityTypeIsPlacedPreviewedAndItsUnitsCounted)
{
    World& w = theWorld();
    w.hexAt(1, 1)->owner = kLocal;
    w.hexAt(2, 1)->owner = kLocal;
    w.hexAt(3, 1)->owner = kOther;
    unit(11, kLocal, 1, 1);                                                  // active
    unit(12, kOther, 2, 1).viewOrder.statusBits = kOrderStatusReserve;      // in reserve, on the region's hex
    CUnitList& deployed = unit(13, kLocal, 1, 1);
    deployed.viewOrder.statusBits = kOrderStatusArriving;
    deployed.viewOrder.orderFlags = 0x80000000u;
    unit(14, kLocal, 1, 1).viewOrder.orderFlags = 1u << 29;                 // held
    unit(15, kLocal, 3, 1);                                                  // another region's hex
    unit(16, kLocal, 1, 1, 2);                                               // another type
    unit(17, kLocal, 1, 1).stateFlags |= kUnitRemoved;
    unit(18, kLocal, 0, 0);                                                  // off the map
    auto* types = add<Coblistbox>(195);
    types->buildParts();
    types->addTextRowCopy("Rifles", 1, 0, false);
    types->addTextRowCopy("Nothing", 0, 0, false);
    types->layoutRows();
    types->selectRowById(1, true, true, false);
    const int32_t* n = listFilterState().typeCounts;
    EXPECT_EQ(std::vector<int32_t>(n, n + 4), (std::vector<int32_t>{1, 2, 1, 1}));
    EXPECT_TRUE(mapOrders().placing);
    EXPECT_EQ(mapOrders().chosenType, 1);
    EXPECT_EQ(theMapView().placementPreviewType, 1);
    types->selectRowById(0, true, true, false);
    EXPECT_FALSE(mapOrders().placing);
    EXPECT_EQ(mapOrders().chosenType, 0);
    EXPECT_EQ(theMapView().placementPreviewType, 0);
}

// The placing page describes the facility type chosen in its own list (the list's context
// slot): nothing before one is chosen, nor after the row of no type; choosing one leaves the
// design picked on the defence pages as it was.
TEST_F(MapScreens, ThePlacingPageDescribesTheTypeChosenInItsOwnList)
{
    World& w = theWorld();
    constexpr uint8_t kPlacingSlot = 34;
    screenState().selection.pickedUnitType = &w.unitTypes[1];   // a design picked on the defence pages
    auto* types = add<Coblistbox>(808);
    types->obUdefxc[3] = kPlacingSlot;
    types->buildParts();
    types->addTextRowCopy("Depot", 3, 0, false);
    types->addTextRowCopy("Nothing", 0, 0, false);
    types->layoutRows();
    auto* name = add<Cobstring>(33);
    name->obUdefxc[1] = 1;   // the slot's subject
    name->obUdefxc[3] = kPlacingSlot;
    panel.fillWidget(name);
    EXPECT_STREQ(textOf(name), "--");
    types->selectRowById(3, true, true, false);
    panel.fillWidget(name);
    EXPECT_STREQ(textOf(name), "Depot");
    EXPECT_TRUE(mapOrders().placing);
    EXPECT_EQ(screenState().selection.pickedUnitType, &w.unitTypes[1]);
    types->selectRowById(0, true, true, false);
    panel.fillWidget(name);
    EXPECT_STREQ(textOf(name), "--");
    EXPECT_FALSE(mapOrders().placing);
}

// The hex panel's figures on a hex whose values are known: the people, the loyalty and supply
// levels (as shares and on their sliders), the terrain's name and factors, a resource level,
// and the picked unit's figures, each against the world's own value.
TEST_F(MapScreens, TheHexPanelsFiguresAreTheHexsAndThePickedUnitsValues)
{
    World& w = theWorld();
    w.terrainTypes.assign(3, TerrainType{});
    w.terrainTypes[2].name = newRecordText("Hills");
    w.terrainTypes[2].moveCost[1] = 7;
    w.terrainTypes[2].defenceFactorByMode[2] = 2.0f;
    Hex& hex = *w.hexAt(3, 3);
    hex.owner = kLocal;
    hex.mapByte2 = 120;                            // loyalty: half of 240
    hex.supplyLevel = 125;                         // supply: half of 250
    hex.terrain = 2;
    hex.value = encodeHexPopulation(40000);
    const uint16_t resources = uint16_t(2u << (2 * 3));   // level 2 of resource 3
    std::memcpy(hex.mapBytes14, &resources, 2);
    w.setCursorHex(3, 3);
    w.unitTypes[1].col23 = 5.0f;                   // the type's strength
    w.unitTypes[1].col35[2] = 30;                  // its attack against class 2
    CUnitList& u = unit(11, kLocal, 3, 3);
    u.strength = 12.0f;
    u.condition = 1.0f;
    screenState().selection.pickedUnit = &u;

    struct Case {
        int32_t code, udef;
        int8_t number;   // the number selector (7: the picked unit)
        bool slider;
        float value;     // the slider's position, or the text's number
        const char* text;
    };
    const Case cases[] = {
        {108, 0, 0, false, 0, "40,000"},
        {111, 0, 0, false, 0, "50 %"},
        {112, 0, 0, false, 0, "50 %"},
        {107, 0, 0, true, 0.5f, nullptr},
        {113, 0, 0, true, 0.5f, nullptr},
        {115, 0, 0, false, 0, "Hills"},
        {119, 3, 0, true, 2.0f / 3.0f, nullptr},
        {119, 4, 0, true, 0.0f, nullptr},
        {121, 1, 0, true, 0.5f, nullptr},
        {122, 2, 0, true, 0.5f, nullptr},
        {123, 0, 7, false, 0, "12.0"},
        {127, 0, 7, false, 0, "5.0"},
        {128, 2, 7, false, 0, "30.0"},
    };
    for (const Case& c : cases) {
        Cobjects* widget = nullptr;
        if (c.slider) {
            auto* slider = add<Cobslidebar>(c.code, c.udef);
            widget = slider;
        } else {
            auto* text = add<Cobstring>(c.code, c.udef);
            text->obDatafmt = c.code == 111 || c.code == 112 ? 12 : c.code == 108 ? 0 : 10;
            widget = text;
        }
        widget->obUdefxc[1] = uint8_t(c.number);
        panel.fillWidget(widget);
        if (c.slider)
            EXPECT_NEAR(static_cast<Cobslidebar*>(widget)->value, c.value, 1e-4f) << c.code << "/" << c.udef;
        else
            EXPECT_STREQ(textOf(static_cast<Cobstring*>(widget)), c.text) << c.code;
    }
    // No picked unit: its figures hide.
    screenState().selection.pickedUnit = nullptr;
    auto* strength = add<Cobstring>(123);
    strength->obUdefxc[1] = 7;
    panel.fillWidget(strength);
    EXPECT_TRUE(strength->hidden());
    freeRecordText(w.terrainTypes[2].name);
}

// While a type is being placed, the hex under the mouse shows what it comes to there: the
// type's value over the hex's factor M (loyalty counts only where the layer byte has bit 0x80
// and the owner and second region agree).
TEST_F(MapScreens, ThePlacementHoverDividesTheTypesValueByTheHexsFactor)
{
    const struct {
        uint8_t layer, owner, second, loyalty, supply;
        float m;
    } cases[] = {
        {0x00, 1, 1, 240, 0, 0.666667f},                      // supply alone, from two thirds
        {0x00, 1, 1, 240, 125, 125 * 0.00266667f + 0.666667f},
        {0x80, 1, 1, 120, 0, (1.0f + 0.5f) * 0.333333f},      // half loyal
        {0x80, 1, 1, 255, 250, (1.0f + 1.0f + 2.0f) * 0.333333f},   // loyalty capped at 1
        {0x80, 1, 2, 240, 100, (1.0f + 0.8f) * 0.333333f},    // owners differ: no loyalty
    };
    for (const auto& c : cases) {
        Hex hex{};
        hex.unitBits = c.layer;
        hex.owner = c.owner;
        hex.secondRegion = c.second;
        hex.mapByte2 = c.loyalty;
        hex.supplyLevel = c.supply;
        EXPECT_NEAR(hexMovementFactor(hex), c.m, 1e-5f) << int(c.layer) << "/" << int(c.supply);
    }
    World& w = theWorld();
    w.unitTypes[3].col29 = 1.0e6f;   // the depot is worth a million (the record keeps money)
    Hex& hex = *w.hexAt(4, 4);
    hex.supplyLevel = 0;
    w.setHoverHex(4, 4);
    auto* cost = add<Cobstring>(268);
    cost->obUdefxc[2] = 1;         // the hover hex
    panel.fillWidget(cost);
    EXPECT_TRUE(cost->hidden());   // nothing is being placed
    choosePlacementType(3);
    panel.fillWidget(cost);
    EXPECT_FALSE(cost->hidden());
    EXPECT_STREQ(textOf(cost), "1,499,999");   // 1,000,000 / 0.666667, rounded down
    clearMapClickState();
}

// The upkeep a type shows is what the daily facility pass charges the region for one finished
// facility of it, a year of it (a day under the per-day option): two items' worth of its value
// per build day at the region's GDP per head, by 1,792,000; a type that pays none shows none.
TEST_F(MapScreens, ATypesUpkeepIsAYearOfWhatTheRegionPaysForOneFacility)
{
    World& w = theWorld();
    UnitType& depot = w.unitTypes[3];
    depot.col23 = 20.0f;     // build days
    depot.col29 = 4.0e6f;    // value: 200,000 a build day
    screenState().selection.pickedUnitType = &depot;
    auto* upkeep = add<Cobstring>(315);
    upkeep->obUdefxc[1] = 4;   // the picked type
    upkeep->obDatafmt = 14;    // two decimals, no millions; whole numbers from a thousand up
    const float day = 2.0f * 2.0e5f * 1000.0f / 1792000.0f;   // about 223.21
    const struct {
        uint32_t flags;
        float gdpc, divisor, shown;
    } cases[] = {
        {0x20, 1000.0f, 1.0f, day * 365.0f},          // an industrial facility
        {0x10, 2000.0f, 1.0f, 2.0f * day * 365.0f},   // a key structure of a region twice as rich
        {0x20, 1000.0f, 365.0f, day},                 // a day of it
        {0x00, 1000.0f, 1.0f, 0.0f},                  // a type that pays no upkeep
    };
    for (const auto& c : cases) {
        depot.flags = kTypeFacility | c.flags;
        w.region(kLocal)->gdpc = c.gdpc;
        screenState().dayDivisor = c.divisor;
        panel.fillWidget(upkeep);
        std::string digits;
        for (const char* p = textOf(upkeep); *p; ++p)
            if (*p != ',')
                digits += *p;
        EXPECT_NEAR(std::strtod(digits.c_str(), nullptr), c.shown, c.shown < 1000.0f ? 0.011 : 1.0)
            << c.flags << " " << c.gdpc << " " << c.divisor;
    }
    screenState().dayDivisor = 1.0f;
    depot.flags = 0;
}

// The faiths popup's group line: the name the scenario gives the region's continent, its
// number when the scenario names none, nothing for a region in no group.
TEST_F(MapScreens, TheRegionsGroupIsItsContinentsNameOrNumber)
{
    World& w = theWorld();
    TextHandle& name = scenarioTables().continents[3].name;
    name = newRecordText("Northland");
    auto* group = add<Cobstring>(653);
    const struct {
        uint8_t continent;
        const char* text;
    } cases[] = {{3, "Northland"}, {4, "4"}, {0, ""}};
    for (const auto& c : cases) {
        w.region(kLocal)->continentnum = c.continent;
        panel.fillWidget(group);
        EXPECT_STREQ(textOf(group), c.text) << int(c.continent);
    }
    freeRecordText(name);
}

// The bundled hex page tells the owner, terrain and people of every hex, an empty one too;
// only the facility slots wait for something on the hex.
TEST_F(MapScreens, TheHexPageShowsAnEmptyHexsOwnerTerrainAndPeople)
{
    const std::filesystem::path previous = plat::gameFolder();
    plat::setGameFolder(DUNMARK_DATA_DIR);
    World& w = theWorld();
    w.terrainTypes.assign(3, TerrainType{});
    w.terrainTypes[2].name = newRecordText("Tundra");
    Hex& hex = *w.hexAt(5, 4);
    hex.owner = kLocal;
    hex.terrain = 2;
    hex.value = encodeHexPopulation(10000);
    w.setCursorHex(5, 4);
    CHap* page = findScreen("HEXP_HEX");
    ASSERT_NE(page, nullptr);
    page->refreshContent();
    auto shown = [&](const char* name) {
        const Cobjects* widget = findByName(page->root, name, -1);
        for (const Cobjects* c = widget; c != nullptr; c = c->parent)
            if (c->hidden())
                return false;
        return widget != nullptr;
    };
    for (const char* name : {"OWNER", "TERRAIN", "PEOPLE", "LOYALTY", "SUPPLY"})
        EXPECT_TRUE(shown(name)) << name;
    EXPECT_FALSE(shown("SLOT0"));   // nothing stands on it
    EXPECT_STREQ(textOf(static_cast<Cobstring*>(findByName(page->root, "TERRAIN", -1))), "Tundra");
    freeRecordText(w.terrainTypes[2].name);
    plat::setGameFolder(previous);
}

// The order key lists the order kinds that have a name, highest first, and no other: a kind
// without a name is never listed.
TEST_F(MapScreens, TheOrderKeyListsOnlyTheNamedKinds)
{
    const std::filesystem::path previous = plat::gameFolder();
    plat::setGameFolder(DUNMARK_DATA_DIR);
    OrderType saved[16];
    for (int k = 0; k < 16; ++k) {
        saved[k] = gOrderTypes[k];
        gOrderTypes[k].name = k == 1 || k == 3 || k == 11 ? newRecordText("Kind " + std::to_string(k)) : 0;
    }
    CHap* key = findScreen("POP_ORDKEY");
    ASSERT_NE(key, nullptr);
    key->refreshContent();
    auto* kinds = static_cast<Coblistbox*>(findByName(key->root, "KINDS", -1));
    ASSERT_NE(kinds, nullptr);
    ASSERT_NE(kinds->rows, nullptr);
    std::vector<int32_t> listed;
    for (const Cobjects* row = kinds->rows->firstChild; row != nullptr; row = row->next)
        listed.push_back(row->obUdef);
    EXPECT_EQ(listed, (std::vector<int32_t>{11, 3, 1}));
    for (int k = 0; k < 16; ++k) {
        freeRecordText(gOrderTypes[k].name);
        gOrderTypes[k] = saved[k];
    }
    plat::setGameFolder(previous);
}

} // namespace
