// The rows of the land department: the region's facilities by class, the chosen hex (its name,
// moving the capital there, building a facility there, the facilities' switches and the hex's
// improvement marks), the facility types that can be built and the facility panel of each
// department. Every change to the world goes out as a command of the local region.
#include <algorithm>
#include <cstdio>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "military/facilities.h"
#include "military/unit_types.h"
#include "screens/economy_common.h"
#include "screens/economy_lists.h"
#include "screens/list_filter.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "world/commands.h"
#include "world/hex.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/session_state.h"
#include "world/world.h"

namespace {

// Hex commands on the cursor hex: the facility switches of the picked unit class, the
// improvement marks.
constexpr uint32_t kSetFacilityOrderB = 0x123;
constexpr uint32_t kSetFacilityOrderA = 0x124;
constexpr uint32_t kToggleFacilityActive = 0x125;
constexpr uint32_t kMarkHexImprovements = 0x127;
constexpr uint32_t kRepairHexImprovements = 0x128;
constexpr uint32_t kSetFacilityHoldFlagB = 0x129;
constexpr uint32_t kAdjustBaseLevel = 0x12E;

// The chosen hex: the world's cursor hex (none at column 0, row 0).
Hex* cursorHex(uint32_t* packed = nullptr)
{
    World& world = theWorld();
    const bool set = world.cursorHex != nullptr && (world.state.cursorX != 0 || world.state.cursorY != 0);
    if (packed != nullptr)
        *packed = set ? packHex(world.state.cursorX, world.state.cursorY) : 0;
    return set ? world.cursorHex : nullptr;
}

// The hex a widget is about: in a list row the row's hex (packed in the panel's value), else
// the chosen hex.
Hex* widgetHex(const HookCall& c, uint32_t& packed)
{
    if (int8_t(c.widget.obUdefxc[1]) == 99) {
        packed = uint32_t(c.N);
        return packed != 0 ? theWorld().hexAt(packedHexX(packed), packedHexY(packed)) : nullptr;
    }
    return cursorHex(&packed);
}

// Content.

void landFacilityList(HookCall& c)
{
    if (c.list == nullptr || c.region == nullptr)
        return;
    // Looked up each time: the screens are loaded again when a new game's screens are built.
    CHap* const header = findScreen("LAN1_LB0");
    CHap* const entries[4] = {findScreen("LAN1_LB1"), findScreen("LAN1_LB2"), findScreen("LAN1_LB3"),
                              findScreen("LAN1_LB4")};
    // The first class is open until the player opens another.
    if (!c.list->openGroupSet)
        c.list->setViewIndex(1);
    fillLandFacilityList(theWorld(), *c.list, *c.region, -1, false, false, header, entries);
}

// The hex's name (at most 47 characters), or its column and row when it has none; on when named.
void hexName(HookCall& c)
{
    uint32_t packed = 0;
    const Hex* hex = widgetHex(c, packed);
    if (hex == nullptr) {
        c.setText("");
        return;
    }
    const char* name = (hex->flags & kHexHasText) ? recordText(hex->text) : nullptr;
    char text[48];
    if (name != nullptr && *name != '\0')
        std::snprintf(text, sizeof text, "%.47s", name);
    else
        std::snprintf(text, sizeof text, "X:%03d Y:%03d", packedHexX(packed), packedHexY(packed));
    c.setText(text);
    c.on = name != nullptr && *name != '\0';
}

// A facility class's name.
void facilityClassName(HookCall& c)
{
    if (c.N >= 0 && c.N < 4)
        c.setText(LOCALIZED(complex, c.N));
}

// The capital may move to the chosen hex when the region owns it and it is urban.
void capitalHere(HookCall& c)
{
    const Hex* hex = cursorHex();
    c.shown = hex != nullptr && c.region != nullptr && hex->owner == c.region->index && (hex->flags & kHexUrban);
}

// Building the chosen facility type (N, the slot's subject) on the chosen hex: hidden without a hex,
// disabled where it cannot be built.
void buildHere(HookCall& c)
{
    Hex* hex = cursorHex();
    c.shown = hex != nullptr;
    if (hex == nullptr)
        return;
    World& world = theWorld();
    const UnitType* type = unitTypeById(world, c.N);
    c.disabled = type == nullptr || !(type->flags & kTypeFacility) ||
                 placeFacility(world, *hex, false, 0, c.N, 1.0f, true, false, false) != 1;
}

// The transport links on the chosen hex, as the distance they cover (the map scale once for
// each link layer present).
void hexLinks(HookCall& c)
{
    const Hex* hex = cursorHex();
    int layers = 0;
    if (hex != nullptr)
        for (int shift : {0, 4}) {
            const uint8_t nibble = uint8_t((hex->featureSlots >> shift) & 0xF);
            if ((nibble & 0x3) && !(nibble & 0xC))
                ++layers;
        }
    c.integer = layers * theWorld().header.mapScale;
    c.shown = true;
}

void facilityTypeList(HookCall& c)
{
    if (c.list == nullptr || c.region == nullptr)
        return;
    World& world = theWorld();
    CHap* row = listEntryPanel(*c.list);
    const bool running = sessionState().mode.load() == kAppGameRunning;
    fillFacilityTypeList(world, *c.list, *c.region, running, 0, row);
}

// 1607: the facility types of one group (the panel's context slot: 0 land, 1 air, 2 sea,
// 3 the rest).
void facilityGroupList(HookCall& c)
{
    if (c.list == nullptr || c.region == nullptr || c.slot > 3)
        return;
    const bool running = sessionState().mode.load() == kAppGameRunning;
    fillFacilityTypeList(theWorld(), *c.list, *c.region, running, 0x100u << c.slot, listEntryPanel(*c.list));
}

// The facility panel of the department shown: FAC2_B1 for land up to FAC2_B5.
void facilityPanel(HookCall& c)
{
    static const char* const names[5] = {"FAC2_B1", "FAC2_B2", "FAC2_B3", "FAC2_B4", "FAC2_B5"};
    const int d = std::clamp(screenState().department, 0, 4);
    showScreen(names[d], c.N, &c.widget);
}

// Value changed.

// A facility's row makes its hex the chosen hex.
void facilityChosen(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr)
        return;
    const uint32_t packed = uint32_t(c.list->selected->obUdef);
    World& world = theWorld();
    if (packed != 0 && packed != packHex(world.state.cursorX, world.state.cursorY)) {
        world.setCursorHex(packedHexX(packed), packedHexY(packed));
        screenState().selection.cursorHex = world.cursorHex;
    }
}

