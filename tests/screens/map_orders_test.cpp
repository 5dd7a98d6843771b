// The map interaction on a small world: mouse gestures on the map box give the selection and
// the exact commands of the orders; the order kinds a selection may take; numbered groups; a
// unit removed while selected leaves the selection; a selection ends the placing of a type.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "display/widget.h"
#include "mapview/map_view.h"
#include "military/facilities.h"
#include "military/hex_units.h"
#include "military/order_types.h"
#include "nation/news.h"
#include "platform/files.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/link_planning.h"
#include "screens/map_orders.h"
#include "screens/menu_map.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/unit_selection.h"
#include "tests/test_world.h"
#include "world/commands.h"
#include "world/game_options.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "military/unit_types.h"
#include "world/dataload.h"
#include "world/world.h"

namespace {

// A command as it travels: the bytes the map interaction fills.
struct Sent {
    uint32_t type, region, position, a0, a1, a2;
    uint8_t more0;
    bool operator==(const Sent&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Sent& s)
{
    return os << std::hex << "{0x" << s.type << " r" << s.region << " @0x" << s.position << " " << s.a0 << " " << s.a1
              << " " << s.a2 << " " << int(s.more0) << "}";
}

std::vector<Sent> queued(World& w)
{
    std::vector<Sent> out;
    for (CLListItem* item = w.commandQueue.first; item != nullptr; item = item->next) {
        const GameCommand& c = static_cast<CCmdQueList*>(item)->command;
        out.push_back({c.type, c.region, c.position, c.a0, c.a1, c.a2, c.more[0]});
    }
    // The queue keeps minute-then-id order; the ids follow the issue order.
    return out;
}

bool gShift = false, gCtrl = false;
bool heldKey(uint32_t key) { return (key == 16 && gShift) || (key == 17 && gCtrl); }

constexpr int kLocal = 1, kEnemy = 2, kOther = 3;
constexpr int kMove = 1, kAttack = 3, kEscort = 4, kClassOneOnly = 6;

class MapOrders : public ::testing::Test {
protected:
    void SetUp() override
    {
        installScreenHooks();
        World& w = theWorld();
        giveEmptyMap(w, 12, 10);
        giveComputerRegions(w, 3, kLocal);
        w.region(kLocal)->immediate.atWar.add(kEnemy);
        w.unitTypes.assign(3, UnitType{});
        w.unitTypes[1].name = newRecordText("Rifles");
        w.unitTypes[2].name = newRecordText("Gunboats");
        gOrderTypes[kMove] = order("Move", 0, {1, 1, 1, 0}, {1, 1, 1, 0});
        gOrderTypes[kAttack] = order("Attack", 0x80000000u, {0, 0, 0, 1}, {0, 0, 0, 1});
        gOrderTypes[kEscort] = order("Escort", 0x80000000u, {1, 1, 0, 0}, {0, 0, 0, 0});
        gOrderTypes[kClassOneOnly] = order("Dig in", 0, {1, 1, 1, 1}, {0, 0, 0, 0});
        gOrderTypes[kClassOneOnly].classAllowed[2] = 0;
        gOrderTypes[kEscort].relations[8] = gOrderTypes[kEscort].relations[9] = 1;
        resetSessionTables();
        resetSelectionState();
        clearCommandQueue(w);
        savedOptions_ = gGameOptions;
        gGameOptions.setDefaults();
        gGameOptions.flags1 |= optFlags1::ovshowunits;
        gGameOptions.flags2 = optFlags2::bautoselstack;
        gGameOptions.flags3 &= ~optFlags3::bformationmoveshift;
        gGameOptions.unitorderdefault = 0;
        gGameApp.mode = kAppGameRunning;
        gGameApp.input.keyHeld = &heldKey;
        gShift = gCtrl = false;
        MapView& v = theMapView();
        v.mapColumns = 12;
        v.mapRows = 10;
        v.wraps = false;
        v.captured = false;
    }
    void TearDown() override
    {
        World& w = theWorld();
        clearCommandQueue(w);
        closeAllPopups();
        resetSessionTables();
        gGameApp.input.keyHeld = nullptr;
        gGameApp.mode = kAppMenus;
        gGameOptions = savedOptions_;
        for (OrderType& o : gOrderTypes)
            freeRecordText(o.name);
        releaseOrderTypes();
        w.state.localRegion = 0;
        w.state.highestRegionIndex = 0;
        w.freeUnits();
        w.freeSlots();
        w.freeHexes();
    }
    static OrderType order(const char* name, uint32_t requirement, std::array<uint8_t, 4> owner,
                           std::array<uint8_t, 4> units)
    {
        OrderType o{};
        o.name = newRecordText(name);
        o.menuFlags = 0x1;
        std::fill(std::begin(o.classAllowed), std::end(o.classAllowed), 1);
        o.requirementFlags = requirement;
        for (int i = 0; i < 4; ++i) {
            o.relations[i] = owner[size_t(i)];
            o.relations[8 + i] = units[size_t(i)];
        }
        return o;
    }
    CUnitList& unit(uint32_t id, int owner, int x, int y, uint8_t cls = 0, int16_t type = 1)
    {
        World& w = theWorld();
        auto u = std::make_unique<CUnitList>();
        u->id = id;
        u->owner = uint8_t(owner);
        u->unitType = type;
        u->unitClass = cls;
        u->position = packHex(x, y);
        CUnitList* stored = w.storeUnit(std::move(u));
        CLListItem::addsorted(w.units, stored);
        linkUnitIntoHex(w, *stored);
        return *stored;
    }
    // A click of the left button on a hex: press and release without moving.
    void click(int x, int y)
    {
        theWorld().setCursorHex(x, y);
        theMapView().captured = true;
        mapInteractionMouse(wmsg::kLeftDown, 1, 0, 0);
        mapInteractionMouse(wmsg::kLeftUp, 0, 0, 0);
        theMapView().captured = false;
    }
    std::vector<uint32_t> selectionIds()
    {
        std::vector<uint32_t> ids;
        for (CUnitList* u : selectedUnits())
            ids.push_back(u->id);
        return ids;
    }
    GameOptions savedOptions_{};
};

TEST_F(MapOrders, AClickSelectsTheOwnUnitsOfTheHexAndAnEmptyHexOpensTheMapMenu)
{
    unit(11, kLocal, 2, 2);
    unit(12, kLocal, 2, 2);
    unit(21, kEnemy, 2, 2);
    click(2, 2);
    std::vector<uint32_t> ids = selectionIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<uint32_t>{11, 12}));
    EXPECT_TRUE(mapOrders().unitsSelected);
    EXPECT_EQ(screenState().department, kUnitsDepartment);

