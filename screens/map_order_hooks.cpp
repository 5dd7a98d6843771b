// The rows of the map's menus and panels: the map menu, the order menu and its target and
// unit menus, the hex panel, the numbered unit groups, unit cycling, and the map camera and
// department codes. Orders leave through the map interaction (screens/map_orders), which
// issues them as commands.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "mapview/map_view.h"
#include "military/order_types.h"
#include "nation/news.h"
#include "nation/offers.h"
#include "military/unit_routes.h"
#include "military/unit_types.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/hex_panel_hooks.h"
#include "screens/list_filter.h"
#include "screens/map_orders.h"
#include "screens/menu_map.h"
#include "screens/screen_helpers.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/unit_figures.h"
#include "screens/unit_lists.h"
#include "screens/unit_selection.h"
#include "world/localized_texts.h"
#include "world/player_slots.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "world/unit_text.h"

namespace {

constexpr int32_t kAllUnitsRow = -1;
constexpr int32_t kNoTargetRow = -1;

uint32_t packedOf(const World& world, const Hex* hex)
{
    if (hex == nullptr || world.header.width <= 0)
        return 0;
    const size_t i = size_t(hex - world.hexes.data());
    return i < world.hexes.size() ? packHex(int(i % size_t(world.header.width)), int(i / size_t(world.header.width))) : 0;
}

const char* orderName(int32_t kind)
{
    if (kind < 0 || kind >= kOrderTypeCount)
        return "";
    const char* n = recordText(gOrderTypes[kind].name);
    return n != nullptr ? n : "";
}

// The units on a hex that the player sees, in the hex's order; ownOnly keeps the player's own.
std::vector<CUnitList*> hexUnitsShown(World& world, const Hex* hex, bool ownOnly)
{
    std::vector<CUnitList*> out;
    if (hex == nullptr)
        return out;
    plat::Lock lock(world.hexUnitLock);
    for (CUnitList* u = world.unitFromHandle(hex->units); u != nullptr; u = u->nextInHex)
        if (unitLive(*u) && !(u->stateFlags & kUnitTypeFlag800) && isVisibleToLocalPlayer(world, *u) &&
            (!ownOnly || relationOf(world, u->owner) == kRelOwn))
            out.push_back(u);
    return out;
}

// Rows of unit names, each with the unit's handle as its id; the selection is kept.
void fillUnitRows(Coblistbox& list, World& world, const std::vector<CUnitList*>& units, bool relayout)
{
    for (CUnitList* u : units)
        list.addTextRowCopy(formatUnitName(world, u, true).c_str(), int32_t(u->handle), 0, relayout);
}

// The list box of a row about to be filled, emptied with its selection saved; none when the
// widget is no list box.
Coblistbox* beginRows(HookCall& c)
{
    if (c.list == nullptr)
        return nullptr;
    c.list->saveSelection();
    c.list->clearRows(true);
    return c.list;
}

// --- content ----------------------------------------------------------------------------

// The map menu: the entries of the panel's menu that apply to the cursor hex.
void mapMenuList(HookCall& c)
{
    Coblistbox* rows = beginRows(c);
    if (rows == nullptr)
        return;
    World& world = theWorld();
    Coblistbox& list = *rows;
    const Hex* hex = world.cursorHex;
    const int local = world.state.localRegion <= 255 ? int(world.state.localRegion) : -1;
    const int owner = hex != nullptr ? hex->owner : 0;
    const bool owned = hex != nullptr && world.region(owner) != nullptr && owner != 0;
    const int ownerRel = owned ? relationIndexOf(world, owner) : -1;
    // What stands on the hex, by relation index (own, allied, other, at war).
    bool facilityOf[4] = {}, unitsOf[4] = {};
    if (hex != nullptr) {
        plat::Lock lock(world.hexUnitLock);
        for (CUnitList* u = world.unitFromHandle(hex->units); u != nullptr; u = u->nextInHex) {
            if (!unitLive(*u))
                continue;
            const int r = relationIndexOf(world, u->owner);
            if ((u->stateFlags & kUnitPlaced) && u->kind == kUnitKindStructure &&
                (u->owner == local || !(u->stateFlags & kUnitPending)))
                facilityOf[r] = true;
            else if (!(u->stateFlags & (kUnitPlaced | kUnitTypeFlag800)) && isVisibleToLocalPlayer(world, *u))
                unitsOf[r] = true;
        }
    }
    CHap* rowPanel = findScreen(recordText(c.widget.obUdefxp));
    const int32_t width = list.obRect[2] - list.obRect[0];
    for (int i = 0; i < kMenuMapEntries; ++i) {
        const MenuMapEntry& e = gMenuMap[i];
        if (e.menu != c.panel.showValue || (e.name == 0 && e.action == 0))
            continue;
        const uint32_t f = e.conditionFlags;
        bool applies = true;
        const uint32_t ownerBits = f & 0xF00000u;
        if (ownerBits == 0x700000u)
            applies = owned;
        else if (ownerBits != 0)
            applies = ownerRel >= 0 && (f & (0x100000u << (ownerRel == 0 ? 0 : ownerRel == 1 ? 1 : ownerRel == 2 ? 2 : 3)));
        if (f & 0xF000000u) {
            bool any = false;
            for (int r = 0; r < 4; ++r)
                any = any || ((f & (0x1000000u << r)) && facilityOf[r]);
            applies = applies && any;
        }
        if (f & 0xE0000000u) {
            bool any = false;
            for (int r = 1; r < 4; ++r)
                any = any || ((f & (0x10000000u << r)) && unitsOf[r]);
            applies = applies && any;
        }
        if ((f & 0x80000u) && !(owned && world.region(owner)->status == kRegionHuman))
            applies = false;
        if ((f & 0x40000u) && !owned)
            applies = false;
        if (!applies)
            continue;
        CHap* panel = (f & 0x1) ? findScreen(recordText(e.panel)) : rowPanel;
        Cobjects* row = panel != nullptr ? list.addPanelRow(width, i, false, false, true, panel)
                                         : list.addTextRowCopy(recordText(e.name), i, 0, false);
        if (row != nullptr && (f & 0x2))
            row->obFlags &= ~0x200001u;
    }
    list.restoreSelection(false);
    list.stackRows(width, c.panel.root, false);
    list.obAction = 1572;
}

// The order menu: the order kinds every selected unit may carry out on the cursor hex.
void orderKindList(HookCall& c)
{
    Coblistbox* rows = beginRows(c);
    if (rows == nullptr)
        return;
    Coblistbox& list = *rows;
    const std::vector<int32_t> kinds = selectionOrderKinds(c.widget.obData == 1050 ? 1 : 0, true);
    for (int32_t k : kinds)
        list.addTextRowCopy(orderName(k), k, 0, false);
    list.restoreSelection(false);
    const int32_t width = std::max(list.obRect[2] - list.obRect[0], 200);
    if (c.widget.obData == 1890) {
        if (kinds.empty()) {
            gGameApp.closeTransientPopups();
            clearUnitSelection();
            return;
        }
        list.stackRows(width, c.panel.root, false);
        sizePanelToList(list, std::min<int>(int(kinds.size()), 11), width);
    } else {
        list.layoutRows();
    }
    if (list.selected == nullptr && !kinds.empty()) {
        const int32_t pending = mapOrders().pendingOrderKind;
        if (pending == 0 || list.selectRowById(pending, false, true, false) == nullptr)
            list.selectRowById(kinds.front(), false, true, false);
    }
}

void freeOrderKindList(HookCall& c)
{
    if (beginRows(c) == nullptr)
        return;
    for (int32_t k : freeOrderKinds(true))
        c.list->addTextRowCopy(orderName(k), k, 0, false);
    c.list->restoreSelection(false);
    c.list->layoutRows();
}

// The target menu: the units on the cursor hex, then the order itself without a target.
void targetList(HookCall& c)
{
    Coblistbox* rows = beginRows(c);
    if (rows == nullptr)
        return;
    World& world = theWorld();
    Coblistbox& list = *rows;
    std::vector<CUnitList*> units = hexUnitsShown(world, world.cursorHex, false);
    units.erase(std::remove_if(units.begin(), units.end(),
                               [&](CUnitList* u) { return relationOf(world, u->owner) == kRelOwn; }),
                units.end());
    fillUnitRows(list, world, units, false);
    if (Cobjects* row = list.addTextRowCopy(orderName(c.panel.showValue), kNoTargetRow, 0, false))
        row->obFlags |= 0x200001u;
    list.restoreSelection(false);
    list.stackRows(std::max(list.obRect[2] - list.obRect[0], 200), c.panel.root, false);
}

// The unit menu: the player's units on the cursor hex, and "all" first when there are several.
// Its rows stand for kinds of the world's kind table: row k is the menu's k-th unit, kept
// here by handle, so that a choice of several rows selects them through the kind list.
std::vector<uint32_t>& unitMenuUnits()
{
    static std::vector<uint32_t> units;
    return units;
}

void ownUnitList(HookCall& c)
{
    Coblistbox* rows = beginRows(c);
    if (rows == nullptr)
        return;
    World& world = theWorld();
    Coblistbox& list = *rows;
    std::vector<CUnitList*> units = hexUnitsShown(world, world.cursorHex, true);
    if (units.size() > size_t(kKindEntries))
        units.resize(size_t(kKindEntries));
    const int32_t width = std::max(list.obRect[2] - list.obRect[0], 200);
    if (units.size() > 1) {
        if (CHap* all = findScreen("POPUPMENUMAPU_A"); all != nullptr)
            list.addPanelRow(width, kAllUnitsRow, false, false, true, all);
    }
    std::vector<uint32_t>& kept = unitMenuUnits();
    kept.clear();
    for (CUnitList* u : units) {
        list.addTextRowCopy(formatUnitName(world, u, true).c_str(), int32_t(kept.size()), 0, false);
        kept.push_back(u->handle);
    }
    list.restoreSelection(false);
    list.stackRows(width, c.panel.root, false);
}

void unitMenuReady(HookCall& c)
{
    c.panel.showValue = 1926;
    c.widget.obFlags &= ~0x10u;
    if (c.list != nullptr)
        c.list->rowFlags &= ~0x10u;
}

// The unit menu's per-kind step: the unit its row k stands for.
void addMenuUnit(World& world, int kind)
{
    const std::vector<uint32_t>& kept = unitMenuUnits();
    if (kind < 0 || size_t(kind) >= kept.size())
        return;
    CUnitList* u = world.unitFromHandle(kept[size_t(kind)]);
    if (u != nullptr && unitLive(*u) && u->owner == world.state.localRegion)
        addUnitToSelection(*u);
}

// The hex panel's unit lists: the units on the subject hex the player sees (with the
// land-list switch only the player's own), laid out or stacked under the panel's first widget.
void hexUnitRows(HookCall& c, bool stacked)
{
    if (beginRows(c) == nullptr)
        return;
    World& world = theWorld();
    const std::vector<CUnitList*> units = hexUnitsShown(world, c.hex, hexPanelState().landListSwitch);
    // A list asking for them (filter bit 0x4000 of its value) first gets a row for every
    // formation of the player's units on the hex.
    if (c.list->obUdef & 0x4000) {
        bool marked[kLastGroup + 1] = {};
        for (const CUnitList* u : units)
            if (u->owner == world.state.localRegion && unitGroup(*u) > 0)
                marked[unitGroup(*u)] = true;
        for (int g = 1; g <= kLastGroup; ++g)
            if (marked[g])
                c.list->addTextRowCopy(formationRowText(g).c_str(), g, kFormationRowValue, false);
    }
    fillUnitRows(*c.list, world, units, false);
    c.list->restoreSelection(false);
    if (stacked && c.panel.root != nullptr && c.panel.root->firstChild != nullptr)
        c.list->stackRows(rowWidth(*c.list), c.panel.root->firstChild, false);
    else
        c.list->layoutRows();
}
void hexUnitList(HookCall& c)
{
    c.list != nullptr ? (void)(c.list->listKind = 0x8001) : (void)0;
    hexUnitRows(c, false);
}
void hexUnitStack(HookCall& c) { hexUnitRows(c, true); }

void hexTitle(HookCall& c)
{
    World& world = theWorld();
    const uint32_t packed = packedOf(world, c.hex);
    if (c.hex == nullptr || packed == 0) {
        c.setText("");
        return;
    }
    bool classes[6] = {};
    {
        plat::Lock lock(world.hexUnitLock);
        for (CUnitList* u = world.unitFromHandle(c.hex->units); u != nullptr; u = u->nextInHex)
            if (unitLive(*u) && !(u->stateFlags & kUnitPlaced) && u->kind < 6)
                classes[u->kind] = true;
    }
    const int n = int(std::count(std::begin(classes), std::end(classes), true));
    std::string text = hexNameText(c.hex, packed);
    if (n > 0)
        text += " (" + std::to_string(n) + ")";
    c.setText(text);
}

// The hex panel shows for a hex with a unit or facility the player knows of, or an owner
// (when the options ask for panels of empty hexes).
void hexPanelShown(HookCall& c)
{
    World& world = theWorld();
    c.shown = false;
    if (c.hex == nullptr)
        return;
    for (CUnitList* u : hexUnitsShown(world, c.hex, false))
        if (!(u->stateFlags & kUnitPlaced) || u->kind == kUnitKindStructure) {
            c.shown = true;
            return;
        }
    const uint32_t o3 = gGameOptions.flags3;
    const bool farOut = (o3 & optFlags3::bshowmapettzoomout) && gGameOptions.zoomvalues[13] < theMapView().zoom;
    c.shown = c.hex->owner != 0 && (farOut || (o3 & optFlags3::bshowmapettemtpy));
}

// The status of a unit (picked, or the first of class N on the hex) as a picture frame.
void unitStatusFrame(HookCall& c)
{
    World& world = theWorld();
    CUnitList* u = c.unit;
    if (u == nullptr && c.hex != nullptr)
        for (CUnitList* v : hexUnitsShown(world, c.hex, false))
            if (v->kind == c.N) {
                u = v;
                break;
            }
    if (u == nullptr || !unitLive(*u)) {
        c.shown = false;
        return;
    }
    const UnitOrder& o = u->viewOrder;
    const bool free = !(o.statusBits & kOrderStatusReserve) && u->carrier == nullptr;
    int s = 1;
    if (free)
        s = 0;
    else if (o.orderFlags & (1u << 29))
        s = 3;
    else if ((o.orderFlags & 0xC0000000u) == 0xC0000000u && (o.statusBits & 0x2))
        s = 5;
    else if ((o.orderFlags & 0x80000000u) && (o.statusBits & 0x2))
        s = (c.hex != nullptr && c.hex->secondRegion == 0) ? 6 : 2;
    static constexpr int32_t kFrames[7] = {3, 2, 0, 1, 3, 4, 0};
    if (c.widget.type == 6)
        c.widget.u.picture.currframe = kFrames[s];
    c.shown = s > 0 || u->itemCount < 1.0f;
}

// Distance from the first selected unit to the chosen target hex, else to the hex under the
// mouse, in the world's distance units.
void selectionDistance(HookCall& c)
{
    World& world = theWorld();
    const std::vector<CUnitList*> units = selectedUnits();
    const uint32_t from = units.empty() ? 0 : unitMapHex(*units.front());
    const uint32_t hover = hoverHexPacked(world);
    const uint32_t to = mapOrders().targetHexChosen || hover == 0 ? cursorHexPacked(world) : hover;
    c.shown = from != 0 && to != 0;
    if (c.shown)
        c.integer = hexDistance(world, from, to) * std::max(1, world.header.mapScale);
}

void hoverDistance(HookCall& c)
{
    World& world = theWorld();
    const uint32_t a = cursorHexPacked(world), b = hoverHexPacked(world);
    c.shown = a != 0 && b != 0;
    if (c.shown)
        c.integer = hexDistance(world, a, b) * std::max(1, world.header.mapScale);
}

void formationHint(HookCall& c)
{
    const size_t n = selectedUnits().size();
    const bool shiftInverts = (gGameOptions.flags3 & optFlags3::bformationmoveshift) != 0;
    c.shown = n == 1 || (n > 1 && gGameApp.keyHeld(16) == shiftInverts);
}

// 1930: the order kind's name; a kind without one is never listed, so its widget hides.
void orderTypeName(HookCall& c)
{
    const char* name = orderName(c.N);
    c.setText(name);
    c.shown = *name != '\0';
}

void orderTypeFrame(HookCall& c)
{
    if (c.widget.type == 6)
        c.widget.u.picture.currframe = c.N;
    setTooltip(&c.widget, 0, orderName(c.N));
}

void pendingOrderShown(HookCall& c)
{
    const MapOrderState& m = mapOrders();
    c.shown = m.unitsSelected && m.pendingOrderKind != 0;
}

void chosenOrderName(HookCall& c)
{
    const MapOrderState& m = mapOrders();
    c.shown = m.unitsSelected;
    const char* n = orderName(m.pendingOrderKind);
    c.setText(*n != '\0' ? n : LOCALIZED(ordspeed, 0));
}

void needsUnit(HookCall& c) { c.disabled = c.unit == nullptr; }

// --- actions ----------------------------------------------------------------------------

int32_t chosenRow(const HookCall& c, bool& has)
{
    has = c.list != nullptr && c.list->selected != nullptr;
    return has ? c.list->selected->obUdef : 0;
}

void openMapMenu(HookCall& c) { openScreenPopup("POPUPMENUMAP", c.widget.obUdef); }

// A map-menu entry runs its action through the activation widget the hot keys use.
void runMapMenuEntry(HookCall& c)
{
    bool has = false;
    const int32_t i = chosenRow(c, has);
    if (!has || i < 0 || i >= kMenuMapEntries || gMenuMap[i].action == 0)
        return;
    const MenuMapEntry e = gMenuMap[i];
    c.panel.closePopup(false);
    c.keepOpen = true;
    if (c.panel.root != nullptr) {
        const plat::Rect r = absoluteRect(c.panel.root);
        gGameApp.popupAnchorX = r.left;
        gGameApp.popupAnchorY = r.top;
    }
    Cobjects& w = hotkeyWidget();
    w.obUdef = e.userValue;
    freeRecordText(w.obUdefxp);
    w.obAction = e.action;
    hotkeyPanel().activateWidget(&w);
}

// The order menu closes before the order goes out: the order may open the target menu.
void orderChosen(HookCall& c)
{
    bool has = false;
    const int32_t kind = chosenRow(c, has);
    if (!has)
        return;
    if (c.panel.flags & pflag::kPopupMenu) {
        c.panel.closePopup(false);
        c.keepOpen = true;
    }
    orderSelectionToCursorHex(kind);
}

void targetChosen(HookCall& c)
{
    bool has = false;
    const int32_t row = chosenRow(c, has);
    if (!has)
        return;
    World& world = theWorld();
    CUnitList* target = row != kNoTargetRow ? world.unitFromHandle(uint32_t(row)) : nullptr;
    issueSelectionOrders(c.panel.showValue, cursorHexPacked(world), false, target, false);
    clearUnitSelection();
}

// The unit menu's choice: "all" takes every row; with Ctrl held the menu stays open for more
// rows; otherwise the rows switched on are selected and the menu closes.
void unitChosen(HookCall& c)
{
    bool has = false;
    const int32_t row = chosenRow(c, has);
    if (!has || c.list == nullptr)
        return;
    c.keepOpen = true;
    if (row == kAllUnitsRow) {
        c.list->selected->obState &= ~wstate::kOn;
        clearUnitSelection();
        selectTypesFromList(1, *c.list, &addMenuUnit);
    } else if (gGameApp.keyHeld(17)) {
        return;
    } else {
        clearUnitSelection();
        selectTypesFromList(0, *c.list, &addMenuUnit);
    }
    c.panel.closePopup(false);
}

void cancelOrders(HookCall&)
{
    issueSelectionOrders(250, 0, false, nullptr, false);
    clearUnitSelection();
}

void pickAndSelect(HookCall& c)
{
    if (c.unit != nullptr)
        selectUnit(c.unit, true, false);
    mapOrders().pendingOrderKind = screenState().slots[47].subject;
}

void pendingOrderGo(HookCall&)
{
    if (const int32_t k = screenState().slots[64].subject; k != 0)
        mapOrders().pendingOrderKind = k;
    issuePendingOrder();
}

// The next unit of the picked unit's type (or the first selected unit's): it becomes the
// picked and the selected unit.
void nextUnit(HookCall& c)
{
    ScreenSelection& sel = screenState().selection;
    CUnitList* from = sel.pickedUnit;
    if (from == nullptr || !unitLive(*from)) {
        const std::vector<CUnitList*> units = selectedUnits();
        from = units.empty() ? nullptr : units.front();
    }
    if (from == nullptr)
        return;
    CUnitList* found = selectNextUnit(from, c.widget.obUdef != 0);
    if (found != nullptr && !(found->stateFlags & kUnitPlaced)) {
        sel.pickedUnit = found;
        selectUnit(found, true, false);
    }
}

void nextFacility(HookCall& c)
{
    World& world = theWorld();
    CUnitList* facility = nullptr;
    if (world.cursorHex != nullptr) {
        plat::Lock lock(world.hexUnitLock);
        for (CUnitList* u = world.unitFromHandle(world.cursorHex->units); u != nullptr; u = u->nextInHex)
            if ((u->stateFlags & kUnitPlaced) && unitLive(*u) && u->kind == kUnitKindStructure) {
                facility = u;
                break;
            }
    }
    if (facility != nullptr)
        selectNextUnit(facility, c.widget.obUdef != 0);
}

void pickClass(HookCall& c)
{
    if (cursorHexPacked(theWorld()) == 0)
        return;
    pickHexUnit(std::clamp(c.widget.obUdef, 0, 6));
}

void groupSelect(HookCall& c) { selectGroup(false, c.widget.obUdef); }
void groupAdd(HookCall& c) { selectGroup(true, c.widget.obUdef); }
void groupAssign(HookCall& c) { assignSelectionToGroup(c.widget.obUdef, false); }
void groupAssignKeep(HookCall& c) { assignSelectionToGroup(c.widget.obUdef, true); }
void groupOwn(HookCall& c)
{
    if (c.S != 0)
        selectOwnGroup(c.S);
}
void groupRelease(HookCall& c)
{
    if (c.S != 0)
        releaseGroup(c.S);
}
void groupNew(HookCall&) { newGroupFromSelection(); }
void groupUndo(HookCall&) { ungroupSelection(); }

// Camera: each centring makes the hex the cursor hex where it says so.
void centreCursorOn(uint32_t packed)
{
    if (packed == 0)
        return;
    setCursorHexPacked(packed);
    theMapView().centreOnHex(packed);
}

void centreRegionCapital(HookCall& c)
{
    if (c.region != nullptr && (c.region->immediate.capitalx != 0 || c.region->immediate.capitaly != 0))
        centreCursorOn(packHex(c.region->immediate.capitalx, c.region->immediate.capitaly));
}

void centreSubjectHex(HookCall& c)
{
    World& world = theWorld();
    if (c.S <= 0 || world.header.width <= 0 || size_t(c.S) >= world.hexes.size())
        return;
    theMapView().centreOnHex(packHex(c.S % world.header.width, c.S / world.header.width));
}

void centreSubjectUnit(HookCall& c)
{
    CUnitList* u = c.S != 0 ? theWorld().unitFromHandle(uint32_t(c.S)) : c.unit;
    if (u != nullptr && unitLive(*u))
        centreOnUnit(u, c.widget.obUdef != 0);
}

void centreCursor(HookCall&)
{
    const uint32_t p = cursorHexPacked(theWorld());
    if (p != 0)
        theMapView().centreOnHex(p);
}

void centreLastEvent(HookCall&) { centreCursorOn(theWorld().state.lastEventHex); }

void centreOwnCapital(HookCall&) { centreMapOnCapital(int(theWorld().state.localRegion)); }

void centreSlotCapital(HookCall& c)
{
    World& world = theWorld();
    if (c.N < 0 || c.N >= kPlayerSlotCount)
        return;
    const PlayerSlot& s = world.playerSlots[size_t(c.N)];
    const Region* r = world.region(int(s.region));
    if (r != nullptr && (r->simulated.capitalx != 0 || r->simulated.capitaly != 0))
        centreCursorOn(packHex(r->simulated.capitalx, r->simulated.capitaly));
}

void centreVictoryHex(HookCall&)
{
    const WorldState& s = theWorld().state;
    if (s.victoryHexX != 0 || s.victoryHexY != 0)
        centreCursorOn(packHex(s.victoryHexX, s.victoryHexY));
}

void zoomTo(float target)
{
    MapView& v = theMapView();
    v.zoomTarget = target;
    v.wheelZoom = 0.0f;
}
void zoomOut(HookCall&) { zoomTo(theMapView().zoom + 0.1f); }
void zoomIn(HookCall&) { zoomTo(theMapView().zoom - 0.1f); }
void zoomFarthest(HookCall&) { zoomTo(theMapView().maxZoom); }
void zoomNearest(HookCall&) { zoomTo(theMapView().minZoom); }
void zoomOne(HookCall&) { zoomTo(1.0f); }
void tiltDown(HookCall&)
{
    MapView& v = theMapView();
    v.tilt = std::max(0.0f, v.tilt - 5.0f);
    v.clampCamera();
}
void tiltUp(HookCall&)
{
    MapView& v = theMapView();
    v.tilt = std::min(85.0f, v.tilt + 5.0f);
    v.clampCamera();
}

// Departments: the tab and the remembered sub-tab.
void showDepartment(int department, int subTab)
{
    ScreenState& s = screenState();
    if (department >= 0 && department < kDepartments && subTab >= 0)
        s.subDepartmentTab[department] = subTab;
    selectDepartment(department);
}
// An offer screen opened toward a region: the map on that region's capital, the state and
// diplomacy department, the offer popup in front.
void departmentAndTab(HookCall& c) { showDepartment(c.widget.obUdef / 10, c.widget.obUdef % 10); }
// 722: the picked facility's product. For a unit whose type stands on the map and has its
// eleven product weights, the selected list value becomes the product it makes most of (the
// first of equals, 0 when it makes none); the department opens as 210 opens it, and the
// production pages on that product: their product slot and the product lists' chosen product
// take it, as choosing its row there would (opening the products page clears the slot first).
void pickedFacilityProduct(HookCall& c)
{
    const CUnitList* u = screenState().selection.pickedUnit;
    const UnitType* t = u != nullptr && unitLive(*u) ? unitTypeById(theWorld(), u->unitType) : nullptr;
    if (t == nullptr || unitTypeProductWeights(*t) == nullptr)
        return;
    const int product = std::max(unitTypeMainProduct(*t), 0);
    screenState().selection.selectedListValue = product;
    departmentAndTab(c);
    screenState().slots[kChosenProductSlot].subject = product;
    listFilterState().chosenProduct = product;
}
void departmentOnly(HookCall& c) { showDepartment(c.widget.obUdef, -1); }
void subTabOnly(HookCall& c) { showDepartment(screenState().department, c.widget.obUdef); }
// The road and railway switches: on while that link is being placed; switching one on starts
// placing it, off ends the placement.
template <int32_t Type>
void linkPlacementOn(HookCall& c)
{
    const MapOrderState& m = mapOrders();
    c.on = m.placing && m.chosenType == Type;
}
template <int32_t Type>
void linkPlacementSwitch(HookCall& c)
{
    if (isOn(&c.widget))
        choosePlacementType(Type);
    else
        clearMapClickState();
}
// A news item's map button: shown when the item has a place; the cursor goes there.
uint32_t chosenNewsLocation()
{
    const CNewsList* item = gNewsScreen.selected;
    return item != nullptr ? CNewsList::location(theWorld(), *item) : 0;
}
void newsLocationShown(HookCall& c) { c.shown = chosenNewsLocation() != 0; }
void centreNewsLocation(HookCall&)
{
    const uint32_t p = chosenNewsLocation();
    if (p != 0 && theWorld().hexAt(packedHexX(p), packedHexY(p)) != nullptr)
        centreCursorOn(p);
}
void placeType(HookCall& c)
{
    showDepartment(screenState().department, 3);
    choosePlacementType(c.widget.obUdef);
}

// The rows read units and hexes the simulation changes: each runs under the world lock (the
// order commands they issue take it again, as every issue does).
template <ScreenHook Handler>
void underWorldLock(HookCall& c)
{
    plat::Lock lock(theWorld().worldLock);
    Handler(c);
}

} // namespace

