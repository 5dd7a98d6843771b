// The units department on a small world: the standing orders page's levels and switches go
// to the selected units as settings commands, its two buttons make them the region's and every
// unit's, the mobilisation switches are region commands, and the details' name field replaces
// the name it opens with.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "military/hex_units.h"
#include "military/unit_step.h"
#include "military/unit_types.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/list_filter.h"
#include "screens/map_orders.h"
#include "screens/order_settings.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/unit_build.h"
#include "screens/unit_lists.h"
#include "screens/unit_presentation.h"
#include "screens/unit_selection.h"
#include "tests/ordinal_suffixes.h"
#include "tests/test_world.h"
#include "world/commands.h"
#include "world/dataload.h"
#include "world/game_options.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/unit_text.h"
#include "world/unit_types.h"
#include "world/world_market.h"
#include "world/world.h"

namespace {

struct Sent {
    uint32_t type, region, a0, a1, a2;
    bool operator==(const Sent&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Sent& s)
{
    return os << std::hex << "{0x" << s.type << " r" << s.region << " " << s.a0 << " " << s.a1 << " " << s.a2 << "}";
}

std::vector<Sent> queued(World& w)
{
    std::vector<Sent> out;
    for (CLListItem* item = w.commandQueue.first; item != nullptr; item = item->next) {
        const GameCommand& c = static_cast<CCmdQueList*>(item)->command;
        out.push_back({c.type, c.region, c.a0, c.a1, c.a2});
    }
    return out;
}

constexpr int kLocal = 1, kOther = 2;

class UnitScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        installScreenHooks();
        World& w = theWorld();
        giveEmptyMap(w, 12, 10);
        giveComputerRegions(w, 3, kLocal);
        w.unitTypes.assign(4, UnitType{});
        w.unitTypes[1].name = newRecordText("Rifles");
        w.unitTypes[2].name = newRecordText("Tanks");
        w.unitTypes[2].classByte = 2;
        w.unitTypes[3].name = newRecordText("Fighters");
        w.unitTypes[3].classByte = 8;
        w.unitTypes[3].unitCategory = 4;                   // an air type
        resetSessionTables();
        resetSelectionState();
        clearCommandQueue(w);
        gGameApp.mode = kAppGameRunning;
        panel.root = root = new Cobbox();
        root->owner = &panel;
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
    CUnitList& unit(uint32_t id, int owner, int16_t type = 1)
    {
        World& w = theWorld();
        auto u = std::make_unique<CUnitList>();
        u->id = id;
        u->owner = uint8_t(owner);
        u->unitType = type;
        u->position = packHex(2, 2);
        CUnitList* stored = w.storeUnit(std::move(u));
        CLListItem::addsorted(w.units, stored);
        linkUnitIntoHex(w, *stored);
        return *stored;
    }
    // A widget of the page: its data and action code, its value, and whether it shows on.
    Cobjects* widget(int32_t code, int32_t udef = 0, bool on = false)
    {
        auto* b = new Cobbox();
        b->obData = b->obAction = code;
        b->obUdef = udef;
        b->owner = &panel;
        addChild(b, root);
        setStateBits(b, wstate::kOn, on);
        return b;
    }
    void press(int32_t code, int32_t udef = 0, bool on = false) { panel.activateWidget(widget(code, udef, on)); }
    // A unit list of the page filled by `code`, one row per unit.
    Coblistbox* unitRows(int32_t code, std::initializer_list<const CUnitList*> units)
    {
        auto* list = new Coblistbox();
        list->obData = list->obAction = code;
        list->owner = &panel;
        addChild(list, root);
        list->buildParts();
        for (const CUnitList* u : units)
            list->addTextRowCopy("unit", int32_t(u->handle), 0, false);
        list->layoutRows();
        return list;
    }
    static void chooseAll(Coblistbox& list)
    {
        for (Cobjects* row = list.rows->firstChild; row != nullptr; row = row->next)
            if (!row->on())
                list.selectRow(row, false, true);
    }
    bool shownOn(int32_t code, int32_t udef)
    {
        Cobjects* b = widget(code, udef);
        panel.fillWidget(b);
        return (b->obState & wstate::kOn) != 0;
    }
    CHap panel;
    Cobjects* root = nullptr;
};

TEST_F(UnitScreens, ThePageOpensOnTheStandingSettingsAndAChangeGoesToTheSelectedUnitsOnly)
{
    World& w = theWorld();
    Region& r = *w.region(kLocal);
    r.immediate.unitSettings[0] = 0x80000800u;        // close combat only
    r.immediate.unitSettings[1] = (1u << 0) | (2u << 6);   // speed 1, initiative 2
    CUnitList& a = unit(11, kLocal);
    unit(12, kLocal);
    a.viewOrder.optionFlags = 0x80000800u;
    selectUnit(&a, true, false);
    panel.initWidget(widget(1059));   // the page opens: no selection, the region's settings
    EXPECT_TRUE(selectedUnits().empty());
    EXPECT_TRUE(shownOn(1060, 1));
    EXPECT_FALSE(shownOn(1060, 2));
    EXPECT_TRUE(shownOn(1483, 2));
    EXPECT_TRUE(shownOn(1051, 0));
    EXPECT_FALSE(shownOn(1052, 0));

    // With nothing selected a change stays on the page.
    press(1060, 3);
    EXPECT_TRUE(queued(w).empty());
    EXPECT_TRUE(shownOn(1060, 3));

    // With a unit selected: the settings changed on the page that it lacks (once: the
    // immediate run gives it them), and a flag as the whole new word.
    selectUnit(&a, true, false);
    press(1065, 2);
    press(1052, 0, true);
    press(1060, 7);   // no such level: nothing
    EXPECT_EQ(queued(w), (std::vector<Sent>{{0x15E, kLocal, 11, 0, 3},
                                            {0x15E, kLocal, 11, 1, 2},
                                            {0x15D, kLocal, 11, 0x80004800u, 0}}));
}

TEST_F(UnitScreens, MakingTheSettingsStandingSendsThemToTheRegionAndWithAllUnitsToEveryUnitThatDiffers)
{
    World& w = theWorld();
    Region& r = *w.region(kLocal);
    r.immediate.unitSettings[0] = 0x80000000u;
    r.immediate.unitSettings[1] = 0;
    const uint32_t levels = (2u << 0) | (3u << 16);   // speed 2, setting 8 at 3
    CUnitList& differs = unit(11, kLocal);
    CUnitList& same = unit(12, kLocal);
    same.viewOrder.optionFlags = 0x80000800u;
    same.viewOrder.settings = levels;
    unit(13, kLocal).stateFlags |= 0x800;                      // carried
    unit(14, kLocal).viewOrder.optionFlags = 0x20000000u;      // keeps its own settings
    unit(15, kOther);
    unit(16, kLocal).stateFlags |= kUnitRemoved;
    differs.viewOrder.settings = levels;                        // only its flags differ

    for (const int udef : {0, 1}) {
        clearCommandQueue(w);
        r.immediate.unitSettings[0] = 0x80000000u;
        panel.initWidget(widget(1059));
        press(1051, 0, true);
        press(1060, 2);
        press(1495, 3);
        press(1059, udef);
        std::vector<Sent> want;
        if (udef == 0)
            want.push_back({0x15D, kLocal, 11, 0x80000800u, 0});
        want.push_back({0x104, kLocal, 0x80000800u, levels, 0});
        EXPECT_EQ(queued(w), want) << udef;
        EXPECT_FALSE(mapOrders().applySettings);
        EXPECT_EQ(mapOrders().flagsMask, 0u);
        EXPECT_EQ(mapOrders().orderSettings[0], -1);
    }
}

TEST_F(UnitScreens, MobilisationSwitchesAreRegionCommandsAndShowTheImmediateBlock)
{
    World& w = theWorld();
    w.region(kLocal)->immediate.flags = 0x200;
    EXPECT_FALSE(shownOn(281, 0));
    EXPECT_TRUE(shownOn(281, 1));
    // A click turns the stage over, whatever the widget showed.
    press(281, 1, true);
    press(281, 2, true);
    press(281, 3, true);   // the fourth switch hands missile buying to the computer
    press(281, 4, true);   // and there is no fifth
    EXPECT_EQ(queued(w),
              (std::vector<Sent>{{0x9E, kLocal, 1, 0, 0}, {0x9E, kLocal, 2, 1, 0}, {0x9E, kLocal, 3, 1, 0}}));
    EXPECT_TRUE(shownOn(281, 2));
}

TEST_F(UnitScreens, TheNameFieldOpensWithTheNameChosenSoTypingReplacesItAndCaretKeysEdit)
{
    CUnitList& a = unit(11, kLocal);
    panel.showValue = int32_t(a.handle);
    auto* edit = new Cobedit();
    edit->obData = edit->obAction = 170;
    edit->obUdefxc[1] = 99;
    edit->u.text.teLen = 31;
    edit->owner = &panel;
    addChild(edit, root);
    panel.initWidget(edit);
    const std::string numbered = formatUnitName(theWorld(), &a, true);
    EXPECT_EQ(textOf(edit), numbered);
    auto typeText = [&](const char* s) {
        for (; *s != '\0'; ++s)
            edit->onMessage(wmsg::kChar, uint32_t(uint8_t(*s)), 0, 0);
    };
    typeText("Guard");
    EXPECT_STREQ(textOf(edit), "Guard");
    edit->onMessage(wmsg::kKeyDown, 36, 0, 0);   // Home
    typeText("Iron ");
    EXPECT_STREQ(textOf(edit), "Iron Guard");
    edit->onMessage(wmsg::kChar, 8, 0, 0);        // Backspace
    EXPECT_STREQ(textOf(edit), "IronGuard");
    // Renamed with what was typed; "Numbered" gives the numbered name back.
    press(188, 0);
    EXPECT_EQ(formatUnitName(theWorld(), &a, true), "IronGuard");
    press(188, 1);
    EXPECT_EQ(formatUnitName(theWorld(), &a, true), numbered);
    // A grouped unit's field holds its name without the list's group tag.
    selectUnit(&a, true, false);
    assignSelectionToGroup(4, false);
    panel.initWidget(edit);
    EXPECT_EQ(textOf(edit), numbered);
    resetUnitGroups();
}

TEST_F(UnitScreens, TheBranchListCountsTheBranchsActiveUnitsByClassAndListsTheOpenClass)
{
    World& w = theWorld();
    unit(11, kLocal, 2).position = packHex(3, 7);
    unit(12, kLocal, 1);
    unit(13, kLocal, 2).position = packHex(3, 9);
    unit(14, kLocal, 3);                                             // air
    unit(15, kLocal, 2).viewOrder.statusBits = kOrderStatusReserve;  // in reserve
    unit(16, kOther, 2);
    unit(17, kLocal, 2).stateFlags |= kUnitPlaced;                   // a facility
    auto ids = [](const BranchUnitGroups& g) {
        std::vector<uint32_t> out;
        for (const CUnitList* u : g.open)
            out.push_back(u->id);
        return out;
    };
    const BranchUnitGroups land = branchUnitGroups(w, kLocal, 0, 2, 4);
    EXPECT_EQ(land.counts[0], 1);
    EXPECT_EQ(land.counts[2], 2);
    EXPECT_EQ(land.counts[8], 0);
    EXPECT_EQ(ids(land), (std::vector<uint32_t>{13, 11}));   // by position: the southern row first
    const BranchUnitGroups air = branchUnitGroups(w, kLocal, 1, kEveryClass, 0);
    EXPECT_EQ(air.counts[8], 1);
    EXPECT_EQ(ids(air), (std::vector<uint32_t>{14}));
    EXPECT_TRUE(branchUnitGroups(w, kLocal, 0, -1, 0).open.empty());   // no class open
}

// The reserves: the units page lists every finished reserve of the region; a unit's details
// list only those that may go aboard that unit (a missile whose platforms name the unit's kind,
// units a carrier with room takes by weight); a unit still being built is no reserve there,
// and the arrivals page lists it as being built.
TEST_F(UnitScreens, TheReserveListsHoldFinishedReservesAndADetailsListThoseThatMayBoardItsUnit)
{
    World& w = theWorld();
    enum : int16_t { kSub = 4, kBrigade, kTransport, kLauncher, kLandMissile, kShipMissile, kSiloMissile };
    w.unitTypes.resize(11);
    const auto type = [&](int16_t id, const char* name, uint8_t group, uint16_t slots, float room, float weight) {
        UnitType& t = w.unitTypes[size_t(id)];
        t.name = newRecordText(name);
        t.extra9 = group;   // class group: 0 land, 2 surface ships, 3 submarines
        t.col20 = slots;    // hangar slots per element
        t.col25 = room;     // weight room per element
        t.col26 = weight;   // weight per element
    };
    type(kSub, "Submarine", 3, 0, 4.0f, 180.0f);
    type(kBrigade, "Brigade", 0, 0, 3.0f, 20.0f);
    type(kTransport, "Transport", 2, 2, 100.0f, 200.0f);
    type(kLauncher, "Launcher", 0, 1, 1.0f, 80.0f);
    type(kLandMissile, "Land missile", 1, 0, 0.0f, 1.0f);
    type(kShipMissile, "Ship missile", 1, 0, 0.0f, 1.0f);
    type(kSiloMissile, "Silo missile", 1, 0, 0.0f, 1.0f);
    w.unitTypes[kLandMissile].col11 = 0x01;   // launched from land launchers
    w.unitTypes[kShipMissile].col11 = 0x04;   // from surface ships
    w.unitTypes[kSiloMissile].col11 = 0x10;   // from silos
    for (int16_t m : {kLandMissile, kShipMissile, kSiloMissile})
        w.unitTypes[size_t(m)].flags |= kTypeMissile;
    uint32_t nextId = 20;
    const auto make = [&](int16_t t, float items, int owner = kLocal) -> CUnitList& {
        CUnitList& u = unit(nextId++, owner, t);
        u.itemCount = items;
        u.strength = items;
        u.unitClass = w.unitTypes[size_t(t)].extra9;
        if (w.unitTypes[size_t(t)].flags & kTypeMissile)
            u.stateFlags |= kUnitTypeFlag800;
        return u;
    };
    const auto inReserve = [&](int16_t t, float items, int owner = kLocal) -> CUnitList& {
        CUnitList& u = make(t, items, owner);
        u.viewOrder.statusBits = kOrderStatusReserve;
        return u;
    };
    CUnitList& sub = make(kSub, 1);
    CUnitList& brigade = make(kBrigade, 3000);
    CUnitList& transport = make(kTransport, 1);
    CUnitList& launcher = make(kLauncher, 1);
    CUnitList& landMissiles = inReserve(kLandMissile, 4);
    CUnitList& shipMissiles = inReserve(kShipMissile, 2);
    CUnitList& siloMissiles = inReserve(kSiloMissile, 2);
    CUnitList& rifles = inReserve(1, 3);        // 3 elements of no weight: fit the transport's room
    CUnitList& heavy = inReserve(kBrigade, 6);  // 120 t: over it
    heavy.itemCount = 6;
    CUnitList& ship = inReserve(kSub, 1);       // one element, strength under 1: a finished reserve
    ship.strength = 0.9f;
    w.unitTypes[1].col26 = 20.0f;
    CUnitList& aboard = inReserve(1, 1);        // already aboard the transport
    aboard.carrier = &transport;
    transport.nextCarried = &aboard;
    CUnitList& building = inReserve(kBrigade, 3000);   // being built
    building.viewOrder.statusBits |= kOrderStatusArriving;
    building.simOrder.statusBits = building.viewOrder.statusBits;
    inReserve(kBrigade, 3000).stateFlags |= kUnitPending;   // its order has not run yet
    inReserve(kBrigade, 0.5f);                               // not one whole element
    inReserve(kLandMissile, 4, kOther);                      // another region's

    auto* list = new Coblistbox();
    list->obData = 937;
    list->owner = &panel;
    addChild(list, root);
    list->buildParts();
    const auto rows = [&](const CUnitList* subject) {
        list->obUdefxc[1] = subject != nullptr ? 89 : 0;   // a details panel's own unit
        panel.showValue = subject != nullptr ? int32_t(subject->handle) : 0;
        panel.fillWidget(list);
        std::vector<uint32_t> ids;
        for (Cobjects* row = list->rows != nullptr ? list->rows->firstChild : nullptr; row != nullptr; row = row->next)
            if (const CUnitList* u = w.unitFromHandle(uint32_t(row->obUdef)))
                ids.push_back(u->id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto ids = [](std::initializer_list<const CUnitList*> units) {
        std::vector<uint32_t> out;
        for (const CUnitList* u : units)
            out.push_back(u->id);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(rows(nullptr), ids({&landMissiles, &shipMissiles, &siloMissiles, &rifles, &heavy, &ship, &aboard}))
        << "the units page: every finished reserve";
    struct Case {
        const char* subject;
        const CUnitList* unit;
        std::vector<uint32_t> boarding;
    } cases[] = {
        {"a submarine: no hangar room", &sub, {}},
        {"a brigade: no hangar room", &brigade, {}},
        {"a transport: ship missiles and the troops its room takes", &transport, ids({&shipMissiles, &rifles})},
        {"a launcher: land missiles; its room takes no troops", &launcher, ids({&landMissiles})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(c.unit), c.boarding) << c.subject;

    // The arrivals page lists the unit being built, saying so.
    const TextHandle savedWord = gLocalizedTexts.localwords[24];
    gLocalizedTexts.localwords[24] = newRecordText("being built");
    listFilterState().buildBranch = 0;
    Coblistbox* arriving = unitRows(566, {});
    panel.fillWidget(arriving);
    std::vector<std::string> texts;
    for (Cobjects* row = arriving->rows->firstChild; row != nullptr; row = row->next)
        if (row->groupValue == 0)
            texts.emplace_back(static_cast<Cobstring*>(row)->text());
    EXPECT_EQ(texts, std::vector<std::string>{"Brigade (being built)"});
    freeRecordText(gLocalizedTexts.localwords[24]);
    gLocalizedTexts.localwords[24] = savedWord;
}

TEST_F(UnitScreens, ReserveAssignmentsGoOutPerChosenReserveUnit)
{
    World& w = theWorld();
    CUnitList& a = unit(11, kLocal);
    CUnitList& b = unit(12, kLocal);
    CUnitList& assigned = unit(13, kLocal);
    assigned.viewOrder.orderFlags = 0x10000000u;   // assigned already: left alone
    auto* list = new Coblistbox();
    list->obData = list->obAction = 937;
    list->owner = &panel;
    addChild(list, root);
    list->buildParts();
    for (const CUnitList* u : {&a, &b, &assigned})
        list->addTextRowCopy("unit", int32_t(u->handle), 0, false);
    list->layoutRows();
    for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next)
        list->selectRow(row, false, true);
    struct Case {
        int code;
        std::vector<Sent> perUnit;   // for unit id 0; the ids are filled in
    } cases[] = {
        {1193, {{0x15F, kLocal, 0, 255, 0}, {0x152, kLocal, 0, 0x4000000u, 1}, {0x151, kLocal, 0, 0x10000000u, 0}}},
        {1192, {{0x160, kLocal, 0, 1, 0}, {0x151, kLocal, 0, 0x10000000u, 0}}},
    };
    for (const Case& c : cases) {
        clearCommandQueue(w);
        a.viewOrder.orderFlags = b.viewOrder.orderFlags = 0;
        press(c.code);
        std::vector<Sent> want;
        for (uint32_t id : {11u, 12u})
            for (Sent s : c.perUnit) {
                s.a0 = id;
                want.push_back(s);
            }
        EXPECT_EQ(queued(w), want) << c.code;
    }
}

TEST_F(UnitScreens, TheCarriedListHoldsTheRidersWithStrengthByTypeNameOrClassOrSaysNothingIsAboard)
{
    CUnitList& ship = unit(11, kLocal);
    CUnitList& rifles = unit(12, kLocal, 1);     // class 0
    CUnitList& fighters = unit(13, kLocal, 3);   // class 8
    CUnitList& tanks = unit(14, kLocal, 2);      // class 2
    CUnitList& spent = unit(15, kLocal, 2);      // no strength left
    ship.nextCarried = &rifles;
    rifles.nextCarried = &fighters;
    fighters.nextCarried = &tanks;
    tanks.nextCarried = &spent;
    for (CUnitList* r : {&rifles, &fighters, &tanks, &spent})
        r->carrier = &ship;
    rifles.strength = fighters.strength = tanks.strength = 1.0f;
    auto* list = new Coblistbox();
    list->obData = 1094;
    list->obUdefxc[1] = 99;
    list->owner = &panel;
    addChild(list, root);
    list->buildParts();
    auto rowIds = [&] {
        std::vector<int32_t> ids;
        for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next)
            ids.push_back(row->obUdef);
        return ids;
    };
    auto h = [](const CUnitList& u) { return int32_t(u.handle); };
    panel.showValue = h(ship);
    panel.fillWidget(list);
    EXPECT_EQ(rowIds(), (std::vector<int32_t>{h(fighters), h(rifles), h(tanks)}));
    list->sortColumns[0] = 1;
    panel.fillWidget(list);
    EXPECT_EQ(rowIds(), (std::vector<int32_t>{h(fighters), h(tanks), h(rifles)}));
    panel.showValue = h(rifles);   // a rider shows nothing aboard
    panel.fillWidget(list);
    EXPECT_EQ(rowIds(), (std::vector<int32_t>{-1}));
}

// The display name the lists, panels, news and offers show: the number in its class with
// the localised suffix, the group for the player's own grouped units, the long form with the
// mixed-lists option, an own name, and the type's name where the unit has no number to show.
TEST_F(UnitScreens, UnitNamesNumberTheUnitInItsClassOrGoByItsOwnOrItsTypesName)
{
    World& w = theWorld();
    // Entry 0 and the general suffix told apart: 0 alone takes the first.
    const OrdinalSuffixes suffixes({"nil", "st", "nd", "rd", "th"});
    const uint8_t cls = w.unitTypes[2].classByte;
    const TextHandle savedShort = gLocalizedTexts.milclassshort[cls], savedAbbr = gLocalizedTexts.milclassabbr[cls];
    gLocalizedTexts.milclassshort[cls] = newRecordText("Armour");
    gLocalizedTexts.milclassabbr[cls] = newRecordText("Arm.");
    freeRecordText(w.unitTypes[2].name);
    w.unitTypes[2].name = newRecordText("Heavy Tank Battalion");
    const uint32_t savedOptions = gGameOptions.flags0;
    gGameOptions.flags0 &= ~(optFlags0::bshowmixedinlists | optFlags0::bshowequipinlists);

    CUnitList& u = unit(11, kLocal, 2);
    const struct {
        uint16_t serial;
        const char* want;
    } numbered[] = {{1, "1st Armour"},   {2, "2nd Armour"},   {3, "3rd Armour"},    {4, "4th Armour"},
                    {10, "10th Armour"}, {11, "11th Armour"}, {12, "12th Armour"},  {13, "13th Armour"},
                    {21, "21st Armour"}, {23, "23rd Armour"}, {100, "100th Armour"}, {112, "112th Armour"},
                    {0, "0nil Armour"}};
    for (const auto& c : numbered) {
        u.serial = c.serial;
        EXPECT_EQ(formatUnitName(w, &u, true), c.want) << c.serial;
    }
    EXPECT_EQ(formatUnitName(w, nullptr, true), "");
    // The mixed lists show the long form when it is asked for: number, class abbreviation and
    // the type's first word; with the player's group before it.
    u.serial = 22;
    gGameOptions.flags0 |= optFlags0::bshowmixedinlists;
    EXPECT_EQ(formatUnitName(w, &u, false), "22nd Armour");
    EXPECT_EQ(formatUnitName(w, &u, true), "22nd Arm. Heavy");
    selectUnit(&u, true, false);
    assignSelectionToGroup(3, false);
    EXPECT_EQ(formatUnitName(w, &u, false), "[3] 22nd Armour");
    EXPECT_EQ(formatUnitName(w, &u, true), "[3] 22nd Arm. Heavy");
    // An own name replaces the numbered one, the group before it, at most 34 characters.
    setUnitCustomName(w, u, "The Very Long Named Guards Regiment Of The North");
    EXPECT_EQ(formatUnitName(w, &u, true), std::string("[3] The Very Long Named Guards Reg"));
    setUnitCustomName(w, u, "");
    resetUnitGroups();

    // The type's name: a foreign unit at war (whatever the options), a facility type, a unit
    // still arriving, and lists that show equipment without the mixed form.
    CUnitList& enemy = unit(12, kOther, 2);
    enemy.serial = 3;
    w.region(kLocal)->immediate.atWar.add(kOther);
    EXPECT_EQ(formatUnitName(w, &enemy, true), "Heavy Tank Battalion");
    w.region(kLocal)->immediate.atWar.clear();
    w.region(kLocal)->immediate.allied.add(kOther);
    EXPECT_EQ(formatUnitName(w, &enemy, false), "3rd Armour") << "an ally's unit is numbered";
    w.region(kLocal)->immediate.allied.clear();
    w.unitTypes[2].flags |= 0x1;
    EXPECT_EQ(formatUnitName(w, &u, true), "Heavy Tank Battalion");
    w.unitTypes[2].flags &= ~0x1u;
    u.simOrder.statusBits |= kOrderStatusArriving;
    EXPECT_EQ(formatUnitName(w, &u, true), "Heavy Tank Battalion");
    u.simOrder.statusBits &= ~kOrderStatusArriving;
    gGameOptions.flags0 = (gGameOptions.flags0 & ~optFlags0::bshowmixedinlists) | optFlags0::bshowequipinlists;
    EXPECT_EQ(formatUnitName(w, &u, true), "Heavy Tank Battalion");

    gGameOptions.flags0 = savedOptions;
    freeRecordText(gLocalizedTexts.milclassshort[cls]);
    freeRecordText(gLocalizedTexts.milclassabbr[cls]);
    gLocalizedTexts.milclassshort[cls] = savedShort;
    gLocalizedTexts.milclassabbr[cls] = savedAbbr;
}

// The details' formation line numbers the formation with the shared ordinal suffixes, and an
// attack the type lacks reads as a word.
TEST_F(UnitScreens, TheFormationLineTakesTheOrdinalSuffixAndAMissingAttackAWord)
{
    World& w = theWorld();
    const OrdinalSuffixes suffixes;
    const TextHandle savedWord = gLocalizedTexts.localwords[20];
    gLocalizedTexts.localwords[20] = newRecordText("Closed");
    CUnitList& u = unit(11, kLocal);
    u.stateFlags |= kUnitPlaced;
    panel.showValue = int32_t(u.handle);
    auto text = [&](int32_t code, int32_t udef) {
        auto* t = new Cobstring();
        t->obData = code;
        t->obUdef = udef;
        t->obUdefxc[1] = 99;
        t->u.text.teLen = 63;
        t->owner = &panel;
        addChild(t, root);
        panel.fillWidget(t);
        return std::string(textOf(t));
    };
    for (const auto& [group, want] : {std::pair{12, "12th"}, {22, "22nd"}, {3, "3rd"}, {13, "13th"}}) {
        selectUnit(&u, true, false);
        assignSelectionToGroup(group, false);
        EXPECT_EQ(text(425, 0).substr(0, std::string(want).size()), want) << group;
    }
    resetUnitGroups();
    w.unitTypes[1].col35[0] = 0;
    w.unitTypes[1].col35[1] = 6;
    EXPECT_EQ(text(506, 0), "Closed");
    EXPECT_EQ(text(506, 1), "6");
    freeRecordText(gLocalizedTexts.localwords[20]);
    gLocalizedTexts.localwords[20] = savedWord;
}

// The unit pages' Type button opens the details for the chosen unit's type: the popup holds no
// unit (it would show the one it held last), the type is the picked one.
TEST_F(UnitScreens, TheTypeButtonShowsTheChosenUnitsTypeNotTheLastUnit)
{
    CUnitList& tanks = unit(11, kLocal, 2);
    screenState().selection.pickedUnit = &tanks;
    Cobjects* type = widget(1861);
    type->obData = 0;
    type->obUdefxc[1] = 7;   // the picked unit
    panel.activateWidget(type);
    EXPECT_EQ(screenState().selection.pickedUnitType, &theWorld().unitTypes[2]);
    EXPECT_EQ(screenState().slots[8].subject, 2);
    // No unit picked: nothing changes.
    screenState().selection.pickedUnit = nullptr;
    screenState().slots[8].subject = 0;
    panel.activateWidget(type);
    EXPECT_EQ(screenState().slots[8].subject, 0);
}

TEST_F(UnitScreens, TheBranchListsChosenUnitsGoHomeOrOntoTheSelection)
{
    World& w = theWorld();
    CUnitList& a = unit(11, kLocal);
    CUnitList& b = unit(12, kLocal);
    b.carrierKind = 1;
    auto* list = new Coblistbox();
    list->obData = list->obAction = 1056;
    list->owner = &panel;
    addChild(list, root);
    list->buildParts();
    for (const CUnitList* u : {&a, &b})
        list->addTextRowCopy("unit", int32_t(u->handle), 0, false);
    list->layoutRows();
    for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next)
        list->selectRow(row, false, true);
    list->selectRow(list->rows->firstChild, false, true);   // the first row chosen again: off
    press(628);
    EXPECT_EQ(queued(w), (std::vector<Sent>{{0x164, kLocal, 12, 48, 0}}));
    for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next)
        if (!row->on())
            list->selectRow(row, false, true);
    press(1978);
    std::vector<uint32_t> ids;
    for (const CUnitList* u : selectedUnits())
        ids.push_back(u->id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{11, 12}));
}

