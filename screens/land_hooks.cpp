// The rows of the land department: the region's facilities by class, the chosen hex (its name,
// moving the capital there, building a facility there, the facilities' switches and the hex's
// improvement marks), the facility types that can be built and the facility panel of each
// department. Every change to the world goes out as a command of the local region.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "military/facilities.h"
#include "military/unit_types.h"
#include "nation/hex_pass.h"
#include "screens/economy_common.h"
#include "mapview/map_orders.h"
#include "mapview/map_view.h"
#include "screens/economy_lists.h"
#include "screens/game_screen.h"
#include "screens/list_filter.h"
#include "screens/screen_hooks.h"
#include "screens/screen_services.h"
#include "screens/screen_state.h"
#include "screens/map_orders.h"
#include "screens/unit_figures.h"
#include "screens/unit_lists.h"
#include "world/commands.h"
#include "world/hex.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/session_state.h"
#include "world/technology.h"
#include "world/unit_record.h"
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

// The distance tool's measure from its start to the chosen hex, in km (0 without a start).
int32_t measuredKm()
{
    World& world = theWorld();
    const uint32_t start = screenState().measureStart;
    if (start == 0)
        return 0;
    return measuredHexes(world, packedHexX(start), packedHexY(start), world.state.cursorX, world.state.cursorY) *
           world.header.mapScale;
}

// With the distance tool on: the distance from its start to the chosen hex. Otherwise the
// transport links on the chosen hex, as the distance they cover (the map scale once for each
// link layer present).
void hexLinks(HookCall& c)
{
    c.shown = true;
    if (screenState().measuring) {
        c.integer = measuredKm();
        return;
    }
    const Hex* hex = cursorHex();
    int layers = 0;
    if (hex != nullptr)
        for (int shift : {0, 4}) {
            const uint8_t nibble = uint8_t((hex->featureSlots >> shift) & 0xF);
            if ((nibble & 0x3) && !(nibble & 0xC))
                ++layers;
        }
    c.integer = layers * theWorld().header.mapScale;
}

// 266: what the measured distance costs for the type being placed (a link is priced at its
// rate, its value over its range, for each km; another type at its value for each km).
void measuredCost(HookCall& c)
{
    c.number = 0.0f;
    c.shown = screenState().measuring;
    const MapOrderState& m = mapOrders();
    const UnitType* t = m.placing ? unitTypeById(theWorld(), m.chosenType) : nullptr;
    if (!c.shown || t == nullptr)
        return;
    const float range = typeRange(*t) > 0.0f ? typeRange(*t) : 1.0f;
    c.number = typeValueMillions(*t) / range * float(measuredKm());
}

// 268: while a type is being placed, what placing it on the hex under the mouse comes to: the
// type's value over the hex's factor M, so that hexes far from loyalty and supply cost more.
void hoverPlacementCost(HookCall& c)
{
    c.number = 0.0f;
    const MapOrderState& m = mapOrders();
    const UnitType* t = m.placing ? unitTypeById(theWorld(), m.chosenType) : nullptr;
    c.shown = t != nullptr && c.hex != nullptr;
    if (c.shown)
        c.number = typeValueMillions(*t) / hexMovementFactor(*c.hex);
}

// 275: the distance tool's switch, lit while it waits for a hex to measure from; shown while
// the tool is on, or always for N = 1. Pressed with N = 1 it measures from the chosen hex;
// pressed with N = 0 it ends measuring.
void measureSwitch(HookCall& c)
{
    const ScreenState& s = screenState();
    c.on = s.measureStart == 0;
    c.shown = s.measuring || c.N == 1;
}