// A facility type chosen to build: the slot's subject and the picked type.
void facilityTypeChosen(HookCall& c)
{
    const int32_t type = c.list != nullptr && c.list->selected != nullptr ? c.list->selected->obUdef : 0;
    c.S = type;
    screenState().selection.pickedUnitType = unitTypeById(theWorld(), type);
}

// Activate.

// A click on a class's header row opens that class.
void facilityGroupClicked(HookCall& c)
{
    if (c.list == nullptr || c.list->clickedHeader[0] == 0)
        return;
    c.list->setViewIndex(c.list->clickedHeader[0]);
    c.list->clickedHeader[0] = 0;
}

void moveCapital(HookCall& c)
{
    (void)c;
    uint32_t packed = 0;
    Region* r = localRegion();
    if (r != nullptr && cursorHex(&packed) != nullptr)
        issueRegionCommand(*r, kCmdMoveCapital, 0, 0, packed);
}

void buildFacility(HookCall& c)
{
    uint32_t packed = 0;
    Region* r = localRegion();
    if (r != nullptr && c.S > 0 && cursorHex(&packed) != nullptr)
        issueRegionCommand(*r, kCmdPlaceFacility, uint32_t(c.S), floatWord(1.0f), packed);
}

// The facility switches of the picked unit class on the chosen hex: (command, third word).
void facilitySwitch(HookCall& c)
{
    struct Row {
        int code;
        uint32_t type;
        int32_t third;   // -1: none
    };
    static const Row rows[] = {
        {1210, kToggleFacilityActive, 0}, {1211, kToggleFacilityActive, 1}, {1212, kSetFacilityHoldFlagB, 1},
        {1213, kSetFacilityHoldFlagB, 0}, {1214, kSetFacilityOrderB, 0},    {1215, kSetFacilityOrderA, -1},
    };
    uint32_t packed = 0;
    Region* r = localRegion();
    if (r == nullptr || cursorHex(&packed) == nullptr)
        return;
    const uint32_t cls = uint32_t(screenState().selection.pickedUnitClass);
    for (const Row& row : rows)
        if (row.code == c.widget.obAction)
            issueRegionCommand(*r, row.type, cls, row.third < 0 ? 0u : uint32_t(row.third), packed);
}