TEST_F(UnitScreens, TheChosenHexsBaseLevelGoesUpOrDownAsARegionCommand)
{
    World& w = theWorld();
    press(978, 0);   // no hex chosen: nothing
    EXPECT_TRUE(queued(w).empty());
    w.setCursorHex(4, 5);
    press(978, 0);
    press(978, 1);
    const std::vector<Sent> want = {{0x12E, kLocal, 1, 0, 0}, {0x12E, kLocal, 0, 0, 0}};
    EXPECT_EQ(queued(w), want);
    for (CLListItem* item = w.commandQueue.first; item != nullptr; item = item->next)
        EXPECT_EQ(static_cast<CCmdQueList*>(item)->command.position, packHex(4, 5));
}

TEST_F(UnitScreens, ListSortsByNamePositionOrNewestType)
{
    World& w = theWorld();
    CUnitList& a = unit(11, kLocal, 1);
    a.position = packHex(3, 7);
    setUnitCustomName(w, a, "Bravo");
    CUnitList& b = unit(12, kLocal, 3);
    b.position = packHex(3, 9);
    setUnitCustomName(w, b, "Alpha");
    CUnitList& c = unit(13, kLocal, 2);
    c.position = packHex(4, 0);
    setUnitCustomName(w, c, "Charlie");
    const struct {
        int column;
        std::vector<uint32_t> want;
    } cases[] = {
        {1, {12, 11, 13}},   // by own name
        {4, {13, 12, 11}},   // easternmost column first, then the southern row
        {0, {12, 13, 11}},   // by unit type, largest first
        {2, {12, 13, 11}},
    };
    for (const auto& k : cases) {
        std::vector<uint32_t> ids;
        for (const CUnitList* u : sortedUnitRows(w, {&a, &b, &c}, k.column))
            ids.push_back(u->id);
        EXPECT_EQ(ids, k.want) << k.column;
    }
}