void measurePressed(HookCall& c)
{
    ScreenState& s = screenState();
    World& world = theWorld();
    if (c.widget.obUdef == 1 && world.hexAt(world.state.cursorX, world.state.cursorY) != nullptr) {
        s.measuring = true;
        s.measureStart = packHex(world.state.cursorX, world.state.cursorY);
    } else {
        s.measuring = false;
        s.measureStart = 0;
    }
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

// The facilities and units on the chosen hex.

// A live unit on the hex: placed (a facility) or not, not being removed, with a type.
bool liveOn(const CUnitList& u, uint32_t packed) { return u.position == packed && !(u.stateFlags & kUnitRemoved) && u.unitType > 0; }

// 309: the class button of the chosen hex's facilities: shown while one of ours of its class
// (obUdef) stands there, on for the picked class.
void facilityClassButton(HookCall& c)
{
    uint32_t packed = 0;
    const int cls = std::clamp(c.widget.obUdef, 0, 6);
    c.on = screenState().selection.pickedUnitClass == cls;
    c.shown = false;
    World& world = theWorld();
    if (cursorHex(&packed) == nullptr)
        return;
    for (CLListItem* item = world.units.first; item != nullptr && !c.shown; item = item->next) {
        const CUnitList& u = *static_cast<const CUnitList*>(item);
        c.shown = liveOn(u, packed) && (u.stateFlags & kUnitPlaced) && u.owner == world.state.localRegion &&
                  (cls == 6 ? u.kind == 6 : u.unitClass == cls);
    }
}

// 311: shown while the chosen hex belongs to the subject region.
void hexOursShown(HookCall& c)
{
    const Hex* hex = cursorHex();
    c.shown = hex != nullptr && c.region != nullptr && hex->owner == c.region->index;
}

// 977: the base facility on the chosen hex (class 6): its strength, rounded up from 0.2;
// hidden without one.
void hexBaseStrength(HookCall& c)
{
    uint32_t packed = 0;
    c.shown = false;
    World& world = theWorld();
    if (cursorHex(&packed) == nullptr)
        return;
    for (CLListItem* item = world.units.first; item != nullptr; item = item->next) {
        const CUnitList& u = *static_cast<const CUnitList*>(item);
        if (liveOn(u, packed) && (u.stateFlags & kUnitPlaced) && u.kind == 6) {
            c.shown = true;
            c.integer = int32_t(std::floor(u.effectiveStrength + 0.8f));
            return;
        }
    }
}

// 957: the picked unit's strength as it stands (hidden without one).
void pickedUnitStrength(HookCall& c)
{
    const CUnitList* u = c.unit;
    c.shown = u != nullptr && !(u->stateFlags & kUnitRemoved);
    if (c.shown)
        c.number = u->effectiveStrength;
}

// 398: the picked facility's strength, on the facility page (hidden without one: a unit
// picked from a hex's unit list is no facility).
void pickedFacilityStrength(HookCall& c)
{
    const UnitType* t = c.unit != nullptr ? unitTypeById(theWorld(), c.unit->unitType) : nullptr;
    if (t != nullptr && (t->flags & kTypeFacility))
        pickedUnitStrength(c);
    else
        c.shown = false;
}

// 958: ordering a facility to a hex is offered with a chosen hex and a facility class picked.
void hexOrderShown(HookCall& c) { c.shown = cursorHex() != nullptr && screenState().selection.pickedUnitClass != 6; }

// The picked unit type: how many of it the region has (310, shown when above 0), its upkeep a year (315),
// its class (285) and the technology its prerequisite obUdef names (209, hidden for none).
void typeBuildCount(HookCall& c)
{
    c.shown = false;
    if (c.unitType == nullptr)
        return;
    World& world = theWorld();
    const int type = int(c.unitType - world.unitTypes.data());
    int n = 0;
    for (CLListItem* item = world.units.first; item != nullptr; item = item->next) {
        const CUnitList& u = *static_cast<const CUnitList*>(item);
        n += u.unitType == type && u.owner == world.state.localRegion && !(u.stateFlags & kUnitRemoved) ? 1 : 0;
    }
    c.shown = n > 0;
    c.integer = n;
}

// The upkeep is what the daily facility pass charges the region for one finished facility of
// the type, a year of it: the type's value per build day, priced by the world's cost scale its
// flags choose and by the region's GDP per head (nothing for a type that pays no upkeep).
void typeUpkeep(HookCall& c)
{
    const UnitType* t = c.unitType;
    const Region* owner = c.region != nullptr ? c.region : localRegion();
    c.shown = t != nullptr;
    if (!c.shown)
        return;
    c.number = perPeriod(owner != nullptr ? facilityDailyUpkeep(*t, 1.0f, owner->gdpc) * 365.0f : 0.0f);
}

void typePrerequisite(HookCall& c)
{
    const UnitType* t = c.unitType;
    const int slot = c.widget.obUdef;
    const int tech = t != nullptr && slot >= 0 && slot < 2 ? t->prerequisiteTechs[slot] : 0;
    World& world = theWorld();
    const char* name = tech > 0 && size_t(tech) < world.technologies.size() ? recordText(world.technologies[size_t(tech)].name) : nullptr;
    c.shown = name != nullptr && *name != '\0';
    if (c.shown)
        c.setText(name);
}

// 262: what the links on the chosen hex cost to keep: each road or railway layer present is
// priced at its type's rate (its value over its range) for the map's scale and the owner's
// costs.
void linkCost(HookCall& c)
{
    const Hex* hex = cursorHex();
    World& world = theWorld();
    c.number = 0.0f;
    if (hex == nullptr || hex->owner == 0)
        return;
    for (int shift : {0, 4}) {
        const uint8_t nibble = uint8_t((hex->featureSlots >> shift) & 0xF);
        if (!(nibble & 0x3) || (nibble & 0xC))
            continue;
        const UnitType* t = unitTypeById(world, shift == 0 ? kUnitTypeFeatureA : kUnitTypeFeatureB);
        if (t == nullptr)
            continue;
        const float range = typeRange(*t) > 0.0f ? typeRange(*t) : 1.0f;
        c.number += typeValueMillions(*t) / range * float(world.header.mapScale);
    }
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
    // The list's slot holds the row's hex (its place in the hex array; 0 for none), which the
    // page's Centre button goes to.
    const Hex* hex = packed != 0 ? world.hexAt(packedHexX(packed), packedHexY(packed)) : nullptr;
    c.S = hex != nullptr ? int32_t(hex - world.hexes.data()) : 0;
}

// A facility type chosen to build: the slot's subject and the picked type; the type is
// chosen for placement on the map (no type clears the map's click state), the local
// region's units of the type are counted and the map previews it under the pointer.
void facilityTypeChosen(HookCall& c)
{
    World& world = theWorld();
    const int32_t type = c.list != nullptr && c.list->selected != nullptr ? c.list->selected->obUdef : 0;
    c.S = type;
    screenState().selection.pickedUnitType = unitTypeById(world, type);
    if (type == 0)
        clearMapClickState();
    else
        choosePlacementType(type);
    countUnitsOfTypeByOwner(world, type, localRegionIndex(world));
    theMapView().placementPreviewType = type;
}

// 308: what the subject type makes: its main product (the largest of its eleven product
// weights) on "LAN2_1_LB_ETTA", or "LAN2_1_LB_ETTB" for a type that makes none. The panel's
// value is the type.
void typeProductPanel(HookCall& c)
{
    const UnitType* t = c.unitType != nullptr ? c.unitType : unitTypeById(theWorld(), c.N);
    c.shown = t != nullptr;
    if (!c.shown)
        return;
    const int32_t type = int32_t(t - theWorld().unitTypes.data());
    showScreen(unitTypeMainProduct(*t) >= 0 ? "LAN2_1_LB_ETTA" : "LAN2_1_LB_ETTB", type, &c.widget);
}

// 808: the facility types to place on the map; while a type is being placed its row is the
// chosen one. Choosing a row starts placing its type (the next click on the map puts it
// there) and makes it the list slot's subject, the type the placing page describes; a row of
// value 0 ends placing and leaves the page describing none. The unit type picked elsewhere
// (a design of the defence pages) is not this page's and stays as it was.
void placementTypeList(HookCall& c)
{
    facilityTypeList(c);
    const MapOrderState& m = mapOrders();
    if (c.list != nullptr && m.placing && m.chosenType != 0)
        c.list->selectRowById(m.chosenType, false, false, false);
}

void placementTypeChosen(HookCall& c)
{
    const int32_t type = c.list != nullptr && c.list->selected != nullptr ? c.list->selected->obUdef : 0;
    c.S = type;
    if (type == 0) {
        clearMapClickState();
        return;
    }
    choosePlacementType(type);
}

// Double click: the facility's hex becomes the chosen hex and the map goes there.
void facilityOpened(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr || c.list->selected->obSysuse != 0)
        return;
    const uint32_t packed = uint32_t(c.list->selected->obUdef);
    if (packed == 0)
        return;
    setCursorHexPacked(packed);
    screenState().selection.cursorHex = theWorld().cursorHex;
    theMapView().centreOnHex(packed);
}