    // Shift inverts the auto-select option: the unit menu instead.
    clearUnitSelection();
    gShift = true;
    click(2, 2);
    EXPECT_TRUE(selectedUnits().empty());
    EXPECT_EQ(openPopups().back(), "POPUPMENUMAPU");
    gShift = false;

    click(5, 5);
    EXPECT_EQ(openPopups().back(), "POPUPMENUMAP");
    EXPECT_TRUE(queued(theWorld()).empty());
}

TEST_F(MapOrders, ABandSelectsOwnUnitsInsideItClassThreeFirst)
{
    unit(11, kLocal, 2, 2, 1);
    unit(12, kLocal, 3, 3, 3);
    unit(13, kLocal, 4, 2, 0);
    unit(14, kLocal, 3, 2, 2);
    unit(15, kLocal, 9, 8, 3);   // outside the band
    unit(21, kEnemy, 3, 3, 3);
    gGameOptions.flags2 |= optFlags2::bautoselrband;
    MapView& v = theMapView();
    // Drawn right to left and bottom to top: the same rectangle.
    v.pressX = hexCentreX(4) + 2.0f;
    v.pressY = hexCentreY(4, 3) + 2.0f;
    v.bandX = hexCentreX(2) - v.pressX;
    v.bandY = hexCentreY(2, 2) - v.pressY;
    v.banding = true;
    theWorld().setCursorHex(4, 3);
    v.captured = true;
    mapInteractionMouse(wmsg::kLeftUp, 0, 0, 0);
    v.banding = false;
    EXPECT_EQ(selectionIds(), (std::vector<uint32_t>{12, 14, 13, 11}));
}