TEST_F(UnitScreens, TheChosenTypeNamesTheTechnologiesItNeedsLitWhileUnknown)
{
    World& w = theWorld();
    w.technologies.assign(3, Technology{});
    w.technologies[1].name = newRecordText("Gas turbines");
    w.technologies[2].name = newRecordText("Composite armour");
    w.technologies[1].knownBy.add(kLocal);
    w.unitTypes[2].prerequisiteTechs[0] = 1;
    w.unitTypes[2].prerequisiteTechs[1] = 2;
    screenState().slots[40].subject = 2;
    struct Shown {
        std::string text;
        bool shown, on;
        bool operator==(const Shown&) const = default;
    };
    auto needs = [&](int i) {
        auto* t = new Cobstring();
        t->obData = 1758;
        t->obUdef = i;
        t->obUdefxc[1] = 1;
        t->obUdefxc[3] = 40;
        t->owner = &panel;
        addChild(t, root);
        panel.fillWidget(t);
        return Shown{textOf(t), !t->hidden(), (t->obState & wstate::kOn) != 0};
    };
    EXPECT_EQ(needs(0), (Shown{"Gas turbines", true, false}));
    EXPECT_EQ(needs(1), (Shown{"Composite armour", true, true}));
    w.unitTypes[2].prerequisiteTechs[1] = 0;
    EXPECT_FALSE(needs(1).shown);
    for (Technology& t : w.technologies)
        freeRecordText(t.name);
    w.technologies.clear();
}