// Activate.

// 309: the facility class picked (0..6); the picked type and unit are let go.
void pickFacilityClass(HookCall& c)
{
    ScreenSelection& s = screenState().selection;
    s.pickedUnitClass = std::clamp(c.widget.obUdef, 0, 6);
    s.pickedUnitType = nullptr;
    s.pickedUnit = nullptr;
}

// 958: the next click on the map orders the picked class's facility on the chosen hex toward
// the clicked hex.
void orderFacilityToHex(HookCall& c)
{
    (void)c;
    uint32_t packed = 0;
    if (cursorHex(&packed) == nullptr)
        return;
    setPendingMapAction(1);
    MapOrderState& m = mapOrders();
    m.actionValueA = int32_t(packed);
    m.actionValueB = screenState().selection.pickedUnitClass;
}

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

// The facility of the picked class on the chosen hex put into service with its order released,
// once the region's units on the hex have been reviewed (those ready to be called up first).
void reviewAndRelease(HookCall& c)
{
    (void)c;
    uint32_t packed = 0;
    Region* r = localRegion();
    if (r == nullptr || cursorHex(&packed) == nullptr)
        return;
    reviewHexUnits(theWorld(), packed);
    issueRegionCommand(*r, kSetFacilityOrderB, uint32_t(screenState().selection.pickedUnitClass), 1, packed);
}

