// The map editor's bar with the bundled screens on a small map, without a window: the brush
// switches, hex values typed key by key with the box filled between the keys (applied when
// confirmed or left; bad ones and owners the editor knows no region by refused; a hex only
// clicked left as it is), clearing a hex with units on it, the map
// markers (and the operations list's markers group with its Take off), the reload (with and
// without its backup) and the periodic backup's name.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "game/editor_hooks.h"
#include "game/session.h"
#include "game/session_stop.h"
#include "mapview/map_editor.h"
#include "mapview/map_view.h"
#include "military/facility_commands.h"
#include "military/hex_units.h"
#include "platform/files.h"
#include "screens/game_app.h"
#include "screens/operations_hooks.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/status_lines.h"
#include "tests/test_world.h"
#include "world/map_markers.h"
#include "world/settings.h"
#include "world/unit_record.h"
#include "world/user_files.h"
#include "world/world.h"

namespace {

// A widget of the editor's bar or of one of its pages.
Cobjects& widget(const char* name)
{
    Cobjects* w = nullptr;
    for (const char* screen : {"ME_MAIN", "ME_P1", "ME_P3", "POPUPMENUMAPH"})
        if (CHap* p = findScreen(screen); w == nullptr && p != nullptr && p->root != nullptr)
            w = findByName(p->root, name, -1);
    EXPECT_NE(w, nullptr) << name;
    return *w;
}

void press(const char* name)
{
    Cobjects& w = widget(name);
    w.owner->activateWidget(&w);
}

void type(const char* name, const char* text)
{
    Cobjects& w = widget(name);
    static_cast<Cobstring&>(w).setText(text, false);
    w.owner->onWidgetChanged(&w);
}

void refresh(const char* name)
{
    widget(name).owner->refreshContent();
}

// Keys as the keyboard gives them to the field: a click into it (the caret at the end), what
// it held taken away with Backspace, then each character ("\b" Backspace, "\r" Return), the
// box filled again after each key as the frames fill it.
void keys(const char* name, const char* text)
{
    Cobjects& w = widget(name);
    if (!(w.obState & wstate::kFocus)) {
        w.onMessage(wmsg::kPressed, 0, 0, 0);
        for (size_t n = std::strlen(textOf(static_cast<Cobstring*>(&w))); n > 0; --n)
            gGameApp.onChar(8);
        refresh(name);
    }
    for (const char* k = text; *k != '\0'; ++k) {
        gGameApp.onChar(uint8_t(*k == '\r' ? 13 : *k));
        refresh(name);
    }
}

class EditorBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::setGameFolder(DUNMARK_DATA_DIR);
        installScreenHooks();
        gGameApp.mode = kAppMapEditor;
        mapEditor() = MapEditorSettings{};
        giveEmptyMap(theWorld(), 8, 8);
        theWorld().setCursorHex(3, 2);
    }
    void TearDown() override
    {
        releaseKeyboardFocus();
        releaseHotspots();
        mapEditor() = MapEditorSettings{};
        gRegistrySettings.flags &= ~settings_flag::MapeditNoAutoBackup;
        releaseWorldTables(theWorld());
        gGameApp.mode = kAppMenus;
    }
    CUnitList& unitOn(Hex& hex, uint32_t id)
    {
        World& world = theWorld();
        auto made = std::make_unique<CUnitList>();
        made->id = id;
        made->unitType = 1;
        made->position = packHex(3, 2);
        CUnitList* unit = world.storeUnit(std::move(made));
        linkUnitIntoHex(world, *unit, hex);
        return *unit;
    }
};