TEST_F(UnitScreens, TheClassListsButtonsOrderAndFlagEachChosenUnit)
{
    World& w = theWorld();
    CUnitList& a = unit(11, kLocal);
    CUnitList& b = unit(12, kLocal);
    Coblistbox* list = unitRows(976, {&a, &b});
    auto perUnit = [](std::vector<Sent> sent) {
        std::vector<Sent> out;
        for (uint32_t id : {11u, 12u})
            for (Sent s : sent) {
                s.a0 = id;
                out.push_back(s);
            }
        return out;
    };
    struct Case {
        int code;
        std::vector<Sent> each;
    } cases[] = {
        {1977, {{0x164, kLocal, 0, 250, 0}}},
        {1740, {{0x164, kLocal, 0, 40, 0}}},
        {1619, {{0x164, kLocal, 0, 39, 0}}},
        // Both changes reach each unit before the choice moves on.
        {621, {{0x152, kLocal, 0, 0x80000000u, 0}, {0x152, kLocal, 0, 0x40000000u, 1}}},
        {623, {{0x152, kLocal, 0, 0x40000000u, 1}}},
        {624, {{0x152, kLocal, 0, 0x40000000u, 0}}},
        {622, {{0x152, kLocal, 0, 0x80000000u, 0}, {0x152, kLocal, 0, 0x40000000u, 1},
               {0x152, kLocal, 0, 0x20000000u, 1}, {0x111, kLocal, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        clearCommandQueue(w);
        chooseAll(*list);
        press(c.code);
        EXPECT_EQ(queued(w), perUnit(c.each)) << c.code;
    }
    // With only the first row chosen, the order goes to it and the choice moves to the next.
    list->selectRowById(int32_t(a.handle), false, true, false);
    clearCommandQueue(w);
    press(1977);
    EXPECT_EQ(queued(w), (std::vector<Sent>{{0x164, kLocal, 11, 250, 0}}));
    ASSERT_NE(list->selected, nullptr);
    EXPECT_EQ(list->selected->obUdef, int32_t(b.handle));
    // Without a class list nothing goes out.
    list->obData = 818;
    clearCommandQueue(w);
    press(1977);
    EXPECT_TRUE(queued(w).empty());
}

TEST_F(UnitScreens, AReviewHandlesTheUnitsReadyToBeCalledUpFirst)
{
    World& w = theWorld();
    w.unitTypes[2].col13 = 10;                     // ten elements at full strength
    w.unitTypes[2].col22[0] = 10;
    CUnitList& ready = unit(11, kLocal, 2);        // at full strength: first pass
    ready.itemCount = 10.0f;
    ready.alertness = 1.0f;
    CUnitList& weak = unit(12, kLocal, 2);         // under strength on a foreign hex: second
    weak.itemCount = 2.0f;
    weak.alertness = 1.0f;
    w.hexAt(2, 2)->owner = kOther;
    CUnitList& noClass = unit(13, kLocal, 1);      // a class-0 type always waits
    EXPECT_EQ(reviewPass(w, ready), 0);
    EXPECT_EQ(reviewPass(w, weak), 1);
    EXPECT_EQ(reviewPass(w, noClass), 1);
    w.hexAt(2, 2)->owner = kLocal;
    EXPECT_EQ(reviewPass(w, weak), 0);             // under strength at home: first
    w.hexAt(2, 2)->owner = kOther;
    // Chosen units waiting to be mobilised have that taken back, in pass order.
    for (CUnitList* u : {&ready, &weak, &noClass})
        u->viewOrder.stateFlags = 0x4000000u;
    Coblistbox* list = unitRows(1056, {&noClass, &weak, &ready});
    chooseAll(*list);
    press(677);
    EXPECT_EQ(queued(w), (std::vector<Sent>{{0x152, kLocal, 11, 0x4000000u, 0},
                                            {0x152, kLocal, 13, 0x4000000u, 0},
                                            {0x152, kLocal, 12, 0x4000000u, 0}}));
}

// "Call up here" calls up the finished reserves on the cursor hex, never a unit still being
// built, one whose order has not run yet or one of no whole element; in the map editor, where a
// call-up takes a unit out of reserve at once, the unit being built stays as it is.
TEST_F(UnitScreens, CallingUpAHexsReservesTakesOnlyItsFinishedReserves)
{
    World& w = theWorld();
    w.region(kLocal)->popminreserve = 100.0f;
    w.cursorHex = w.hexAt(2, 2);
    w.state.cursorX = w.state.cursorY = 2;
    const auto reserve = [&](uint32_t id, uint32_t status, float items) -> CUnitList& {
        CUnitList& u = unit(id, kLocal);
        u.itemCount = items;
        u.viewOrder.statusBits = u.simOrder.statusBits = status;
        return u;
    };
    reserve(11, kOrderStatusReserve, 5.0f);                                    // finished: called up
    CUnitList& building = reserve(12, kOrderStatusReserve | kOrderStatusArriving, 5.0f);
    reserve(13, kOrderStatusReserve, 5.0f).stateFlags |= kUnitPending;         // its order has not run
    reserve(14, kOrderStatusReserve, 0.5f);                                    // not one whole element
    reserve(15, 0, 5.0f);                                                      // on duty
    reserve(16, kOrderStatusReserve, 5.0f).position = packHex(3, 3);          // elsewhere
    reserve(17, kOrderStatusReserve, 5.0f).owner = kOther;                     // another region's
    press(1216);
    EXPECT_EQ(queued(w), (std::vector<Sent>{{0x112, kLocal, 11, 0, 0}}));

    gGameApp.mode = kAppMapEditor;
    press(1216);
    EXPECT_EQ(building.viewOrder.statusBits, kOrderStatusReserve | kOrderStatusArriving);
    EXPECT_EQ(building.simOrder.statusBits, kOrderStatusReserve | kOrderStatusArriving);
    w.cursorHex = nullptr;
}

TEST_F(UnitScreens, ReleasingACarriersReservesTakesTheReserveOrdersOffTheReadyOnesAboard)
{
    World& w = theWorld();
    CUnitList& carrier = unit(11, kLocal);
    CUnitList& ready = unit(12, kLocal);
    CUnitList& unready = unit(13, kLocal);
    CUnitList& active = unit(14, kLocal);
    carrier.nextCarried = &ready;
    ready.nextCarried = &unready;
    unready.nextCarried = &active;
    ready.stateFlags |= 0x800;
    unready.stateFlags |= 0x800;
    ready.alertness = 0.5f;
    panel.showValue = int32_t(carrier.handle);
    press(1979);
    EXPECT_EQ(queued(w), (std::vector<Sent>{{0x15F, kLocal, 12, 255, 0}, {0x151, kLocal, 12, 0x4000000u, 0}}));
    carrier.nextCarried = ready.nextCarried = unready.nextCarried = nullptr;
}

TEST_F(UnitScreens, TheSelectionWidensAndNarrowsByWhatItsUnitsShare)
{
    World& w = theWorld();
    CUnitList& rifles = unit(11, kLocal, 1);
    CUnitList& moreRifles = unit(12, kLocal, 1);
    CUnitList& tanks = unit(13, kLocal, 2);
    CUnitList& busy = unit(14, kLocal, 1);
    busy.editsInFlight = 1;                          // gathered, but not selected
    unit(15, kOther, 1);                             // another region's
    unit(16, kLocal, 1).stateFlags |= kUnitPending;   // being built
    CUnitList& aboard = unit(17, kLocal, 1);
    aboard.carrier = &tanks;
    rifles.viewOrder.settings = 1;                   // speed 1
    tanks.viewOrder.settings = 2;                    // speed 2
    moreRifles.viewOrder.settings = 1;
    auto ids = [] {
        std::vector<uint32_t> out;
        for (const CUnitList* u : selectedUnits())
            out.push_back(u->id);
        return out;
    };
    struct Step {
        int criterion;
        std::vector<uint32_t> want;
    } steps[] = {
        {kAddTypes, {11, 12}},          // every own rifle unit that may be ordered
        {kKeepClasses, {11, 12}},
        {99, {11, 12}},                 // no such criterion: nothing changes
        {kSelectNone, {}},
    };
    selectUnit(&rifles, true, false);
    for (const Step& s : steps) {
        press(736, s.criterion);
        EXPECT_EQ(ids(), s.want) << s.criterion;
        if (s.criterion == kAddTypes) {
            EXPECT_EQ(mapOrders().gathered.size(), 3u);   // the busy unit is gathered only
        }
    }
    // Types and classes of a mixed selection; keeping types drops the tanks' type only when
    // the tanks are not in it.
    selectUnit(&rifles, true, false);
    selectUnit(&tanks, false, false);
    summariseSelection();
    EXPECT_EQ(selectionSummary().unitType, kSummaryMixed);
    EXPECT_EQ(selectionSummary().levels[0], kSummaryMixed);
    EXPECT_EQ(selectionSummary().levels[1], 0);
    selectUnitsBy(kAddClasses);
    EXPECT_EQ(ids(), (std::vector<uint32_t>{11, 13, 12}));
    // Groups: the units of the groups present join.
    clearUnitSelection();
    selectUnit(&tanks, true, false);
    assignSelectionToGroup(5, false);
    selectUnit(&moreRifles, true, false);
    assignSelectionToGroup(5, true);
    selectUnit(&tanks, true, false);
    selectUnitsBy(kAddGroups);
    EXPECT_EQ(ids(), (std::vector<uint32_t>{13, 12}));
    summariseSelection();
    EXPECT_EQ(selectionSummary().unitType, kSummaryMixed);
    resetUnitGroups();
    // A stale or other-class unit is pruned.
    std::vector<SelectedUnit> list = mapOrders().selection;
    tanks.stateFlags |= kUnitRemoved;
    pruneSelection(list, -1);
    ASSERT_EQ(list.size(), 1u);
    moreRifles.unitClass = 1;
    pruneSelection(list, 0);
    EXPECT_TRUE(list.empty());
    aboard.carrier = nullptr;
    (void)w;
}

TEST_F(UnitScreens, ChoosingClassesFromAListSelectsTheirUnits)
{
    unit(11, kLocal, 1);
    unit(12, kLocal, 2);
    unit(13, kLocal, 2);
    unit(14, kOther, 2);
    auto* list = new Coblistbox();
    list->owner = &panel;
    addChild(list, root);
    list->buildParts();
    list->addTextRowCopy("Armour", 2, 0, false);
    list->addTextRowCopy("Infantry", 0, 0, false);
    list->layoutRows();
    list->selectRowById(2, false, true, true);
    selectTypesFromList(0, *list);
    std::vector<uint32_t> ids;
    for (const CUnitList* u : selectedUnits())
        ids.push_back(u->id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{12, 13}));
    EXPECT_EQ(list->nextSelectedRow(nullptr), nullptr);   // mode 0 switches the rows off
}

TEST_F(UnitScreens, TheUnitListGroupsUnitsByOrderAndListsFormationsWithTheirArms)
{
    World& w = theWorld();
    CUnitList& a = unit(11, kLocal, 1);
    CUnitList& b = unit(12, kLocal, 2);
    CUnitList& falling = unit(13, kLocal, 1);
    falling.stateFlags |= 0x1;
    CUnitList& air = unit(14, kLocal, 3);
    air.unitClass = 1;
    unit(15, kLocal, 1).viewOrder.statusBits = kOrderStatusReserve;   // reserves are not listed
    unit(16, kOther, 1);
    for (const auto& [u, group] : {std::pair{&a, 3}, {&b, 3}, {&air, 3}, {&falling, 7}}) {
        selectUnit(u, true, false);
        assignSelectionToGroup(group, true);
    }
    b.unitClass = 0;
    UnitListGroups groups = unitListGroups(w, kLocal, 1, 0);
    EXPECT_EQ(groups.counts[1], 3);
    EXPECT_EQ(groups.counts[2], 1);
    EXPECT_EQ(groups.counts[kFormationGroup], 2);
    ASSERT_EQ(groups.formations.size(), 2u);
    EXPECT_EQ(groups.formations[0].number, 3);
    EXPECT_EQ(groups.formations[0].units, 3);
    EXPECT_EQ(groups.formations[0].arm, kMixedArms);   // land and air units
    EXPECT_EQ(groups.formations[1].arm, 0);
    std::vector<uint32_t> open;
    for (const CUnitList* u : groups.open)
        open.push_back(u->id);
    EXPECT_EQ(open, (std::vector<uint32_t>{14, 12, 11}));   // newest type first

    // On the page: headers, the open group's rows; the formations' header opens them and a
    // formation row selects its units.
    Coblistbox* list = unitRows(818, {});
    panel.fillWidget(list);
    auto texts = [&] {
        std::vector<int32_t> out;
        for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next)
            out.push_back(row->groupValue);
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<int32_t>{kHeaderRow, 0, 0, 0, kHeaderRow, kHeaderRow}));
    // The map's selection is chosen in the open group.
    EXPECT_EQ(list->nextSelectedRow(nullptr), nullptr);   // the falling-back unit is not listed
    selectUnit(&b, true, false);
    panel.fillWidget(list);
    ASSERT_NE(list->nextSelectedRow(nullptr), nullptr);
    EXPECT_EQ(list->nextSelectedRow(nullptr)->obUdef, int32_t(b.handle));
    EXPECT_EQ(list->nextSelectedRow(list->nextSelectedRow(nullptr)), nullptr);
    // Unit rows chosen together become the map's selection, the last one chosen picked.
    clearUnitSelection();
    panel.fillWidget(list);
    std::vector<Cobjects*> unitRowsShown;
    for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next) {
        if (row->on())
            list->selectRow(row, false, true);   // the list keeps its last choice: let it go
        if (row->groupValue == 0)
            unitRowsShown.push_back(row);
    }
    ASSERT_EQ(unitRowsShown.size(), 3u);
    list->selectRow(unitRowsShown[0], true, true);
    list->selectRow(unitRowsShown[2], true, true);
    std::vector<uint32_t> chosen;
    for (const CUnitList* u : selectedUnits())
        chosen.push_back(u->id);
    EXPECT_EQ(chosen, (std::vector<uint32_t>{14, 11}));
    ASSERT_NE(screenState().selection.pickedUnit, nullptr);
    EXPECT_EQ(screenState().selection.pickedUnit->id, 11u);
    auto choose = [&](int32_t value, int32_t id) {
        for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next)
            if (row->groupValue == value && row->obUdef == id)
                list->selectRow(row, false, false);
        panel.activateWidget(list);
    };
    choose(kHeaderRow, kFormationGroup);
    panel.fillWidget(list);
    EXPECT_EQ(texts(), (std::vector<int32_t>{kHeaderRow, kHeaderRow, kHeaderRow, -2, -2}));
    EXPECT_EQ(formationRowText(7).substr(0, 4), "[ 7]");
    clearUnitSelection();
    choose(-2, 7);
    ASSERT_EQ(selectedUnits().size(), 1u);
    EXPECT_EQ(selectedUnits()[0]->id, 13u);
    resetUnitGroups();
}