// The order of the chosen hex's facility of the picked class (every class 0..5 when the
// picked class is 6): released with the order flag when the widget is off, else without.
void facilityOrder(HookCall& c)
{
    uint32_t packed = 0;
    Region* r = localRegion();
    if (r == nullptr || cursorHex(&packed) == nullptr)
        return;
    const int cls = screenState().selection.pickedUnitClass;
    const uint32_t released = c.widget.getValue() == 0 ? 1u : 0u;
    if (cls == 6) {
        for (uint32_t k = 0; k < 6; ++k)
            issueRegionCommand(*r, kSetFacilityOrderB, k, released, packed);
    } else {
        issueRegionCommand(*r, kSetFacilityOrderB, uint32_t(cls), released, packed);
    }
}

// The level of the chosen hex's base one step up (obUdef 0) or down.
void baseLevel(HookCall& c)
{
    uint32_t packed = 0;
    Region* r = localRegion();
    if (r != nullptr && cursorHex(&packed) != nullptr)
        issueRegionCommand(*r, kAdjustBaseLevel, c.widget.obUdef == 0 ? 1u : 0u, 0, packed);
}

void hexImprovements(HookCall& c)
{
    uint32_t packed = 0;
    Region* r = localRegion();
    if (r != nullptr && cursorHex(&packed) != nullptr)
        issueRegionCommand(*r, c.widget.obAction == 1884 ? kMarkHexImprovements : kRepairHexImprovements, 0, 0,
                           packed);
}

} // namespace

void registerLandHooks()
{
    addScreenHook(HookKind::Content, 811, landFacilityList);
    addScreenHook(HookKind::Content, 872, hexName);
    addScreenHook(HookKind::Content, 706, facilityClassName);
    addScreenHook(HookKind::Content, 654, capitalHere);
    addScreenHook(HookKind::Content, 857, buildHere);
    addScreenHook(HookKind::Content, 264, hexLinks);
    addScreenHooks(HookKind::Content, {195, 808}, facilityTypeList);
    addScreenHook(HookKind::Content, 1607, facilityGroupList);
    addScreenHook(HookKind::Content, 196, facilityPanel);
    for (const char* name : {"LAN1_LB0", "LAN1_LB1", "LAN1_LB2", "LAN1_LB3", "LAN1_LB4", "FAC2_B1", "FAC2_B2",
                             "FAC2_B3", "FAC2_B4", "FAC2_B5"})
        addHardWiredScreen(name);

    addScreenHook(HookKind::Changed, 811, facilityChosen);
    addScreenHooks(HookKind::Changed, {195, 808}, facilityTypeChosen);
    addScreenHook(HookKind::Activate, 811, facilityGroupClicked);
    addScreenHook(HookKind::Activate, 654, moveCapital);
    addScreenHook(HookKind::Activate, 857, buildFacility);
    addScreenHooks(HookKind::Activate, {1210, 1211, 1212, 1213, 1214, 1215}, facilitySwitch);
    addScreenHooks(HookKind::Activate, {1884, 1885}, hexImprovements);
    addScreenHook(HookKind::Activate, 727, facilityOrder);
    // 978 serves the land page's and the defence page's "Base +"/"Base -" alike.
    addScreenHook(HookKind::Activate, 978, baseLevel);
}