TEST_F(EditorBar, SwitchesSetTheBrushFlagsAndTypedValuesWriteTheCursorHex)
{
    Cobjects& editing = widget("ME_EDIT");
    editing.obState |= wstate::kOn;   // what the click on the switch leaves
    press("ME_EDIT");
    EXPECT_TRUE(mapEditor().flags & editflag::kEditing);
    editing.obState &= ~wstate::kOn;
    press("ME_EDIT");
    EXPECT_FALSE(mapEditor().flags & editflag::kEditing);
    widget("ME_STEP").obState &= ~wstate::kOn;   // off: a level of 0 becomes 1
    press("ME_STEP");
    EXPECT_TRUE(mapEditor().flags & editflag::kLevelSetOne);
    press("ME_FILL");
    EXPECT_TRUE(mapEditor().flags & editflag::kFillNext);

    giveComputerRegions(theWorld(), 16, 1);
    Hex& hex = *theWorld().cursorHex;
    // What is typed waits for Enter: the keys on the way to a number touch neither the hex
    // nor the brush, whatever the box shows between them.
    keys("ME_OWNER", "16\b\b3");
    EXPECT_EQ(hex.owner, 0);
    EXPECT_EQ(mapEditor().ownerValue, 0u);
    keys("ME_OWNER", "\r");
    EXPECT_EQ(hex.owner, 3);
    keys("ME_OWNER", "12\r");
    keys("ME_HOME", "4\r");
    EXPECT_EQ(hex.owner, 12);
    EXPECT_EQ(hex.secondRegion, 4);
    EXPECT_EQ(mapEditor().ownerValue, 12u);
    // No region 31 in a world of sixteen; numbers out of range or not numbers.
    for (const char* bad : {"31", "256", "-1", "4x", ""}) {
        keys("ME_OWNER", (std::string(bad) + "\r").c_str());
        EXPECT_EQ(hex.owner, 12) << bad;
    }
    // Leaving the field applies what was typed (the next fill of the box, the field without
    // the keyboard).
    keys("ME_OWNER", "5");
    releaseKeyboardFocus();
    refresh("ME_OWNER");
    EXPECT_EQ(hex.owner, 5);
    keys("ME_OWNER", "12\r");
    type("ME_HNAME", "Port Alder");
    EXPECT_TRUE(hex.flags & kHexHasText);
    EXPECT_STREQ(recordText(hex.text), "Port Alder");
    // The map's imagery flag switches on and off again.
    const uint32_t mapFlags = theWorld().header.flags;
    press("ME_IMAGERY");
    EXPECT_EQ(theWorld().header.flags, mapFlags ^ kMapHasImagery);
    press("ME_IMAGERY");
    EXPECT_EQ(theWorld().header.flags, mapFlags);
    // Outside the editor a typed value changes no hex, and the map keeps its flags.
    gGameApp.mode = kAppGameRunning;
    keys("ME_OWNER", "3\r");
    type("ME_HNAME", "Elsewhere");
    press("ME_IMAGERY");
    EXPECT_EQ(hex.owner, 12);
    EXPECT_STREQ(recordText(hex.text), "Port Alder");
    EXPECT_EQ(theWorld().header.flags, mapFlags);
}

// The editor's world as the editor has it: the scenario's regions read by number but not
// ranked, so no region has an index yet. A hex clicked shows its bytes and changes nothing (no
// word, no write); a typed owner is checked against the regions the scenario gives and the
// numbers the map's hexes give; what is typed for one hex goes to that hex when another is
// clicked before Enter.
TEST_F(EditorBar, TheHexBoxChecksOwnersAgainstWhatTheEditorKnows)
{
    World& w = theWorld();
    w.obtainRegion(12);
    ASSERT_EQ(w.region(12), nullptr);
    Hex& hex = *w.cursorHex;
    hex.owner = 9;
    hex.secondRegion = 6;
    hex.unitBits = 2;
    w.hexAt(5, 5)->owner = 4;
    clearShownStatusLines();
    for (int frame = 0; frame < 2; ++frame)
        refresh("ME_OWNER");
    EXPECT_STREQ(textOf(static_cast<Cobstring*>(&widget("ME_OWNER"))), "9");
    EXPECT_STREQ(textOf(static_cast<Cobstring*>(&widget("ME_HOME"))), "6");
    EXPECT_STREQ(textOf(static_cast<Cobstring*>(&widget("ME_LAYER"))), "2");
    EXPECT_TRUE(currentStatusLines(w, 1).empty());
    EXPECT_EQ(hex.owner, 9);
    EXPECT_EQ(mapEditor().ownerValue, 9u);

    keys("ME_OWNER", "4\r");   // a number another hex gives
    EXPECT_EQ(hex.owner, 4);
    keys("ME_HOME", "12\r");   // a region of the scenario
    EXPECT_EQ(hex.secondRegion, 12);
    keys("ME_OWNER", "7\r");
    EXPECT_EQ(hex.owner, 4);
    const std::vector<std::string> lines = currentStatusLines(w, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "No region has the number 7: the hex keeps its owner");
    EXPECT_STREQ(textOf(static_cast<Cobstring*>(&widget("ME_OWNER"))), "4");

    // Typed for the cursor hex, then another hex clicked (the map takes the keyboard).
    keys("ME_LAYER", "5");
    releaseKeyboardFocus();
    w.setCursorHex(1, 1);
    refresh("ME_LAYER");
    EXPECT_EQ(hex.unitBits, 5);
    EXPECT_EQ(w.hexAt(1, 1)->unitBits, 0);
    EXPECT_STREQ(textOf(static_cast<Cobstring*>(&widget("ME_LAYER"))), "0");
}