// The order of the chosen hex's facility of the picked class: released with the order flag
// when the widget is off, else without. The base's slot (class 6) takes every class along:
// its own command first, then one for each class 0..5.
void facilityOrder(HookCall& c)
{
    uint32_t packed = 0;
    Region* r = localRegion();
    if (r == nullptr || cursorHex(&packed) == nullptr)
        return;
    const int cls = screenState().selection.pickedUnitClass;
    const uint32_t released = c.widget.getValue() == 0 ? 1u : 0u;
    issueRegionCommand(*r, kSetFacilityOrderB, uint32_t(cls), released, packed);
    if (cls == 6)
        for (uint32_t k = 0; k < 6; ++k)
            issueRegionCommand(*r, kSetFacilityOrderB, k, released, packed);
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

// A hex whose layer byte has bit 0x80 counts its loyalty and its supply on a third of the
// scale; any other hex its supply alone, from two thirds up.
float hexMovementFactor(const Hex& hex)
{
    const float supply = float(hex.supplyLevel);
    if (hex.unitBits & 0x80) {
        const float loyalty = hex.owner == hex.secondRegion ? std::min(float(hex.mapByte2) / 240.0f, 1.0f) : 0.0f;
        return (1.0f + loyalty + supply * 0.008f) * 0.333333f;
    }
    return supply * 0.00266667f + 0.666667f;
}

int measuredHexes(const World& world, int px, int py, int qx, int qy)
{
    if (px == 0 && py == 0 && qx == 0 && qy == 0)
        return 0;
    int dx = std::abs(px - qx);
    const int width = world.header.width;
    if ((world.header.flags & 0x2) && width > 0 && dx > width / 2)
        dx = width - dx;
    float dy = float(std::abs(py - qy));
    if ((px + qx) % 2 != 0) {
        dy = std::fabs(dy - 0.5f);
        // Odd columns lie half a row lower: going up from one (or down from an even one)
        // takes the further half.
        if ((px % 2 != 0) ? qy < py : qy > py)
            dy += 1.0f;
    }
    return int(float(dx) + std::max(0.0f, dy - float(dx) * 0.5f));
}

void registerLandHooks()
{
    addScreenHook(HookKind::Content, 266, measuredCost);
    addScreenHook(HookKind::Content, 268, hoverPlacementCost);
    addScreenHook(HookKind::Content, 275, measureSwitch);
    addScreenHook(HookKind::Activate, 275, measurePressed);
    addScreenHook(HookKind::Content, 811, landFacilityList);
    addScreenHook(HookKind::Content, 872, hexName);
    addScreenHook(HookKind::Content, 654, capitalHere);
    addScreenHook(HookKind::Content, 857, buildHere);
    addScreenHook(HookKind::Content, 264, hexLinks);
    addScreenHook(HookKind::Content, 195, facilityTypeList);
    addScreenHook(HookKind::Content, 808, placementTypeList);
    addScreenHook(HookKind::Content, 308, typeProductPanel);
    addScreenHook(HookKind::Content, 1607, facilityGroupList);
    addScreenHook(HookKind::Content, 196, facilityPanel);
    for (const char* name : {"LAN1_LB0", "LAN1_LB1", "LAN1_LB2", "LAN1_LB3", "LAN1_LB4", "FAC2_B1", "FAC2_B2",
                             "FAC2_B3", "FAC2_B4", "FAC2_B5"})
        addHardWiredScreen(name);

    addScreenHook(HookKind::Changed, 811, facilityChosen);
    addScreenHook(HookKind::Changed, 195, facilityTypeChosen);
    addScreenHook(HookKind::Changed, 808, placementTypeChosen);
    addScreenHook(HookKind::Activate, 811, facilityGroupClicked);
    addScreenHook(HookKind::Activate, 654, moveCapital);
    addScreenHook(HookKind::Activate, 857, buildFacility);
    addScreenHooks(HookKind::Activate, {1210, 1211, 1212, 1213, 1214, 1215}, facilitySwitch);
    addScreenHooks(HookKind::Activate, {1884, 1885}, hexImprovements);
    addScreenHook(HookKind::Activate, 727, facilityOrder);
    addScreenHook(HookKind::Activate, 1217, reviewAndRelease);
    addScreenHook(HookKind::DoubleClick, 811, facilityOpened);
    addScreenHook(HookKind::Content, 309, facilityClassButton);
    addScreenHook(HookKind::Activate, 309, pickFacilityClass);
    addScreenHook(HookKind::Content, 311, hexOursShown);
    addScreenHook(HookKind::Content, 977, hexBaseStrength);
    addScreenHook(HookKind::Content, 957, pickedUnitStrength);
    addScreenHook(HookKind::Content, 398, pickedFacilityStrength);
    addScreenHook(HookKind::Content, 958, hexOrderShown);
    addScreenHook(HookKind::Activate, 958, orderFacilityToHex);
    addScreenHook(HookKind::Content, 310, typeBuildCount);
    addScreenHook(HookKind::Content, 315, typeUpkeep);
    addScreenHook(HookKind::Content, 209, typePrerequisite);
    addScreenHook(HookKind::Content, 262, linkCost);
    // 978 serves the land page's and the defence page's "Base +"/"Base -" alike.
    addScreenHook(HookKind::Activate, 978, baseLevel);
}