TEST_F(UnitScreens, TypesShowTheirIconSizeClassesAndAttributes)
{
    UnitType t{};
    struct IconCase {
        uint32_t flags, flags2;
        uint16_t p, q, r;
        int want;
    } icons[] = {
        {0x10, 0, 9, 9, 9, 6},        // flag bit 4 whatever the counts
        {0, 1u << 17, 0, 0, 0, 5}, {0x4, 0, 0, 0, 0, 3},
        {0, 0, 1, 5, 2, 2},           // third count above both
        {0, 0, 5, 1, 2, 1},           // capacity below the second count
        {0, 0, 1, 0, 4, 0},           // capacity above it
        {0, 0, 0, 0, 0, 4},
    };
    for (const IconCase& c : icons) {
        t.flags = c.flags;
        t.flags2 = c.flags2;
        t.col22[0] = c.p;
        t.col22[1] = c.q;
        t.col20 = c.r;
        EXPECT_EQ(unitTypeIconClass(t), c.want) << c.want;
    }
    t = UnitType{};
    t.col26 = 200.0f;                 // exactly 200: size class 2
    EXPECT_EQ(unitTypeSizeClass(t), 2);
    t.flags2 = 1u << 20;
    EXPECT_EQ(unitTypeSizeClass(t), 1);
    t.col90 = 4;
    EXPECT_EQ(unitTypeSizeClass(t), 0);

    // Attributes: a class's four columns; the attack cells carry the attack on their target
    // subclass (id - 8) and the reach against that subclass's class group (a subclass past
    // the four groups counts as ground).
    EXPECT_EQ(unitTypeAttribute(8, 0), 10);
    EXPECT_EQ(unitTypeAttribute(21, 2), 0);
    EXPECT_EQ(unitTypeAttribute(22, 0), 0);
    t = UnitType{};
    const float reach[4] = {3.0f, 2.0f, 30.0f, 7.5f};
    std::copy(std::begin(reach), std::end(reach), t.rangeByClass);
    const uint16_t attacks[9] = {6, 2, 4, 9, 0, 0, 0, 12, 0};
    std::copy(std::begin(attacks), std::end(attacks), t.col35);
    float value = 0.0f;
    int count = 0;
    const struct {
        int id;
        float reach;
        int attack;
    } attackCells[] = {{8, 3.0f, 6}, {9, 2.0f, 2}, {10, 30.0f, 4}, {11, 7.5f, 9}, {15, 3.0f, 12}};
    for (const auto& k : attackCells) {
        ASSERT_TRUE(unitTypeAttributeValue(t, k.id, value, count)) << k.id;
        EXPECT_FLOAT_EQ(value, k.reach) << k.id;
        EXPECT_EQ(count, k.attack) << k.id;
    }
    t.col20 = 10;
    t.flags = 1u << 12;
    t.unitCategory = 1;
    ASSERT_TRUE(unitTypeAttributeValue(t, 34, value, count));
    EXPECT_FLOAT_EQ(value, 2.0f);
    EXPECT_EQ(count, -1);
    EXPECT_FALSE(unitTypeAttributeValue(t, 1, value, count));
    t.col29 = 400.0e6f;   // the value, held in money: shown in millions, as its word says
    ASSERT_TRUE(unitTypeAttributeValue(t, 29, value, count));
    EXPECT_FLOAT_EQ(value, 400.0f);
}