// The switch under the type list shows the picked type's units on the map; while it is on,
// the shown type follows the list.
TEST_F(EditorBar, TheShownTypeFollowsTheSwitchAndThePick)
{
    auto& types = static_cast<Coblistbox&>(widget("ME_TYPES"));
    types.clearRows(false);
    Cobjects* first = types.addTextRowCopy("First", 11, 11, false);
    Cobjects* second = types.addTextRowCopy("Second", 12, 12, false);
    types.selectRow(first, false, false);
    types.owner->onWidgetChanged(&types);
    EXPECT_EQ(mapEditor().chosenUnitType, 11u);
    EXPECT_EQ(theMapView().placementPreviewType, 0);   // not shown until switched on

    Cobjects& show = widget("ME_SHOWTYPE");
    show.obState |= wstate::kOn;
    show.owner->onWidgetChanged(&show);
    EXPECT_EQ(theMapView().placementPreviewType, 11);
    types.selectRow(second, false, false);
    types.owner->onWidgetChanged(&types);
    EXPECT_EQ(theMapView().placementPreviewType, 12);
    show.obState &= ~wstate::kOn;
    show.owner->onWidgetChanged(&show);
    EXPECT_EQ(theMapView().placementPreviewType, 0);
}

TEST_F(EditorBar, ClearingAHexTakesItsUnitsOffMarkedRemoved)
{
    Hex& hex = *theWorld().cursorHex;
    hex.featurePresent = 1;
    hex.featureSlots = 0x33;
    hex.value = 0x1234;
    CUnitList* units[3] = {&unitOn(hex, 5), &unitOn(hex, 6), &unitOn(hex, 7)};
    press("ME_CLEAR");
    EXPECT_EQ(hex.units, 0u);
    EXPECT_EQ(hex.featurePresent, 0);
    EXPECT_EQ(hex.featureSlots, 0);
    EXPECT_EQ(hex.value, 0);
    for (CUnitList* u : units) {
        EXPECT_TRUE(u->stateFlags & kUnitRemoved);
        EXPECT_TRUE(u->stateFlags2 & 1);
    }
}

// The class slots follow the cursor hex's placed units (classes above 6 share slot 6); the
// slot of the picked unit's class is lit.
TEST_F(EditorBar, ClassSlotsShowTheTypeStandingInEachClass)
{
    World& world = theWorld();
    Hex& hex = *world.cursorHex;
    replaceRecordText(world.unitTypes[1].name, "Fort");
    replaceRecordText(world.unitTypes[2].name, "Depot");
    CUnitList& fort = unitOn(hex, 5);
    fort.unitClass = 2;
    CUnitList& depot = unitOn(hex, 6);
    depot.unitType = 2;
    depot.unitClass = 9;
    for (CUnitList* u : {&fort, &depot})
        u->stateFlags |= kUnitPlaced;
    auto fill = [](const char* name) -> Cobjects& {
        Cobjects& w = widget(name);
        w.owner->fillWidget(&w);
        return w;
    };
    Coblistbox& units = static_cast<Coblistbox&>(fill("ME_UNITS"));
    ASSERT_NE(units.selected, nullptr);
    const char* want[7] = {"--", "--", "Fort", "--", "--", "--", "Depot"};
    for (int c = 0; c < 7; ++c) {
        const std::string name = "ME_CLASS" + std::to_string(c);
        Cobjects& slot = fill(name.c_str());
        EXPECT_STREQ(textOf(static_cast<Cobstring*>(&slot)), want[c]) << c;
        // The first row (Fort) is picked: its class lights its slot.
        EXPECT_EQ((slot.obState & wstate::kOn) != 0, c == 2) << c;
    }
    freeRecordText(world.unitTypes[1].name);
    freeRecordText(world.unitTypes[2].name);
}

TEST_F(EditorBar, OneMarkerAHexAndARemovedOneStaysListed)
{
    World& world = theWorld();
    press("ME_MARK");
    press("ME_MARK");
    EXPECT_EQ(hotspotList().count, 1);
    CHotspot* spot = findHotspotAtHex(world, *world.cursorHex);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->hex, packHex(3, 2));
    press("ME_UNMARK");
    EXPECT_EQ(findHotspotAtHex(world, *world.cursorHex), nullptr);
    EXPECT_EQ(spot->hex, 0u);
    EXPECT_TRUE(spot->removedFlags & 1);
    EXPECT_EQ(hotspotList().count, 1);
    press("ME_MARK");
    EXPECT_EQ(hotspotList().count, 2);
    // In a running game the map menu's marker entry works on the clicked hex, the cursor hex.
    gGameApp.mode = kAppGameRunning;
    press("UNMARK");
    EXPECT_EQ(findHotspotAtHex(world, *world.cursorHex), nullptr);
}