TEST_F(MapOrders, OrdersGoOutAsCommandsWithTheKindTheHexCalls)
{
    World& w = theWorld();
    CUnitList& a = unit(11, kLocal, 2, 2);
    CUnitList& e1 = unit(21, kEnemy, 6, 2);
    unit(22, kEnemy, 6, 3);
    unit(23, kEnemy, 6, 3);
    unit(31, kOther, 7, 2);
    const uint32_t one = packHex(6, 2), two = packHex(6, 3), empty = packHex(5, 5), mixed = packHex(7, 2);
    struct Case {
        const char* what;
        uint32_t hex;
        int32_t kind;
        Sent sent;          // type 0: no command, a menu instead
        const char* menu;
    };
    const Case cases[] = {
        {"plain click, one enemy: attack it", one, -1, {0x164, kLocal, one, 11, 9, e1.id, 0xFF}, nullptr},
        {"plain click, two enemies: attack the hex", two, -1, {0x164, kLocal, two, 11, 11, 0, 0xFF}, nullptr},
        {"plain click, nobody: move", empty, -1, {0x164, kLocal, empty, 11, 1, 0, 0xFF}, nullptr},
        {"move from the menu", empty, kMove, {0x164, kLocal, empty, 11, kMove, 0, 0xFF}, nullptr},
        {"attack on one enemy: it is the target", one, kAttack, {0x164, kLocal, one, 11, kAttack, e1.id, 0xFF}, nullptr},
        {"attack on two enemies: the target menu", two, kAttack, {}, "POPUPMENUMAPT"},
        {"escort among enemies only: a move", one, kEscort, {0x164, kLocal, one, 11, kMove, 0, 0xFF}, nullptr},
        {"escort with another region's unit: the target menu", mixed, kEscort, {}, "POPUPMENUMAPT"},
        {"cancel", empty, 250, {0x150, kLocal, 0, 11, 0, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearCommandQueue(w);
        closeAllPopups();
        selectUnit(&a, true, false);
        setCursorHexPacked(c.hex);
        orderSelectionToCursorHex(c.kind);
        const std::vector<Sent> got = queued(w);
        if (c.menu != nullptr) {
            EXPECT_TRUE(got.empty());
            ASSERT_FALSE(openPopups().empty());
            EXPECT_EQ(openPopups().back(), c.menu);
            EXPECT_TRUE(mapOrders().unitsSelected);   // the menu keeps the selection
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], c.sent);
        EXPECT_FALSE(mapOrders().unitsSelected);
    }
}

TEST_F(MapOrders, AFormationKeepsEachUnitsOffsetUnlessShiftIsHeld)
{
    World& w = theWorld();
    CUnitList& a = unit(11, kLocal, 2, 2);
    CUnitList& b = unit(12, kLocal, 3, 2);
    CUnitList& c = unit(13, kLocal, 2, 4, 1);
    for (bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Shift" : "formation");
        clearCommandQueue(w);
        for (CUnitList* u : {&a, &b, &c})
            selectUnit(u, false, false);
        gShift = shift;
        setCursorHexPacked(packHex(6, 5));
        orderSelectionToCursorHex(kMove);
        std::vector<uint32_t> targets;
        for (const Sent& s : queued(w))
            targets.push_back(s.position);
        const std::vector<uint32_t> want = shift ? std::vector<uint32_t>(3, packHex(6, 5))
                                                 : std::vector<uint32_t>{packHex(6, 5), packHex(7, 5), packHex(6, 7)};
        EXPECT_EQ(targets, want);
    }
}

TEST_F(MapOrders, CancellingAClassOneUnitAlsoFlagsIt)
{
    World& w = theWorld();
    CUnitList& a = unit(11, kLocal, 2, 2, 1);
    selectUnit(&a, true, false);
    issueSelectionOrders(250, 0, false, nullptr, false);
    EXPECT_EQ(queued(w), (std::vector<Sent>{{0x150, kLocal, 0, 11, 0, 0, 0}, {0x151, kLocal, 0, 11, 2, 0, 0}}));
}

TEST_F(MapOrders, OrderSettingsGoOutOnlyWhereTheyChange)
{
    World& w = theWorld();
    CUnitList& a = unit(11, kLocal, 2, 2);
    a.viewOrder.settings = 0x2 << 6;   // setting 3 is 2 already
    selectUnit(&a, true, false);
    MapOrderState& m = mapOrders();
    m.applySettings = true;
    m.orderSettings[3] = 2;
    m.orderSettings[5] = 1;
    m.flagsMask = 0x800;
    m.flagsValue = 0x800;
    issueSelectionOrders(kMove, packHex(4, 4), false, nullptr, false);
    EXPECT_EQ(queued(w), (std::vector<Sent>{{0x15D, kLocal, 0, 11, 0x800, 0, 0},
                                            {0x15E, kLocal, 0, 11, 5, 1, 0},
                                            {0x164, kLocal, packHex(4, 4), 11, kMove, 0, 0xFF}}));
    m.applySettings = false;
}

TEST_F(MapOrders, RightClickWithASelectionOpensTheOrderMenuAndItsRowsFitTheUnits)
{
    CUnitList& a = unit(11, kLocal, 2, 2, 1);
    CUnitList& b = unit(12, kLocal, 3, 2, 2);
    unit(21, kEnemy, 6, 2);
    selectUnit(&a, true, false);
    selectUnit(&b, false, false);
    theWorld().setCursorHex(4, 4);
    // Every order the two classes share, on an empty hex: no attack, no class-one-only order.
    EXPECT_EQ(selectionOrderKinds(0, true), (std::vector<int32_t>{kMove}));
    // An order that needs a target is left out of menu 0 without the hex check.
    EXPECT_EQ(selectionOrderKinds(0, false), (std::vector<int32_t>{kMove}));
    theWorld().setCursorHex(6, 2);
    EXPECT_EQ(selectionOrderKinds(0, true), (std::vector<int32_t>{kMove, kAttack}));
    theMapView().captured = true;
    mapInteractionMouse(wmsg::kRightDown, 2, 0, 0);
    mapInteractionMouse(wmsg::kRightUp, 0, 0, 0);
    EXPECT_EQ(openPopups().back(), "POPUPMENUMAPO");
}

TEST_F(MapOrders, GroupsAreStoredRecalledOverwrittenAndRunOutAt97)
{
    CUnitList& a = unit(11, kLocal, 2, 2);
    CUnitList& b = unit(12, kLocal, 3, 2);
    CUnitList& c = unit(13, kLocal, 4, 2);
    selectUnit(&a, true, false);
    selectUnit(&b, false, false);
    assignSelectionToGroup(1, false);
    clearUnitSelection();
    selectGroup(false, 1);
    EXPECT_EQ(selectionIds(), (std::vector<uint32_t>{11, 12}));
    // The selection's marks follow: what the selected units share is taken again.
    EXPECT_EQ(selectionSummary().unitType, int32_t(a.unitType));
    // Overwriting: the group is emptied first.
    selectUnit(&c, true, false);
    assignSelectionToGroup(1, false);
    selectGroup(false, 1);
    EXPECT_EQ(selectionIds(), (std::vector<uint32_t>{13}));
    EXPECT_EQ(unitGroup(a), 0);
    // Adding to the selection keeps what is selected.
    selectUnit(&a, true, false);
    selectGroup(true, 1);
    EXPECT_EQ(selectionIds(), (std::vector<uint32_t>{11, 13}));

    // New groups take the first free number; with 1..97 all in use there is none.
    std::vector<CUnitList*> holders;
    for (uint32_t g = 2; g <= kLastGroup; ++g) {
        CUnitList& u = unit(100 + g, kLocal, 5, 5);
        selectUnit(&u, true, false);
        EXPECT_EQ(newGroupFromSelection(), int32_t(g));
    }
    selectUnit(&b, true, false);
    EXPECT_EQ(newGroupFromSelection(), 0);
    EXPECT_EQ(unitGroup(b), 0);
}

TEST_F(MapOrders, AUnitRemovedWhileSelectedLeavesTheSelection)
{
    World& w = theWorld();
    CUnitList& a = unit(11, kLocal, 2, 2);
    CUnitList& b = unit(12, kLocal, 3, 2);
    selectUnit(&a, true, false);
    selectUnit(&b, false, false);
    w.removeUnit(&a);
    pruneStaleSelection();
    EXPECT_EQ(selectionIds(), (std::vector<uint32_t>{12}));
    w.removeUnit(&b);
    pruneStaleSelection();
    EXPECT_FALSE(mapOrders().unitsSelected);
    issueSelectionOrders(kMove, packHex(4, 4), false, nullptr, false);
    EXPECT_TRUE(queued(w).empty());
}

// Through the map box: a press and release over the pixel of a hex make it the cursor hex
// and select the unit there; a right click three hexes away and Move give the order.
TEST_F(MapOrders, MouseOnTheMapBoxPicksTheHexSelectsAndOrders)
{
    CUnitList& a = unit(11, kLocal, 2, 3);
    const MapView saved = theMapView();
    MapView& v = theMapView();
    v = MapView{};
    v.setViewport(plat::Rect{0, 0, 800, 600});
    v.updateWorldExtent(12, 10);
    v.setViewport(plat::Rect{0, 0, 800, 600});
    v.setZoom(0.5f);
    v.centreOnHex(packHex(4, 4));
    Cobbox parent;
    Cobjects* w = createMapAreaWidget(plat::Rect{0, 0, 800, 600}, &parent);
    auto pixelOf = [&](int x, int y, int32_t& px, int32_t& py) {
        float sx = 0, sy = 0;
        ASSERT_TRUE(v.mapPointToScreen(hexCentreX(x), hexCentreY(x, y), sx, sy));
        px = int32_t(sx);
        py = int32_t(sy);
    };
    int32_t px = 0, py = 0;
    pixelOf(2, 3, px, py);
    w->onMouse(wmsg::kLeftDown, 0x1, px, py);
    w->onMouse(wmsg::kLeftUp, 0, px, py);
    EXPECT_EQ(theWorld().state.cursorX, 2);
    EXPECT_EQ(theWorld().state.cursorY, 3);
    EXPECT_EQ(selectionIds(), (std::vector<uint32_t>{11}));

    pixelOf(5, 3, px, py);
    w->onMouse(wmsg::kRightDown, 0x2, px, py);
    w->onMouse(wmsg::kRightUp, 0, px, py);
    EXPECT_EQ(openPopups().back(), "POPUPMENUMAPO");
    EXPECT_EQ(gGameApp.popupAnchorX, px);
    orderSelectionToCursorHex(kMove);
    EXPECT_EQ(queued(theWorld()), (std::vector<Sent>{{0x164, kLocal, packHex(5, 3), a.id, kMove, 0, 0xFF}}));

    // The first side button with nothing selected picks the hex and opens the department
    // the hex's facilities are on; the second does nothing.
    screenState().department = kUnitsDepartment;
    pixelOf(6, 4, px, py);
    w->onMouse(wmsg::kXDown, 2u << 16, px, py);
    EXPECT_EQ(theWorld().state.cursorX, 5);
    EXPECT_EQ(screenState().department, kUnitsDepartment);
    w->onMouse(wmsg::kXDown, 1u << 16, px, py);
    w->onMouse(wmsg::kXUp, 1u << 16, px, py);
    EXPECT_EQ(theWorld().state.cursorX, 6);
    EXPECT_EQ(theWorld().state.cursorY, 4);
    EXPECT_EQ(screenState().department, 1);
    releaseMapAreaWidget();
    v = saved;
}

// The map menu keeps the entries whose conditions the cursor hex meets; the hex title counts
// the classes of the units on it.
TEST_F(MapOrders, MapMenuEntriesFollowTheHexAndTheHexTitleCountsClasses)
{
    World& w = theWorld();
    auto entry = [](int i, const char* name, uint32_t flags) {
        freeRecordText(gMenuMap[i].name);
        gMenuMap[i] = MenuMapEntry{};
        gMenuMap[i].menu = 1;
        gMenuMap[i].name = newRecordText(name);
        gMenuMap[i].action = 1149;
        gMenuMap[i].conditionFlags = flags;
    };
    entry(0, "anywhere", 0);
    entry(1, "own", 0x100000);
    entry(2, "hostile", 0x800000);
    entry(3, "any owner", 0x700000);
    entry(4, "enemy units", 0x80000000u);
    w.hexAt(2, 2)->owner = kLocal;
    w.hexAt(6, 6)->owner = kEnemy;
    unit(21, kEnemy, 6, 6, 0);
    unit(22, kEnemy, 6, 6, 2);
    unit(23, kEnemy, 6, 6, 2);

    CHap panel;
    panel.showValue = 1;
    panel.root = new Cobbox();
    panel.root->owner = &panel;
    auto* list = new Coblistbox();
    list->owner = &panel;
    list->obData = 19;
    list->obRect[2] = 200;
    list->obRect[3] = 100;
    addChild(list, panel.root);
    auto* title = new Cobstring();
    title->obData = 1022;
    title->owner = &panel;
    title->u.text.teLen = 63;
    addChild(title, panel.root);
    auto rows = [&](int x, int y) {
        w.setCursorHex(x, y);
        panel.refreshContent();
        std::vector<std::string> names;
        for (Cobjects* r = list->rows != nullptr ? list->rows->firstChild : nullptr; r != nullptr; r = r->next)
            names.emplace_back(textOf(static_cast<Cobstring*>(r)));
        return names;
    };
    EXPECT_EQ(rows(4, 4), (std::vector<std::string>{"anywhere"}));   // unowned: no owner entry applies
    EXPECT_EQ(rows(2, 2), (std::vector<std::string>{"anywhere", "own", "any owner"}));
    EXPECT_EQ(rows(6, 6), (std::vector<std::string>{"anywhere", "hostile", "any owner", "enemy units"}));
    EXPECT_EQ(list->obAction, 1572);

    EXPECT_STREQ(textOf(title), "X:006 Y:006 (1)");
    rows(4, 4);
    EXPECT_STREQ(textOf(title), "X:004 Y:004");
    for (int i = 0; i < 5; ++i) {
        freeRecordText(gMenuMap[i].name);
        gMenuMap[i] = MenuMapEntry{};
    }
}

// A type chosen for placement gives the preferred terrain column, the product it yields most
// of (the first of equals), and the map shows that resource while it is placed; a type that
// makes no goods or yields nothing has none, one that makes its products apart from the
// hex's resources none on the map.
TEST_F(MapOrders, APlacedTypeGivesItsPreferredColumn)
{
    World& w = theWorld();
    RawProduction outputs{};
    outputs.values[2] = 3.0f;
    outputs.values[5] = 3.0f;
    outputs.values[1] = 1.0f;
    const uint32_t yields = addRawProductionBlock(outputs);
    const uint32_t nothing = addRawProductionBlock(RawProduction{});
    struct Case {
        uint32_t flags, flags2, block;
        int32_t preferred, placement;
    };
    const Case cases[] = {
        {kTypeFacility, kType2RawProduction, yields, 2, 3},
        {kTypeFacility, kType2RawProduction | kType2Producer, yields, 2, 0},
        {0, kType2RawProduction, yields, -1, 0},
        {kTypeFacility, kType2RawProduction, nothing, -1, 0},
        {kTypeFacility, kType2RawProduction, 0, -1, 0},
    };
    for (const Case& c : cases) {
        w.unitTypes[2].flags = c.flags;
        w.unitTypes[2].flags2 = c.flags2;
        w.unitTypes[2].rawProduction = c.block;
        choosePlacementType(2);
        EXPECT_EQ(mapOrders().preferredColumn, c.preferred) << c.flags2 << "/" << c.block;
        EXPECT_EQ(mapOrders().placementColumn, c.placement) << c.flags2 << "/" << c.block;
    }
    clearMapClickState();
    EXPECT_EQ(mapOrders().placementColumn, 0);
    w.unitTypes[2] = UnitType{};
}

// Units selected while a type is being placed (the repeat option on) end the placing: the
// next click on a hex orders them there instead of trying the type on the hex. A selection
// of no live unit leaves the placing as it was.
TEST_F(MapOrders, ASelectionEndsThePlacingSoTheNextClickOrdersTheUnits)
{
    World& w = theWorld();
    CUnitList& a = unit(11, kLocal, 2, 3);
    gGameOptions.flags2 |= optFlags2::bunitorderdef;
    gGameOptions.flags3 |= optFlags3::brepeatplace;
    gGameOptions.unitorderdefault = -1;
    choosePlacementType(2);
    selectUnit(nullptr, true, false);
    EXPECT_TRUE(mapOrders().placing);
    selectUnit(&a, true, false);
    EXPECT_FALSE(mapOrders().placing);
    EXPECT_EQ(mapOrders().chosenType, 0);
    EXPECT_EQ(selectionIds(), (std::vector<uint32_t>{11}));
    w.setCursorHex(5, 3);
    theMapView().captured = true;
    mapInteractionMouse(wmsg::kLeftDown, 1, 0, 0);
    theMapView().captured = false;
    EXPECT_EQ(queued(w), (std::vector<Sent>{{0x164, kLocal, packHex(5, 3), a.id, kMove, 0, 0xFF}}));
}

// A road takes two clicks: the first sets its start, the second lays it hex by hex to the
// clicked hex, each step a link command on both hexes (the second pointing back).
TEST_F(MapOrders, ARoadIsLaidHexByHexBetweenTwoClicks)
{
    World& w = theWorld();
    gGameOptions.flags3 &= ~optFlags3::brepeatplace;
    choosePlacementType(kUnitTypeFeatureA);
    click(2, 2);
    EXPECT_TRUE(queued(w).empty());
    EXPECT_TRUE(mapOrders().linkSecondStep);
    EXPECT_EQ(mapOrders().path.waypoints[0], packHex(2, 2));
    click(5, 2);
    const uint32_t road = kUnitTypeFeatureA;
    EXPECT_EQ(queued(w), (std::vector<Sent>{{0x121, kLocal, packHex(2, 2), road, 5, 0, 0},
                                            {0x121, kLocal, packHex(3, 2), road, 0, 0, 0},
                                            {0x121, kLocal, packHex(3, 2), road, 2, 0, 0},
                                            {0x121, kLocal, packHex(4, 2), road, 3, 0, 0},
                                            {0x121, kLocal, packHex(4, 2), road, 5, 0, 0},
                                            {0x121, kLocal, packHex(5, 2), road, 0, 0, 0}}));
    EXPECT_FALSE(mapOrders().placing);
    EXPECT_FALSE(mapOrders().linkSecondStep);
}

// The road and railway switches: switching one on starts placing its link (the other shows
// off), switching it off ends the placement.
TEST_F(MapOrders, TheLinkSwitchesStartAndEndThePlacement)
{
    CHap panel;
    panel.root = new Cobbox();
    panel.root->owner = &panel;
    auto toggle = [&](int32_t code) {
        auto* t = new Cobstring();
        t->obData = t->obAction = code;
        t->obFlags |= wflag::kToggle;
        t->owner = &panel;
        addChild(t, panel.root);
        return t;
    };
    Cobstring* road = toggle(246);
    Cobstring* railway = toggle(250);
    road->onMouse(wmsg::kLeftDown, 1, 0, 0);
    EXPECT_TRUE(mapOrders().placing);
    EXPECT_EQ(mapOrders().chosenType, kUnitTypeFeatureA);
    panel.refreshContent();
    EXPECT_TRUE(isOn(road));
    EXPECT_FALSE(isOn(railway));
    road->onMouse(wmsg::kLeftDown, 1, 0, 0);
    EXPECT_FALSE(mapOrders().placing);
    EXPECT_EQ(mapOrders().chosenType, 0);
}

// A mail item's map button: shown when the item has a place, and the cursor goes there with
// the map centred on it; hidden for an item without one.
TEST_F(MapOrders, TheMailItemsMapButtonGoesToItsPlace)
{
    NewsTemplate* t = obtainNewsTemplate(7);
    t->argKinds[1] = kNewsArgHex;
    CNewsList placed, placeless;
    placed.templateId = 7;
    placed.args[1] = packHex(6, 7);
    placeless.templateId = 7;
    CHap panel;
    panel.root = new Cobbox();
    panel.root->owner = &panel;
    auto* button = new Cobstring();
    button->obData = button->obAction = 1001;
    button->owner = &panel;
    addChild(button, panel.root);
    gNewsScreen.selected = &placeless;
    panel.refreshContent();
    EXPECT_TRUE(button->hidden());
    gNewsScreen.selected = &placed;
    panel.refreshContent();
    EXPECT_FALSE(button->hidden());
    panel.activateWidget(button);
    EXPECT_EQ(theWorld().state.cursorX, 6);
    EXPECT_EQ(theWorld().state.cursorY, 7);
    gNewsScreen.selected = nullptr;
    clearNewsTemplates();
}

// The hexes a waypoint line passes: each leg walks from its waypoint to the next, the short
// way round on a map that wraps; a line of one point lays nothing.
TEST_F(MapOrders, AWaypointLineWalksEachLegTheShortWay)
{
    World& w = theWorld();
    struct Case {
        const char* what;
        std::vector<uint32_t> waypoints;
        bool wraps;
        std::vector<uint32_t> passed;
    };
    const Case cases[] = {
        {"east along a row", {packHex(1, 2), packHex(4, 2)}, false,
         {packHex(1, 2), packHex(2, 2), packHex(3, 2), packHex(4, 2)}},
        {"over the seam", {packHex(1, 2), packHex(10, 2)}, true,
         {packHex(1, 2), packHex(0, 2), packHex(11, 2), packHex(10, 2)}},
        {"down a column, then across", {packHex(2, 1), packHex(2, 3), packHex(3, 4)}, false,
         {packHex(2, 1), packHex(2, 2), packHex(2, 3), packHex(3, 3), packHex(3, 4)}},
        {"one point", {packHex(2, 2)}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearCommandQueue(w);
        if (c.wraps)
            w.header.flags |= kMapWrapsEastWest;
        else
            w.header.flags &= ~kMapWrapsEastWest;
        PathPreview& path = mapOrders().path;
        path = PathPreview{};
        std::copy(c.waypoints.begin(), c.waypoints.end(), path.waypoints);
        traceWaypointHexes(kUnitTypeFeatureB, false, false);
        std::vector<uint32_t> passed;
        const std::vector<Sent> sent = queued(w);
        for (size_t i = 0; i + 1 < sent.size(); i += 2) {
            EXPECT_EQ(sent[i + 1].a1, 5 - sent[i].a1);   // the link back
            if (passed.empty() || passed.back() != sent[i].position)
                passed.push_back(sent[i].position);
            passed.push_back(sent[i + 1].position);
        }
        EXPECT_EQ(passed, c.passed);
    }
    w.header.flags &= ~kMapWrapsEastWest;
}

// In the map editor the link is laid on both hexes at once, in both copies, and no command
// goes out.
TEST_F(MapOrders, TheEditorLaysALinkStraightOnTheHexes)
{
    World& w = theWorld();
    gGameApp.mode = kAppMapEditor;
    startWaypointLine(packHex(3, 3), 0);
    w.setCursorHex(3, 4);
    EXPECT_EQ(traceWaypointHexes(kUnitTypeFeatureA, true, false), 1);
    EXPECT_TRUE(queued(w).empty());
    for (const Hex* h : {w.hexAt(3, 3), w.hexAt(3, 4)})
        for (const bool simulated : {false, true})
            EXPECT_NE(improvementNibble(*h, 0, simulated) | improvementNibble(*h, 1, simulated), 0);
    EXPECT_EQ(improvementNibble(*w.hexAt(3, 5), 0, false) | improvementNibble(*w.hexAt(3, 5), 1, false), 0);
}

// The unit menu's rows stand for kinds of the world's kind table: Ctrl keeps the menu open
// while rows are chosen, a plain click selects the chosen rows' units and closes it, and
// "all" takes every row.
TEST_F(MapOrders, TheUnitMenuSelectsTheChosenRowsThroughTheKindTable)
{
    World& w = theWorld();
    unit(11, kLocal, 2, 2);
    unit(12, kLocal, 2, 2);
    unit(13, kLocal, 2, 2);
    unit(21, kEnemy, 2, 2);
    w.setCursorHex(2, 2);
    const std::filesystem::path previous = plat::gameFolder();
    plat::setGameFolder(DUNMARK_DATA_DIR);   // the "all units" row's panel
    CHap menu;
    menu.flags |= pflag::kPopupMenu;
    menu.root = new Cobbox();
    menu.root->owner = &menu;
    auto* list = new Coblistbox();
    list->obData = list->obAction = 1926;
    list->obRect[2] = 200;
    list->owner = &menu;
    addChild(list, menu.root);
    list->buildParts();
    menu.initWidget(list);
    EXPECT_EQ(menu.showValue, 1926);
    menu.fillWidget(list);
    std::vector<int32_t> rowIds;
    for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next)
        rowIds.push_back(row->obUdef);
    ASSERT_EQ(rowIds, (std::vector<int32_t>{-1, 0, 1, 2}));   // "all", then the own units
    auto rowAt = [&](int i) {
        Cobjects* row = list->rows->firstChild;
        while (i-- > 0)
            row = row->next;
        return row;
    };

    gCtrl = true;
    list->selectRow(rowAt(1), false, true);
    menu.activateWidget(list);
    EXPECT_TRUE(selectedUnits().empty());
    gCtrl = false;
    list->selectRow(rowAt(3), false, true);
    menu.activateWidget(list);
    EXPECT_EQ(selectionIds(), (std::vector<uint32_t>{11, 13}));
    EXPECT_TRUE(w.kinds[0].flags & kKindMarked);
    EXPECT_FALSE(w.kinds[1].flags & kKindMarked);
    EXPECT_EQ(list->nextSelectedRow(nullptr), nullptr);

    menu.fillWidget(list);
    list->selectRow(rowAt(0), false, false);
    menu.activateWidget(list);
    EXPECT_EQ(selectionIds(), (std::vector<uint32_t>{11, 12, 13}));
    for (KindEntry& k : w.kinds)
        k.flags = 0;
    plat::setGameFolder(previous);
}

// Ctrl released after rows of the unit menu were chosen with it held: the key's release
// reaches the menu on top of the screen, which takes the chosen rows (their kinds marked,
// their units selected) and closes.
TEST_F(MapOrders, ReleasingCtrlOverTheUnitMenuTakesTheRowsChosenAndClosesIt)
{
    World& w = theWorld();
    unit(11, kLocal, 2, 2);
    unit(12, kLocal, 2, 2);
    unit(13, kLocal, 2, 2);
    const std::filesystem::path previous = plat::gameFolder();
    plat::setGameFolder(DUNMARK_DATA_DIR);
    auto* desktop = new Cobbox();
    desktop->obRect[2] = 1024;
    desktop->obRect[3] = 768;
    gGameApp.currentScreen = desktop;
    gShift = true;
    click(2, 2);
    gShift = false;
    ASSERT_FALSE(openPopups().empty());
    ASSERT_EQ(openPopups().back(), "POPUPMENUMAPU");
    CHap* menu = findScreen("POPUPMENUMAPU");
    ASSERT_NE(menu, nullptr);
    menu->refreshContent();
    Coblistbox* list = static_cast<Coblistbox*>(findByName(menu->root, "UNITS", -1));
    ASSERT_NE(list, nullptr);
    auto rowAt = [&](int i) {
        Cobjects* row = list->rows->firstChild;
        while (i-- > 0)
            row = row->next;
        return row;
    };
    gCtrl = true;
    for (int i : {1, 3}) {
        list->selectRow(rowAt(i), false, true);
        menu->activateWidget(list);
    }
    EXPECT_TRUE(selectedUnits().empty());
    EXPECT_EQ(menu->root->parent != nullptr, true) << "Ctrl keeps the menu open";
    gCtrl = false;
    gGameApp.onKeyUp(17);
    EXPECT_EQ(menu->root->parent, nullptr) << "closed";
    EXPECT_EQ(selectionIds(), (std::vector<uint32_t>{11, 13}));
    EXPECT_TRUE(w.kinds[0].flags & kKindMarked);
    EXPECT_FALSE(w.kinds[1].flags & kKindMarked);
    EXPECT_TRUE(w.kinds[2].flags & kKindMarked);
    for (KindEntry& k : w.kinds)
        k.flags = 0;
    gGameApp.currentScreen = nullptr;
    destroyWidget(desktop);
    reapPopupBoxes();   // the closed menu's box, which a frame would have freed
    plat::setGameFolder(previous);
}

} // namespace