// A type's kind, by word and picture, is the row of its category, a facility's the facility
// row (an installation's category has no row, a settlement's is the missiles'), a link's its
// own; a category past the rows shows none. A missile's weapon picture is its kind's, a missile
// of no special kind a standard weapon.
TEST_F(UnitScreens, AKindAndAWeaponAreNamedByTheirOwnRow)
{
    TextHandle saved[kUnitTypeKinds];
    for (int k = 0; k < kUnitTypeKinds; ++k) {
        saved[k] = gLocalizedTexts.miltype[k];
        gLocalizedTexts.miltype[k] = newRecordText(("kind " + std::to_string(k)).c_str());
    }
    auto add = [&](Cobjects* w, int32_t code) {
        w->obData = code;
        w->obUdefxc[1] = 99;   // the panel's design
        w->owner = &panel;
        addChild(w, root);
        return w;
    };
    auto* word = static_cast<Cobstring*>(add(new Cobstring(), 435));
    word->u.text.teLen = 31;
    Cobjects* kindPicture = add(new Cobddbitmap(), 462);
    Cobjects* weapon = add(new Cobddbitmap(), 410);
    UnitType t{};
    screenState().selection.pickedUnitType = &t;
    panel.showValue = 0;
    const struct {
        uint32_t flags, flags2;
        uint8_t category;
        int kind;   // -1: none shown
    } kinds[] = {
        {0, 0, 1, 1},                                  // infantry
        {kTypeMissile, 0, 8, 8},                       // a missile
        {kTypeFacility, 0x40, 8, 0},                   // a settlement
        {kTypeFacility, 0, 10, 0},                     // an installation
        {kTypeFacility, 0, 9, 9},                      // a link
        {0, 0, 12, -1},                                // past the rows
    };
    for (const auto& k : kinds) {
        t.flags = k.flags;
        t.flags2 = k.flags2;
        t.unitCategory = k.category;
        kindPicture->u.picture.currframe = -1;
        panel.refreshContent();
        SCOPED_TRACE(int(k.category));
        EXPECT_EQ(std::string(textOf(word)), k.kind >= 0 ? "kind " + std::to_string(k.kind) : "");
        EXPECT_EQ(kindPicture->hidden(), k.kind < 0);
        if (k.kind >= 0) {
            EXPECT_EQ(kindPicture->u.picture.currframe, k.kind);
        }
    }
    // Weapons: area (bit 18 of the second flag word, before the others), restricted (16),
    // strike (17), standard (none of them); only a missile has one.
    t = UnitType{};
    t.flags = kTypeMissile;
    for (const auto& [flags2, frame] : {std::pair{0u, 3}, {1u << 18, 0}, {1u << 16, 1}, {1u << 17, 2},
                                        {(1u << 18) | (1u << 16), 0}, {1u << 13, 3}}) {
        t.flags2 = flags2;
        weapon->u.picture.currframe = -1;
        panel.refreshContent();
        EXPECT_FALSE(weapon->hidden()) << std::hex << flags2;
        EXPECT_EQ(weapon->u.picture.currframe, frame) << std::hex << flags2;
    }
    t.flags = 0;
    panel.refreshContent();
    EXPECT_TRUE(weapon->hidden());
    screenState().selection.pickedUnitType = nullptr;
    for (int k = 0; k < kUnitTypeKinds; ++k) {
        freeRecordText(gLocalizedTexts.miltype[k]);
        gLocalizedTexts.miltype[k] = saved[k];
    }
}