void chooseUnitMenuRows(Coblistbox& list)
{
    clearUnitSelection();
    selectTypesFromList(0, list, &addMenuUnit);
}

void registerMapOrderHooks()
{
    addScreenHook(HookKind::Content, 19, underWorldLock<mapMenuList>);
    addScreenHooks(HookKind::Content, {1890, 1050}, underWorldLock<orderKindList>);
    addScreenHook(HookKind::Content, 1358, underWorldLock<freeOrderKindList>);
    addScreenHook(HookKind::Content, 1927, underWorldLock<targetList>);
    addScreenHook(HookKind::Content, 1926, underWorldLock<ownUnitList>);
    addScreenHook(HookKind::State, 1926, unitMenuReady);
    addScreenHooks(HookKind::Content, {177, 1298, 1299, 1581}, underWorldLock<hexUnitList>);
    addScreenHook(HookKind::Content, 1608, underWorldLock<hexUnitStack>);
    addScreenHook(HookKind::Content, 1022, underWorldLock<hexTitle>);
    addScreenHook(HookKind::Content, 1297, underWorldLock<hexPanelShown>);
    addScreenHook(HookKind::Content, 1524, underWorldLock<unitStatusFrame>);
    addScreenHook(HookKind::Content, 1920, underWorldLock<selectionDistance>);
    addScreenHook(HookKind::Content, 1921, underWorldLock<formationHint>);
    addScreenHook(HookKind::Content, 1922, underWorldLock<hoverDistance>);
    addScreenHook(HookKind::Content, 1930, underWorldLock<orderTypeName>);
    addScreenHook(HookKind::Content, 1931, underWorldLock<orderTypeFrame>);
    addScreenHook(HookKind::Content, 1479, underWorldLock<pendingOrderShown>);
    addScreenHook(HookKind::Content, 1480, underWorldLock<chosenOrderName>);
    addScreenHook(HookKind::Content, 1361, underWorldLock<needsUnit>);

    addScreenHook(HookKind::Activate, 18, underWorldLock<openMapMenu>);
    addScreenHook(HookKind::Activate, 1572, underWorldLock<runMapMenuEntry>);
    addScreenHook(HookKind::Activate, 1890, underWorldLock<orderChosen>);
    addScreenHook(HookKind::Activate, 1927, underWorldLock<targetChosen>);
    addScreenHook(HookKind::Activate, 1926, underWorldLock<unitChosen>);
    addScreenHook(HookKind::Activate, 1650, underWorldLock<cancelOrders>);
    addScreenHook(HookKind::Activate, 1361, underWorldLock<pickAndSelect>);
    addScreenHook(HookKind::Activate, 1479, underWorldLock<pendingOrderGo>);
    addScreenHook(HookKind::Activate, 599, underWorldLock<nextUnit>);
    addScreenHook(HookKind::Activate, 602, underWorldLock<nextFacility>);
    addScreenHook(HookKind::Activate, 88, underWorldLock<pickClass>);
    addScreenHook(HookKind::Activate, 1154, underWorldLock<groupSelect>);
    addScreenHook(HookKind::Activate, 1155, underWorldLock<groupAdd>);
    addScreenHook(HookKind::Activate, 1156, underWorldLock<groupAssign>);
    addScreenHook(HookKind::Activate, 1157, underWorldLock<groupAssignKeep>);
    addScreenHook(HookKind::Activate, 1892, underWorldLock<groupOwn>);
    addScreenHook(HookKind::Activate, 1893, underWorldLock<groupRelease>);
    addScreenHook(HookKind::Activate, 1895, underWorldLock<groupNew>);
    addScreenHook(HookKind::Activate, 1896, underWorldLock<groupUndo>);

    addScreenHook(HookKind::Activate, 97, underWorldLock<centreRegionCapital>);
    addScreenHook(HookKind::Activate, 659, underWorldLock<centreSubjectHex>);
    addScreenHook(HookKind::Activate, 698, underWorldLock<centreSubjectUnit>);
    addScreenHook(HookKind::Activate, 1149, underWorldLock<centreCursor>);
    addScreenHook(HookKind::Activate, 1150, underWorldLock<centreLastEvent>);
    addScreenHook(HookKind::Activate, 1158, underWorldLock<centreOwnCapital>);
    addScreenHook(HookKind::Activate, 1473, underWorldLock<centreSlotCapital>);
    addScreenHook(HookKind::Activate, 1997, underWorldLock<centreVictoryHex>);
    addScreenHook(HookKind::Activate, 1145, underWorldLock<zoomOut>);
    addScreenHook(HookKind::Activate, 1147, underWorldLock<zoomIn>);
    addScreenHook(HookKind::Activate, 1146, underWorldLock<zoomFarthest>);
    addScreenHook(HookKind::Activate, 1148, underWorldLock<zoomNearest>);
    addScreenHook(HookKind::Activate, 1159, underWorldLock<zoomOne>);
    addScreenHook(HookKind::Activate, 1151, underWorldLock<tiltDown>);
    addScreenHook(HookKind::Activate, 1152, underWorldLock<tiltUp>);
    addScreenHook(HookKind::Activate, 210, underWorldLock<departmentAndTab>);
    addScreenHook(HookKind::Activate, 722, underWorldLock<pickedFacilityProduct>);
    addScreenHook(HookKind::Activate, 1659, underWorldLock<departmentOnly>);
    addScreenHook(HookKind::Activate, 1660, underWorldLock<subTabOnly>);
    addScreenHook(HookKind::Activate, 1855, underWorldLock<placeType>);
    addScreenHook(HookKind::Content, 246, underWorldLock<linkPlacementOn<kUnitTypeFeatureA>>);
    addScreenHook(HookKind::Content, 250, underWorldLock<linkPlacementOn<kUnitTypeFeatureB>>);
    addScreenHook(HookKind::Activate, 246, underWorldLock<linkPlacementSwitch<kUnitTypeFeatureA>>);
    addScreenHook(HookKind::Activate, 250, underWorldLock<linkPlacementSwitch<kUnitTypeFeatureB>>);
    addScreenHook(HookKind::Content, 1001, underWorldLock<newsLocationShown>);
    addScreenHook(HookKind::Activate, 1001, underWorldLock<centreNewsLocation>);

    for (const char* name : {"POPUPMENUMAP", "POPUPMENUMAPO", "POPUPMENUMAPT", "POPUPMENUMAPU", "POPUPMENUMAPU_A"})
        addHardWiredScreen(name);
    setMapMouseHandler(&mapInteractionMouse);
}