// The operations list's markers: the live ones by their hex's name, unnamed hexes last; its
// row shows the marker's hex and kind, and Take off on the chosen entry takes off that marker,
// not the cursor hex's. The editor's button, which names no slot, keeps to the cursor hex
// whatever the default slot holds.
TEST_F(EditorBar, OperationsListsMarkersByNameAndTakesOffTheChosenOne)
{
    World& world = theWorld();
    giveComputerRegions(world, 2, 1);
    const uint8_t style[5] = {3, 0, 0, 0, 0};
    const uint32_t zulu = packHex(3, 2), unnamed = packHex(6, 6), alpha = packHex(5, 4);
    addHotspot(zulu, style, 0);
    addHotspot(unnamed, style, 0);
    CHotspot* gone = addHotspot(packHex(1, 5), style, 0);
    gone->hex = 0;
    gone->removedFlags = 1;
    addHotspot(alpha, style, 0);
    renameHex(world, *world.hexAt(3, 2), "Zulu");
    renameHex(world, *world.hexAt(5, 4), "Alpha");
    renameHex(world, *world.hexAt(1, 5), "Gone");

    auto listed = [&world] {
        std::vector<uint32_t> hexes;
        for (const OperationsRow& r : operationsListRows(world, *world.region(1), 1))
            if (r.group == 1 && !r.header)
                hexes.push_back(uint32_t(r.id));
        return hexes;
    };
    EXPECT_EQ(listed(), (std::vector<uint32_t>{alpha, zulu, unnamed}));

    CHap* row = findScreen("OPS1_LB2");
    ASSERT_NE(row, nullptr);
    row->show(int32_t(zulu), nullptr);
    EXPECT_STREQ(textOf(static_cast<Cobstring*>(findByName(row->root, "NAME", -1))), "Zulu");
    EXPECT_STREQ(textOf(static_cast<Cobstring*>(findByName(row->root, "KIND", -1))), "3");

    // The page: the markers' group open, Zulu's row chosen, the cursor on Alpha's hex.
    CHap* page = findScreen("OPS1");
    ASSERT_NE(page, nullptr);
    auto& list = static_cast<Coblistbox&>(*findByName(page->root, "OPSLIST", -1));
    list.setViewIndex(1);
    page->fillWidget(&list);
    ASSERT_NE(list.selectRowById(int32_t(zulu), true, false, false), nullptr);
    world.setCursorHex(5, 4);
    CHap* entry = findScreen("OPS2_3B1");
    ASSERT_NE(entry, nullptr);
    Cobjects& takeOff = *findByName(entry->root, "TAKEOFF", -1);
    entry->fillWidget(&takeOff);
    EXPECT_FALSE(takeOff.hidden());
    entry->activateWidget(&takeOff);
    EXPECT_EQ(findHotspotByHex(zulu), nullptr);
    EXPECT_NE(findHotspotByHex(alpha), nullptr);
    entry->fillWidget(&takeOff);
    EXPECT_TRUE(takeOff.hidden()) << "nothing chosen is left to take off";
    entry->activateWidget(&takeOff);
    EXPECT_NE(findHotspotByHex(alpha), nullptr);
    EXPECT_EQ(listed(), (std::vector<uint32_t>{alpha, unnamed}));

    screenState().slots[0].subject = int32_t(unnamed);
    press("ME_UNMARK");
    EXPECT_EQ(findHotspotByHex(alpha), nullptr);
    EXPECT_NE(findHotspotByHex(unnamed), nullptr);
    screenState().slots[0].subject = 0;
    for (Hex* hex : {world.hexAt(3, 2), world.hexAt(5, 4), world.hexAt(1, 5)})
        freeRecordText(hex->text);
}

TEST_F(EditorBar, ReloadWritesItsBackupUnlessBackupsAreOff)
{
    World& world = theWorld();
    std::strncpy(world.sessionOptions.name, kEditorScenario, sizeof world.sessionOptions.name - 1);
    const std::filesystem::path backup = personalDataSubfolder("BACKUPS") + "AUTOBACKUPL.MAPX";
    std::filesystem::remove(backup);
    gRegistrySettings.flags |= settings_flag::MapeditNoAutoBackup;
    press("ME_RELOAD");
    EXPECT_FALSE(std::filesystem::exists(backup));
    EXPECT_GT(world.header.width, 8) << "the scenario's map is back";
    EXPECT_EQ(world.state.localRegion, 0u);

    gRegistrySettings.flags &= ~settings_flag::MapeditNoAutoBackup;
    world.hexAt(5, 5)->terrain = 3;
    press("ME_RELOAD");
    EXPECT_TRUE(std::filesystem::exists(backup));
}

} // namespace