TEST_F(UnitScreens, TheFacilityAndMarkerEntriesShowTheirDepartmentAndOpenTheHexsMenu)
{
    struct Case {
        int code, department, page;
        const char* menu;
    } cases[] = {{21, 0, 0, "POPUPMENUMAPF"}, {41, 5, 1, "POPUPMENUMAPH"}};
    for (const Case& c : cases) {
        closeAllPopups();
        selectDepartment(kUnitsDepartment);
        press(c.code, 3);
        EXPECT_EQ(screenState().department, c.department) << c.code;
        EXPECT_EQ(screenState().subDepartmentTab[c.department], c.page) << c.code;
        ASSERT_FALSE(openPopups().empty()) << c.code;
        EXPECT_EQ(openPopups().back(), c.menu);
    }
    closeAllPopups();
}

// "Its product" on the picked facility's panel: for a facility whose type has its eleven
// product weights, the product it makes most of (the first of equals, product 0 when it makes
// none) becomes the selected list value and the production pages' chosen product, and the
// production department opens; a unit of any other type, or none, changes nothing.
TEST_F(UnitScreens, APickedFacilitysProductOpensTheProductionDepartmentOnIt)
{
    World& w = theWorld();
    UnitType& t = w.unitTypes[2];
    CUnitList& facility = unit(21, kLocal, 2);
    struct Case {
        const char* what;
        uint32_t flags;
        std::vector<float> weights;   // none: no row of outputs
        int product;                  // -1: nothing changes
    } cases[] = {
        {"its largest output", 0x1, {0, 3, 5, 5, 0, 0, 0, 0, 0, 0, 9}, 10},
        {"the first of equals", 0x1, {0, 3, 5, 5}, 2},
        {"no output above 0", 0x1, {0, 0, -2}, 0},
        {"a type not on the map", 0x0, {0, 0, 4}, -1},
        {"a type without outputs", 0x1, {}, -1},
    };
    for (const Case& c : cases) {
        RawProduction block{};
        std::copy(c.weights.begin(), c.weights.end(), block.values);
        // A type that makes goods carries the bit in both flag words: the second says it may
        // have outputs at all.
        t.flags = c.flags;
        t.flags2 = c.flags;
        t.rawProduction = c.weights.empty() ? 0 : addRawProductionBlock(block);
        screenState().selection.pickedUnit = &facility;
        screenState().selection.selectedListValue = 7;
        screenState().slots[kChosenProductSlot].subject = 7;
        listFilterState().chosenProduct = 7;
        selectDepartment(0);
        press(722, 10);
        const int want = c.product < 0 ? 7 : c.product;
        EXPECT_EQ(screenState().selection.selectedListValue, want) << c.what;
        EXPECT_EQ(screenState().slots[kChosenProductSlot].subject, want) << c.what;
        EXPECT_EQ(listFilterState().chosenProduct, want) << c.what;
        EXPECT_EQ(screenState().department, c.product < 0 ? 0 : 1) << c.what;
    }
    // No facility picked.
    screenState().selection.pickedUnit = nullptr;
    press(722, 10);
    EXPECT_EQ(screenState().department, 0);
    t.flags = 0;
    t.flags2 = 0;
    t.rawProduction = 0;
    releaseRawProduction();
}

// A unit's upkeep: its crew's pay at twice the GDP per head and its type's running rate (the
// cost ratio by the world's cost base, or by the hex scale for a type of the second cost kind,
// none for a type that needs another unit on its hex), by its elements, a year or a day.
TEST_F(UnitScreens, TheUpkeepIsTheCrewsPayAndTheRunningRateByThePeriod)
{
    World& w = theWorld();
    CUnitList& u = unit(11, kLocal, 2);
    u.itemCount = 10.0f;
    UnitType& t = w.unitTypes[2];
    t.col14 = 3;                   // crew per element
    t.col23 = 4.0f;                // work
    t.col29 = 2.0f;                // value: a cost ratio of 0.5
    Region& owner = *w.region(kLocal);
    owner.gdpc = 1000.0f;
    owner.wealthIndex = 2.0f;
    w.header.mapScale = 20;
    auto upkeep = [&](bool& shown) {
        auto* text = new Cobstring();
        text->obData = 1230;
        text->obUdefxc[1] = 99;
        text->owner = &panel;
        addChild(text, root);
        panel.fillWidget(text);
        shown = !text->hidden();
        std::string digits;
        for (const char* p = textOf(text); *p; ++p)
            if (*p != ',')
                digits += *p;
        return std::strtod(digits.c_str(), nullptr);
    };
    const float pay = 2.0f * 3.0f * 1000.0f;
    const struct {
        uint32_t flags;
        float divisor, rate;   // the type's running rate a day per element
    } cases[] = {
        {0x0, 1.0f, 0.5f * 0.025f * 2.0f},
        {0x0, 365.0f, 0.5f * 0.025f * 2.0f},
        {0x80, 1.0f, 0.5f * 20.0f * 0.01f * 2.0f},
        {0x40, 1.0f, 0.0f},
    };
    bool shown = false;
    panel.showValue = int32_t(u.handle);
    for (const auto& c : cases) {
        t.flags = c.flags;
        screenState().dayDivisor = c.divisor;
        const double expected = double((pay + 365.0f * c.rate) * 10.0f / c.divisor);
        EXPECT_NEAR(upkeep(shown), expected, 1.0) << c.flags << " / " << c.divisor;   // shown whole
        EXPECT_TRUE(shown);
    }
    t.flags = 0;
    screenState().dayDivisor = 1.0f;
    // A type of many elements takes its work by the element: its running rate is its value by
    // the work of a whole unit (its standard size), as a type of one element's is.
    auto* market = reinterpret_cast<WorldMarket*>(w.worldMarket());
    ASSERT_NE(market, nullptr);
    {
        const float saved = market->battstrdefault[t.unitCategory];
        market->battstrdefault[t.unitCategory] = 4.0f;
        t.col23 = 1.0f;           // 4 for the whole unit: the cost ratio stays 0.5
        EXPECT_NEAR(upkeep(shown), double((pay + 365.0f * 0.5f * 0.025f * 2.0f) * 10.0f), 1.0);
        market->battstrdefault[t.unitCategory] = saved;
        t.col23 = 4.0f;
    }
    // The charge the daily pass books is a year's, a fifth of it in reserve.
    const float active = unitYearlyUpkeep(w, u);
    EXPECT_GT(active, 0.0f);
    u.simOrder.statusBits = kOrderStatusReserve;
    EXPECT_FLOAT_EQ(unitYearlyUpkeep(w, u), active * 0.2f);
    panel.showValue = 0;
    upkeep(shown);
    EXPECT_FALSE(shown);
}

TEST_F(UnitScreens, TheListButtonsShowByTheChosenUnits)
{
    CUnitList& a = unit(11, kLocal);
    CUnitList& reserve = unit(12, kLocal);
    Coblistbox* classes = unitRows(976, {&a});
    Coblistbox* active = unitRows(1056, {&a});
    Coblistbox* reserves = unitRows(937, {&reserve});
    auto state = [&](int32_t code) {
        Cobjects* b = widget(code);
        panel.initWidget(b);
        panel.fillWidget(b);
        return !b->hidden();
    };
    EXPECT_FALSE(state(623));             // no unit chosen: neither hold nor let go
    EXPECT_FALSE(state(624));
    classes->selectRowById(int32_t(a.handle), false, true, false);
    EXPECT_TRUE(state(623));
    EXPECT_FALSE(state(624));
    a.viewOrder.stateFlags |= 0x40000000u;   // held
    EXPECT_FALSE(state(623));
    EXPECT_TRUE(state(624));
    // Boarding shows when both the active list and the reserves have a unit chosen.
    EXPECT_FALSE(state(1195));
    active->selectRowById(int32_t(a.handle), false, true, false);
    EXPECT_FALSE(state(1195));
    reserves->selectRowById(int32_t(reserve.handle), false, true, false);
    EXPECT_TRUE(state(1196));
}

} // namespace

// A formation is named through its page (the panel holds the formation's number): only a
// formation of the local player's live units takes a name, of at most 31 characters; "No
// name" takes it away; the Forces page's Release dissolves the chosen formation, leaving other
// formations and other regions' units alone; Ungroup takes the selected units out of theirs.
TEST_F(UnitScreens, FormationsAreNamedReleasedAndUngroupedOnTheWorld)
{
    World& w = theWorld();
    CUnitList& a = unit(11, kLocal);
    CUnitList& b = unit(12, kLocal);
    CUnitList& c = unit(13, kLocal);
    CUnitList& foreign = unit(14, kOther);
    a.formation = b.formation = 4;
    c.formation = 5;
    foreign.formation = 6;   // another region's formation number the local player may not name

    auto* edit = new Cobedit();
    edit->obData = edit->obAction = 1898;
    edit->owner = &panel;
    addChild(edit, root);
    const auto nameAs = [&](int32_t formation, const std::string& text, int32_t code, int32_t udef) {
        panel.showValue = formation;
        panel.initWidget(edit);
        edit->setText(text.c_str(), true);
        panel.onWidgetChanged(edit);
        press(code, udef);
    };
    nameAs(4, "Northern Group", 1899, 0);
    EXPECT_STREQ(recordText(w.kinds[4].name), "Northern Group");
    EXPECT_EQ(formationRowText(4), "[ 4] Northern Group");
    nameAs(4, std::string(40, 'x'), 1899, 0);
    EXPECT_EQ(std::string(recordText(w.kinds[4].name)), std::string(31, 'x'));
    nameAs(6, "Theirs", 1899, 0);   // no unit of ours carries it
    nameAs(0, "Nobody", 1899, 0);
    nameAs(98, "Past the table", 1899, 0);
    EXPECT_EQ(w.kinds[6].name, 0u);
    EXPECT_EQ(w.kinds[0].name, 0u);
    EXPECT_EQ(w.kinds[98].name, 0u);
    nameAs(4, "ignored", 1899, 1);
    EXPECT_EQ(w.kinds[4].name, 0u);
    EXPECT_EQ(formationRowText(4).find('x'), std::string::npos);   // back to the word for a formation

    // Release: the slot's subject is the chosen formation.
    screenState().slots[43].subject = 4;
    auto* release = widget(0);
    release->obAction = 1893;
    release->obUdefxc[3] = 43;
    panel.activateWidget(release);
    EXPECT_EQ(a.formation, 0);
    EXPECT_EQ(b.formation, 0);
    EXPECT_EQ(c.formation, 5);
    EXPECT_EQ(foreign.formation, 6);

    selectUnit(&c, true, false);
    press(1896);
    EXPECT_EQ(c.formation, 0);
    w.freeKindNames();
}

// The details of a unit that is gone show nothing and order nothing: its figures are empty,
// its name field hidden, and the board buttons issue no command for it.
TEST_F(UnitScreens, DetailsOfAUnitThatIsGoneShowAndOrderNothing)
{
    World& w = theWorld();
    CUnitList& carrier = unit(11, kLocal);
    CUnitList& reserve = unit(12, kLocal);
    reserve.viewOrder.statusBits |= kOrderStatusReserve;
    carrier.strength = 3.0f;
    panel.showValue = int32_t(carrier.handle);
    auto* strength = new Cobstring();
    strength->obData = 440;
    strength->obDatafmt = 10;
    strength->obUdefxc[1] = 99;
    strength->owner = &panel;
    addChild(strength, root);
    panel.fillWidget(strength);
    EXPECT_EQ(std::string(strength->text()), "3.0");

    Coblistbox* reserves = unitRows(937, {&reserve});
    chooseAll(*reserves);
    carrier.stateFlags |= kUnitRemoved;
    panel.fillWidget(strength);
    EXPECT_TRUE(strength->hidden());
    auto* board = widget(0);
    board->obAction = 1196;
    board->obUdefxc[1] = 99;
    panel.activateWidget(board);
    EXPECT_TRUE(queued(w).empty());
}

// The hex panel's placement line: the road (N 0) and railway (N 1) lines and the railway's own
// switch follow the link being placed; the facility line shows only while a facility type that
// takes a hex of its own is being placed (0x20 without 0x40, or a type counted by the item
// with a base category), hidden at once otherwise.
TEST_F(UnitScreens, ThePlacementLineTellsWhatIsBeingPlaced)
{
    World& w = theWorld();
    struct Case {
        int32_t type;
        bool road, railway, facility;
    };
    const Case cases[] = {
        {0, false, false, false},
        {kUnitTypeFeatureA, true, false, false},
        {kUnitTypeFeatureB, false, true, false},
        {3, false, false, true},
    };
    w.unitTypes[3].flags = 0x20;
    Cobjects* facility = widget(1943);
    for (const Case& k : cases) {
        if (k.type != 0)
            choosePlacementType(k.type);
        else
            clearMapClickState();
        panel.fillWidget(facility);
        EXPECT_EQ(shownOn(755, 0), k.road) << k.type;
        EXPECT_EQ(shownOn(755, 1), k.railway) << k.type;
        EXPECT_EQ(shownOn(1684, 0), k.railway) << k.type;
        EXPECT_EQ(!facility->hidden(), k.facility) << k.type;
    }
    // A facility that shares its hex, and a counted type without, then with, a base category.
    const uint32_t flagWords[] = {0x60, kTypeFlag1000, kTypeFlag1000};
    for (int i = 0; i < 3; ++i) {
        w.unitTypes[3].flags = flagWords[i];
        w.unitTypes[3].col106[0] = uint8_t(i == 2 ? 1 : 0);
        choosePlacementType(3);
        panel.fillWidget(facility);
        EXPECT_EQ(!facility->hidden(), i == 2) << i;
    }
    clearMapClickState();
    panel.fillWidget(facility);
    EXPECT_TRUE(facility->hidden());
}
