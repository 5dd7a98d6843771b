// The map interaction's selection, orders, groups and pending map actions. Every order goes
// out as a command through issueCommand; the screens never change a unit themselves.
#include "screens/map_orders.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "display/popups.h"
#include "mapview/map_view.h"
#include "military/order_types.h"
#include "military/unit_types.h"
#include "platform/clock.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/list_filter.h"
#include "screens/screen_state.h"
#include "screens/unit_figures.h"
#include "screens/unit_selection.h"
#include "world/commands.h"
#include "world/game_options.h"
#include "world/game_setup.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/map_markers.h"
#include "world/world.h"

namespace {

// gatherUnits drops units with this state bit, while unitMeets compares it with requirement bit
// 17, so an order kind fits either units that have it or units that lack it, not both.
constexpr uint32_t kUnitNotSelectable = 0x20;
// Special values passed where an order kind is expected. 250 makes issueSelectionOrders send the
// 0x150 command instead of an order, and 251 makes orderSelectionToCursorHex note that a target
// hex is chosen and return with the selection kept.
constexpr int32_t kOrderCancel = 250, kOrderPickTarget = 251;
// Sort weights of the unit classes: a band's gathered list holds class 3 first, then 2, 0, 1.
constexpr float kClassWeight[4] = {200000.0f, 300000.0f, 100000.0f, 0.0f};

// The department page shown when the type being placed was chosen: placing belongs to it.
const CHap* gPlacementPage = nullptr;

bool keyDown(uint32_t key) { return gGameApp.keyHeld(key); }
bool shiftDown() { return keyDown(16); }


// Gives the head of the hex's nextInHex chain, or null for a null hex. Code that walks the chain
// holds hexUnitLock while it does so.
CUnitList* firstInHex(World& world, const Hex* hex)
{
    return hex != nullptr ? world.unitFromHandle(hex->units) : nullptr;
}

const UnitType* typeOf(const World& world, const CUnitList& u) { return unitTypeById(world, u.unitType); }

// Compares handles only and ignores the sort key, so a unit gathered with a weighted key and one
// appended with key 0 count as the same entry.
bool contains(const std::vector<SelectedUnit>& list, uint32_t handle)
{
    return std::any_of(list.begin(), list.end(), [&](const SelectedUnit& e) { return e.handle == handle; });
}

void insertSorted(std::vector<SelectedUnit>& list, SelectedUnit entry)
{
    // The list stays in ascending key order. upper_bound puts a new entry behind those with an
    // equal key, so units of one class and type keep the order in which they were met.
    const auto at = std::upper_bound(list.begin(), list.end(), entry.key,
                                     [](float key, const SelectedUnit& e) { return key < e.key; });
    list.insert(at, entry);
}

void refreshMapScreens()
{
    mapOrders().refreshRequest = true;
    gGameApp.requestRefresh();
}

void issueOrderCommand(World& world, GameCommand& cmd) { issueCommand(world, cmd, true); }

GameCommand unitCommand(World& world, uint32_t type, const CUnitList& unit)
{
    // Value-initialised so that arguments a caller does not set are not left indeterminate. a0
    // carries the unit's id; the handle is used only inside the screens' own lists.
    GameCommand cmd{};
    initCommandHeader(world, cmd, type);
    cmd.a0 = unit.id;
    return cmd;
}

// A unit's group number is its formation byte (kept with the unit, saved with the game).
void setGroup(const CUnitList& u, int32_t group)
{
    // A number outside 0 to kLastGroup is stored as 0, which stands for no group.
    const_cast<CUnitList&>(u).formation = uint8_t(group >= 0 && group <= kLastGroup ? group : 0);
}

// The local player's live units, in the world's list order.
template <typename Fn>
void forOwnUnits(World& world, Fn fn)
{
    // A negative index means there is no local region, and then the owner test is dropped and live
    // units of any owner are visited. The next pointer is read after fn returns, so fn must not
    // unlink the unit it is given.
    const int local = localRegionIndex(world);
    for (CLListItem* i = world.units.first; i != nullptr; i = i->next) {
        auto* u = static_cast<CUnitList*>(i);
        if (unitLive(*u) && (local < 0 || u->owner == local))
            fn(*u);
    }
}

} // namespace

// --- relations and units ----------------------------------------------------------------

int relationIndexOf(const World& world, int region)
{
    // These indices address OrderType::relations in three blocks of four: from 0 for the hex
    // owner, from 4 for a facility and from 8 for units. Entry 11 is thus 8 + 3, a unit at war
    // with the player. Changing a number here changes which entries the order checks read.
    switch (relationOf(world, region)) {
    case kRelOwn: return 0;
    case kRelAllied: return 1;
    case kRelWar: return 3;
    default: return 2;
    }
}

uint32_t cursorHexPacked(const World& world)
{
    // 0 stands for no cursor hex. cursorHexFacts and recountHoverUnits stop on it, and gatherUnits
    // would read it as no hex filter, so test for it before passing it on.
    return world.cursorHex != nullptr ? packHex(world.state.cursorX, world.state.cursorY) : 0;
}

uint32_t hoverHexPacked(const World& world)
{
    return world.hoverHex != nullptr ? packHex(world.state.hoverX, world.state.hoverY) : 0;
}

// A handle that still resolves is not enough: the record may be flagged as removed or have type 0.
// The lookups in this code therefore test both the pointer and this.
bool unitLive(const CUnitList& unit) { return !(unit.stateFlags & kUnitRemoved) && unit.unitType != 0; }

uint32_t unitMapHex(const CUnitList& unit)
{
    // A carried unit is placed where its carrier stands, looking one level up only. The result can
    // be 0, which callers treat as not being on the map.
    return unit.carrier != nullptr ? unit.carrier->position : unit.position;
}

std::vector<CUnitList*> listedUnits(const std::vector<SelectedUnit>& list)
{
    // Turns handles into pointers at the moment of use and drops those that no longer name a live
    // unit. The result keeps the list's order but may be shorter, so test it for emptiness rather
    // than the list itself.
    World& world = theWorld();
    std::vector<CUnitList*> out;
    out.reserve(list.size());
    for (const SelectedUnit& e : list)
        if (CUnitList* u = world.unitFromHandle(e.handle); u != nullptr && unitLive(*u))
            out.push_back(u);
    return out;
}

std::vector<CUnitList*> selectedUnits() { return listedUnits(mapOrders().selection); }

void pruneStaleSelection()
{
    // The empty case returns before worldLock is taken, so a call with nothing listed costs no
    // locking.
    MapOrderState& m = mapOrders();
    if (m.selection.empty() && m.gathered.empty() && m.hover.empty())
        return;
    World& world = theWorld();
    plat::Lock lock(world.worldLock);
    auto stale = [&](const SelectedUnit& e) {
        const CUnitList* u = world.unitFromHandle(e.handle);
        return u == nullptr || !unitLive(*u);
    };
    for (auto* list : {&m.selection, &m.gathered, &m.hover})
        list->erase(std::remove_if(list->begin(), list->end(), stale), list->end());
    // Only losing the last selected unit ends the selection mode. Emptying the gathered or hover
    // list alone changes no flags.
    if (m.unitsSelected && m.selection.empty())
        clearUnitSelection();
}

// --- searches ---------------------------------------------------------------------------

int gatherUnits(std::vector<SelectedUnit>* list, int classFilter, bool facility, int relationRegion, int relationMask,
                int reserveFilter, bool clearFirst, uint32_t hexMatch, CUnitList* startUnit, bool visibilityCheck,
                int typeByte)
{
    // One test, consider, is run either along a hex chain from startUnit or over the whole world
    // list. Accepted units are counted even when list is null, so the call can serve as a pure
    // count. Without clearFirst the finds merge into what the list already holds, and duplicates
    // are not looked for.
    World& world = theWorld();
    // Class 5 means any class, the same as a negative filter.
    if (classFilter == 5)
        classFilter = -1;
    if (clearFirst && list != nullptr)
        list->clear();
    const int local = localRegionIndex(world);
    const bool fog = (world.setup.head.ruleFlags & kRuleFogOfWar) != 0;
    int accepted = 0;
    auto consider = [&](CUnitList& u) {
        // Placed units go out here along with removed ones, so a true facility argument can match
        // only units whose type has flag 0x2 but which are not placed.
        if ((u.stateFlags & (kUnitRemoved | kUnitPlaced)) || u.unitType == 0)
            return;
        const UnitType* t = typeOf(world, u);
        if (t == nullptr || (t->flags & 0x1))
            return;
        const bool facilityType = (t->flags & 0x2) != 0;
        // A class filter shuts out facility types altogether, so combining one with a true
        // facility argument finds nothing.
        if (classFilter >= 0 && (facilityType || u.unitClass != classFilter))
            return;
        if (facility != facilityType || (u.stateFlags & kUnitNotSelectable))
            return;
        // Mask 15 holds all four relation bits, so the test would pass anyone and is skipped, as
        // it is for a negative region. Otherwise the relation is taken from relationRegion's side,
        // with war looked at before alliance; an unknown region leaves everyone but its own units
        // as other.
        if (relationMask != 15 && relationRegion >= 0) {
            int rel = kRelOther;
            if (int(u.owner) == relationRegion)
                rel = kRelOwn;
            else if (const Region* r = world.region(relationRegion)) {
                if (r->immediate.atWar.has(u.owner))
                    rel = kRelWar;
                else if (r->immediate.allied.has(u.owner))
                    rel = kRelAllied;
            }
            if (!(rel & relationMask))
                return;
        }
        if (u.viewOrder.statusBits & 0x2)
            return;
        // The local player's units are judged by their view order and those of other owners by
        // their simulated order.
        const UnitOrder& o = int(u.owner) == local ? u.viewOrder : u.simOrder;
        const bool reserve = (o.statusBits & kOrderStatusReserve) != 0;
        // A filter of 1 keeps units that are not in reserve, 0 keeps only those in reserve, and a
        // negative value keeps both.
        if (reserveFilter >= 0 && int(!reserve) != reserveFilter)
            return;
        // Units with this flag pass only while in reserve, so a reserveFilter of 1 excludes them
        // entirely.
        if ((u.stateFlags & kUnitTypeFlag800) && !reserve)
            return;
        if (typeByte >= 0 && t->extra9 != typeByte)
            return;
        // Compares the unit's own position, not its carrier's as unitMapHex would give. 0 turns
        // the test off.
        if (hexMatch != 0 && u.position != hexMatch)
            return;
        if (u.viewOrder.stateFlags & (1u << 29))
            return;
        // Visibility matters only under the fog of war rule, and the player's own units skip the
        // test.
        if (visibilityCheck && fog && int(u.owner) != local && !isVisibleToLocalPlayer(world, u))
            return;
        ++accepted;
        if (list != nullptr) {
            // The weight puts classes in separate key ranges: type 40 gets key 40 in class 3,
            // 100040 in class 2, 200040 in class 0 and 300040 in class 1. This holds while type
            // numbers stay below 100000. A class of 4 or more has weight 0 and sorts among class
            // 3.
            const float weight = u.unitClass < 4 ? kClassWeight[u.unitClass] : 0.0f;
            insertSorted(*list, {u.handle, float(u.unitType) + weight});
        }
    };
    if (startUnit != nullptr) {
        plat::Lock lock(world.hexUnitLock);
        for (CUnitList* u = startUnit; u != nullptr; u = u->nextInHex)
            consider(*u);
    } else {
        for (CLListItem* i = world.units.first; i != nullptr; i = i->next)
            consider(*static_cast<CUnitList*>(i));
    }
    return accepted;
}

void hexRectangleFromDrag(uint32_t& first, uint32_t& last)
{
    // The drag extent may be negative, so the corner is moved to the low end before the extent is
    // made positive. A press at (300, 200) with a band of (-100, 50) gives the corners (200, 200)
    // and (300, 250). The signs must be tested before fabs removes them.
    const MapView& v = theMapView();
    float x0 = v.pressX, y0 = v.pressY, dx = v.bandX, dy = v.bandY;
    if (dx <= 0.0f)
        x0 += dx;
    if (dy <= 0.0f)
        y0 += dy;
    dx = std::fabs(dx);
    dy = std::fabs(dy);
    first = mapPointToHex(x0, y0, v.mapColumns, v.mapRows, v.wraps);
    last = mapPointToHex(x0 + dx, y0 + dy, v.mapColumns, v.mapRows, v.wraps);
}

// --- selection --------------------------------------------------------------------------

void clearUnitSelection()
{
    // Drops the unit selection together with the flags other screens read. The hover list,
    // pendingOrderKind, pendingActionMode and the placement state stay. targetUnit is reset too,
    // so anything needed for an order must be read before this is called.
    MapOrderState& m = mapOrders();
    m.unitsSelected = m.selectionGathered = m.targetHexChosen = m.pendingActionActive = false;
    m.gathered.clear();
    m.selection.clear();
    m.targetUnit = 0;
    theMapView().orderPreview = false;
    screenInteraction().unitSelection = false;
    refreshMapScreens();
}

void applySelection(bool switchTab)
{
    // Turns a filled selection list into an active selection. It needs the list filled first; if
    // nothing live is left after the filter, it returns without setting any flag or asking for a
    // refresh.
    MapOrderState& m = mapOrders();
    // The stored filter is one higher than the value pruneSelection takes, so a stored 0 becomes
    // the -1 that markListUnits also passes.
    pruneSelection(m.selection, listFilterState().selectionFilter - 1);
    if (listedUnits(m.selection).empty())
        return;
    // A selection is what the next click acts for: a type still being placed would take it.
    if (m.placing)
        clearMapClickState();
    // Each newly applied selection starts from the default order, so a kind picked for an earlier
    // selection does not carry over.
    m.pendingOrderKind = gGameOptions.unitorderdefault;
    m.unitsSelected = true;
    // Must come after clearMapClickState above, which turns the preview off.
    theMapView().orderPreview = true;
    screenInteraction().unitSelection = true;
    if (switchTab)
        selectDepartment(kUnitsDepartment);
    refreshMapScreens();
}

void selectUnitsAtCursor(bool band)
{
    World& world = theWorld();
    MapOrderState& m = mapOrders();
    m.gathered.clear();
    const uint32_t options = gGameOptions.flags2;
    const bool option = (options & (band ? optFlags2::bautoselrband : optFlags2::bautoselstack)) != 0;
    // Shift reverses the option. With the option off, Shift selects and a plain click opens the
    // menu; with it on, a plain click selects and Shift opens the menu. Bands and stacks have
    // separate options.
    const bool select = shiftDown() != option;
    const int local = localRegionIndex(world);
    if (!select) {
        openScreenPopup("POPUPMENUMAPU", 0);
    } else if (!band) {
        // The chain is first counted for own, visible units, and the gathering is done only if
        // there are some. The count ignores reserve status while gatherUnits keeps only units out
        // of reserve, so the gathered list may still come back empty.
        const uint32_t cursor = cursorHexPacked(world);
        int count = 0;
        if (cursor != 0) {
            plat::Lock lock(world.hexUnitLock);
            for (CUnitList* u = firstInHex(world, world.cursorHex); u != nullptr; u = u->nextInHex)
                if (unitLive(*u) && isVisibleToLocalPlayer(world, *u) && relationOf(world, u->owner) == kRelOwn &&
                    !(u->stateFlags & kUnitTypeFlag800))
                    ++count;
        }
        if (count > 0)
            gatherUnits(&m.gathered, -1, false, local, kRelOwn, 1, false, cursor, firstInHex(world, world.cursorHex),
                        true, -1);
    } else {
        uint32_t first = 0, last = 0;
        hexRectangleFromDrag(first, last);
        // A corner of 0 means no hex was found there, and the existing selection is then left as
        // it was.
        if (first == 0 || last == 0)
            return;
        const MapView& v = theMapView();
        int x0 = packedHexX(first), y0 = packedHexY(first), x1 = packedHexX(last), y1 = packedHexY(last);
        // A band across the map's seam has its end column below its start. On a 360-column map,
        // columns 358 to 2 become 358 to 362, and the remainder below turns 360, 361 and 362 into
        // 0, 1 and 2.
        if (v.wraps && x1 < x0)
            x1 += v.mapColumns;
        // Each call adds one class from one hex to the same sorted list, which is why clearFirst
        // is false here.
        for (int cls : {3, 2, 0, 1})
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const int wx = v.wraps && v.mapColumns > 0 ? x % v.mapColumns : x;
                    // Without wrapping, columns beyond the right edge are skipped, as are rows
                    // past the bottom on either kind of map. Hex (0, 0) is left out as well.
                    if (wx >= v.mapColumns || y >= v.mapRows || (wx == 0 && y == 0))
                        continue;
                    Hex* hex = world.hexAt(wx, y);
                    if (hex == nullptr || hex->units == 0)
                        continue;
                    gatherUnits(&m.gathered, cls, false, local, kRelOwn, 1, false, packHex(wx, y),
                                firstInHex(world, hex), true, -1);
                }
    }
    // The new finds replace the old selection rather than adding to it. gathered keeps the full
    // set, while applySelection may prune the selection by the list filter. With the popup or an
    // empty area, nothing was gathered and the selection stays.
    if (!m.gathered.empty()) {
        m.selectionGathered = true;
        m.selection = m.gathered;
        applySelection(true);
    }
}

void recountHoverUnits()
{
    World& world = theWorld();
    MapOrderState& m = mapOrders();
    const uint32_t cursor = cursorHexPacked(world);
    if (cursor == 0)
        return;
    int count = 0;
    {
        plat::Lock lock(world.hexUnitLock);
        for (CUnitList* u = firstInHex(world, world.cursorHex); u != nullptr; u = u->nextInHex)
            if (unitLive(*u) && isVisibleToLocalPlayer(world, *u) && !(u->stateFlags & kUnitTypeFlag800))
                ++count;
    }
    // Region -1 with mask 15 turns the relation test off, so visible units of any owner qualify,
    // unlike the click selection, which takes only the player's own. Reserve units and facility
    // types are still left out.
    if (count != 0)
        gatherUnits(&m.hover, -1, false, -1, 15, 1, false, cursor, firstInHex(world, world.cursorHex), true, -1);
}

void markListUnits(std::vector<SelectedUnit>& list)
{
    MapOrderState& m = mapOrders();
    pruneSelection(list, -1);
    // The list is compared by address: only when the caller passed the live selection itself, and
    // it has run empty, does the selection mode end. Another list may become empty without that
    // effect.
    if (&list == &m.selection && m.unitsSelected && list.empty())
        clearUnitSelection();
    summariseSelection();
}

void selectUnit(CUnitList* unit, bool clearFirst, bool switchTab)
{
    World& world = theWorld();
    MapOrderState& m = mapOrders();
    if (clearFirst)
        clearUnitSelection();
    const int local = localRegionIndex(world);
    // Only a live unit of the local player is added, or of any owner when there is no local
    // region. With null or a foreign unit the lists are not extended, yet the pruning and
    // applySelection below still run on what is selected.
    if (unit != nullptr && unitLive(*unit) && (local < 0 || unit->owner == local)) {
        // The two lists are checked separately because pruning can leave a unit in one and not the
        // other. Key 0 and push_back keep these units in the order they were picked instead of
        // sorting them.
        if (!contains(m.gathered, unit->handle))
            m.gathered.push_back({unit->handle, 0.0f});
        if (!contains(m.selection, unit->handle))
            m.selection.push_back({unit->handle, 0.0f});
    }
    markListUnits(m.selection);
    applySelection(switchTab);
}

// --- orders -----------------------------------------------------------------------------

void orderSelectionToCursorHex(int32_t kind)
{
    // Settles what kind of order a click means and whom it aims at, then hands both to
    // issueSelectionOrders. The paths that open a popup return early and keep the selection alive,
    // so there are still units for the menu's choice to act on; the selection is cleared only once
    // orders are out.
    World& world = theWorld();
    MapOrderState& m = mapOrders();
    if (listedUnits(m.selection).empty() || kind == 0) {
        clearUnitSelection();
        return;
    }
    // No order is sent yet. The flag makes issuePendingOrder use the cursor hex as target later
    // on.
    if (kind == kOrderPickTarget) {
        m.targetHexChosen = true;
        return;
    }
    const uint32_t cursor = cursorHexPacked(world);
    const int local = localRegionIndex(world);
    int enemies = 0, visible = 0;
    CUnitList* lastEnemy = nullptr;
    CUnitList* facilityUnit = nullptr;
    {
        plat::Lock lock(world.hexUnitLock);
        // One walk under the lock collects two separate things: the first live placed structure,
        // and the visible units that are not placed. A placed structure therefore adds nothing to
        // the enemy and visible counts.
        for (CUnitList* u = firstInHex(world, world.cursorHex); u != nullptr; u = u->nextInHex) {
            if (facilityUnit == nullptr && (u->stateFlags & kUnitPlaced) && unitLive(*u) &&
                u->kind == kUnitKindStructure)
                facilityUnit = u;
            if ((u->stateFlags & (kUnitRemoved | kUnitPlaced | kUnitTypeFlag800)) || u->unitType == 0 ||
                !isVisibleToLocalPlayer(world, *u))
                continue;
            // With no local region, every visible unit met here counts as an enemy.
            if (local < 0 || relationOf(world, u->owner) == kRelWar) {
                ++enemies;
                lastEnemy = u;
            }
            ++visible;
        }
    }
    const int others = visible - enemies;
    CUnitList* target = nullptr;
    // -1 asks for a kind chosen from what is visible: no enemy gives kind 1, exactly one gives
    // kind 9 with that unit as target, and several give kind 11 aimed at the hex without a target
    // unit.
    if (kind == -1) {
        if (enemies > 1)
            kind = 11;
        else if (enemies == 1) {
            kind = 9;
            target = lastEnemy;
        } else
            kind = 1;
    } else if (kind >= 0 && kind < kOrderTypeCount && (gOrderTypes[kind].requirementFlags & 0x80000000u)) {
        // For kinds with requirement bit 31, a zero entry 11 means the kind does not apply to
        // units at war. Other visible units then bring up the target menu, and with none present
        // the order falls back to kind 1.
        const OrderType& ot = gOrderTypes[kind];
        if (ot.relations[11] == 0) {
            if (others > 0) {
                openScreenPopup("POPUPMENUMAPT", kind);
                return;
            }
            kind = 1;
        } else {
            const Hex* hex = world.cursorHex;
            // The structure is a possible target only if entry 7 (a facility on a hex of a region
            // at war) is set, and then only on the player's own hex or when its 0x40000000 bit is
            // clear.
            const bool facilityCounts = ot.relations[7] != 0 && facilityUnit != nullptr &&
                                        (hex != nullptr && (int(hex->owner) == local || !(facilityUnit->stateFlags & 0x40000000u)));
            // More than one possible target leaves the choice to the player. One enemy beside a
            // counted structure makes 2 and opens the menu; a structure alone makes 1, and the
            // order goes to the hex with no target unit.
            if (enemies + (facilityCounts ? 1 : 0) > 1) {
                openScreenPopup("POPUPMENUMAPT", kind);
                return;
            }
            if (enemies == 1)
                target = lastEnemy;
        }
    }
    // Shift reverses the option here as well. With the option off, a plain click moves the units
    // in formation and Shift sends them all to the same hex; with it on, it is the other way
    // round.
    const bool shift = shiftDown() != ((gGameOptions.flags3 & optFlags3::bformationmoveshift) != 0);
    issueSelectionOrders(kind, cursor, !shift, target, false);
    clearUnitSelection();
}

void issueSelectionOrders(int32_t kind, uint32_t targetHex, bool formation, CUnitList* targetUnit, bool routeFlag)
{
    World& world = theWorld();
    const MapOrderState& m = mapOrders();
    const std::vector<CUnitList*> units = selectedUnits();
    if (units.empty())
        return;
    // The first selected unit anchors the formation, and the others are shifted by the same
    // offset. If it stands at (10, 10) and the target is (15, 12), the offset is (5, 2), so a unit
    // at (11, 9) is sent to (16, 11). An anchor off the map gives no offset, and formation is
    // switched off.
    const uint32_t origin = unitMapHex(*units.front());
    int16_t dx = 0, dy = 0;
    if (origin == 0)
        formation = false;
    else {
        dx = int16_t(packedHexX(targetHex) - packedHexX(origin));
        dy = int16_t(packedHexY(targetHex) - packedHexY(origin));
    }
    for (CUnitList* u : units) {
        uint32_t target = targetHex;
        const uint32_t at = unitMapHex(*u);
        // Units with carrierKind 1 or without a map hex cannot hold a place in the formation and
        // get the target hex itself.
        if (formation && u->carrierKind != 1 && at != 0)
            target = packHex(int16_t(packedHexX(at) + dx), int16_t(packedHexY(at) + dy));
        // Cancelling sends neither settings nor an order. A live class 1 unit that is neither in
        // reserve nor carried gets a second command, 0x151, after the cancel.
        if (kind == kOrderCancel) {
            GameCommand cancel = unitCommand(world, 0x150, *u);
            issueOrderCommand(world, cancel);
            if (u->unitClass == 1 && unitLive(*u) && !(u->viewOrder.statusBits & kOrderStatusReserve) &&
                u->carrier == nullptr) {
                GameCommand flags = unitCommand(world, 0x151, *u);
                flags.a1 = 2;
                flags.a2 = 0;
                issueOrderCommand(world, flags);
            }
            continue;
        }
        if (m.applySettings) {
            // Only bits in the mask are replaced and the rest keep the unit's own values: with
            // flags 1100, mask 0110 and value 0010 the result is 1010. A command goes out only if
            // the word really changes, so repeating the same settings sends nothing.
            if (m.flagsMask != 0) {
                const uint32_t word = (u->viewOrder.optionFlags & ~m.flagsMask) | (m.flagsValue & m.flagsMask);
                if (word != u->viewOrder.optionFlags) {
                    GameCommand c = unitCommand(world, 0x15D, *u);
                    c.a1 = word;
                    issueOrderCommand(world, c);
                }
            }
            if (m.byte3Mask != 0) {
                const uint8_t byte = uint8_t((u->viewOrder.targetClassMask & ~m.byte3Mask) | (m.byte3Value & m.byte3Mask));
                if (byte != u->viewOrder.targetClassMask) {
                    GameCommand c = unitCommand(world, 0x165, *u);
                    c.a1 = byte;
                    issueOrderCommand(world, c);
                }
            }
            // settings packs sixteen two-bit values, so entry 3 sits in bits 6 and 7. A negative
            // orderSettings entry means leave the unit's value alone, and an equal one sends no
            // command.
            for (uint32_t i = 0; i < 16; ++i) {
                const int v = m.orderSettings[i];
                if (v >= 0 && uint32_t(v) != ((u->viewOrder.settings >> (2 * i)) & 3u)) {
                    GameCommand c = unitCommand(world, 0x15E, *u);
                    c.a1 = i;
                    c.a2 = uint32_t(v);
                    issueOrderCommand(world, c);
                }
            }
        }
        // A route command carries its steps; with none to send, the settings above are all
        // there is to say.
        if (routeFlag)
            continue;
        // The order goes out after the settings commands for the same unit. a2 is 0 when there is
        // no target unit, and position then alone says where to go.
        GameCommand order = unitCommand(world, 0x164, *u);
        order.region = u->owner;
        order.position = target;
        order.a1 = uint32_t(kind);
        order.a2 = targetUnit != nullptr ? targetUnit->id : 0;
        order.more[0] = 0xFF;
        order.more[1] = 0;
        issueOrderCommand(world, order);
        // Counts only these orders, not cancels or settings. It goes through mapOrders() because m
        // is a const reference here.
        ++mapOrders().ordersGiven;
    }
}

void issuePendingOrder()
{
    World& world = theWorld();
    MapOrderState& m = mapOrders();
    // The target is kept as a handle and looked up only now, so a handle that no longer resolves
    // yields an order without a target unit. Both it and targetHexChosen must be read before
    // clearUnitSelection resets them.
    CUnitList* target = m.targetUnit != 0 ? world.unitFromHandle(m.targetUnit) : nullptr;
    issueSelectionOrders(m.pendingOrderKind, m.targetHexChosen ? cursorHexPacked(world) : 0, false, target, false);
    clearUnitSelection();
}

void choosePlacementType(int32_t type)
{
    // Placing a type and having units selected exclude each other: this ends the selection, and
    // applySelection ends a placement. The clearing must come first because it also turns off the
    // preview that is switched on below.
    clearUnitSelection();
    MapOrderState& m = mapOrders();
    gPlacementPage = shownDepartmentPage();
    m.chosenType = type;
    m.placing = true;
    m.linkSecondStep = false;
    m.path = PathPreview{};
    // While it is placed the map shows the level of the resource it yields most of (not for
    // a type that makes its products apart from the hex's resources).
    const UnitType* t = unitTypeById(theWorld(), type);
    m.preferredColumn = t != nullptr ? unitTypeMainProduct(*t) : -1;
    // The column is one above the product index, so 0 is free to mean none: product 4 gives 5,
    // while an unknown type or one with kType2Producer gives 0.
    m.placementColumn = t != nullptr && !(t->flags2 & kType2Producer) ? m.preferredColumn + 1 : 0;
    theMapView().orderPreview = true;
    screenInteraction().mapClickPending = true;
}

void endPlacementOffItsPage()
{
    // The page shown now is compared with the one remembered by choosePlacementType. Leaving that
    // page ends the placement, and nothing happens when no type is being placed.
    if (mapOrders().placing && shownDepartmentPage() != gPlacementPage)
        clearMapClickState();
}

void clearMapClickState()
{
    // Also turns off the preview that a unit selection uses, so a caller that goes on to select
    // units must switch it on again afterwards, as applySelection does.
    MapOrderState& m = mapOrders();
    m.placing = m.linkSecondStep = false;
    m.chosenType = m.placementColumn = 0;
    m.path = PathPreview{};
    theMapView().orderPreview = false;
    screenInteraction().mapClickPending = false;
    refreshMapScreens();
}

void clearPendingOrder()
{
    MapOrderState& m = mapOrders();
    m.pendingActionMode = 0;
    m.pendingActionActive = false;
    theMapView().orderPreview = false;
    screenInteraction().orderPending = false;
    refreshMapScreens();
}

void setPendingMapAction(int32_t mode)
{
    // Arms a map action for a later runPendingMapAction, remembering the cursor hex of this moment
    // as its start. Mode 0 leaves nothing pending, and only mode 1 shows the preview. The unit
    // selection is given up first.
    MapOrderState& m = mapOrders();
    clearUnitSelection();
    m.pendingActionActive = false;
    theMapView().orderPreview = false;
    m.pendingActionMode = mode;
    m.pendingStartHex = cursorHexPacked(theWorld());
    screenInteraction().orderPending = mode != 0;
    if (mode == 1) {
        m.pendingActionActive = true;
        theMapView().orderPreview = true;
    }
}

void runPendingMapAction(uint32_t hex)
{
    // Carries out the armed mode on the given hex. Modes 1 and 3 send commands, 4 adds a hotspot
    // and 5 merely ends; these share the cleanup after the switch. An unknown mode, including 0,
    // returns without touching anything.
    World& world = theWorld();
    MapOrderState& m = mapOrders();
    switch (m.pendingActionMode) {
    case 1: {
        GameCommand c{};
        initCommandHeader(world, c, 0x12C);
        // In this command position carries actionValueA, and the hex passed in travels in a0.
        c.position = uint32_t(m.actionValueA);
        c.a0 = hex;
        c.a1 = uint32_t(m.actionValueB);
        issueOrderCommand(world, c);
        break;
    }
    case 2:
        // Returning here skips the cleanup below, so mode 2 stays pending after the call.
        refreshMapScreens();
        return;
    case 3:
        // The unit may have gone since the action was armed. Then no command is sent, but the
        // action still ends.
        if (CUnitList* u = world.unitFromHandle(m.actionUnit); u != nullptr && unitLive(*u)) {
            GameCommand c = unitCommand(world, 0x156, *u);
            c.position = hex;
            c.a0 = u->id;
            issueOrderCommand(world, c);
        }
        break;
    case 4:
        addHotspot(hex, markerStyles(), world.minuteNow());
        break;
    case 5:
        break;
    default:
        return;
    }
    refreshMapScreens();
    m.pendingActionActive = false;
    m.pendingActionMode = 0;
    theMapView().orderPreview = false;
    screenInteraction().orderPending = false;
}

void showMapPopupMenuO() { openScreenPopup("POPUPMENUMAPO", 0); }
void showMapPopupMenu() { openScreenPopup("POPUPMENUMAP", 1); }

// --- groups -----------------------------------------------------------------------------

int32_t unitGroup(const CUnitList& unit) { return unit.formation; }

void resetUnitGroups()
{
    // Clears the group of units of every owner, live or not.
    World& world = theWorld();
    for (CLListItem* i = world.units.first; i != nullptr; i = i->next)
        static_cast<CUnitList*>(i)->formation = 0;
}

void resetMapOrders()
{
    // Assigning a fresh state drops the lists, settings and flags at once. The interaction flags
    // are a separate object that mirrors them and must be reset alongside. gPlacementPage may keep
    // its old value, since it is read only while placing is set.
    mapOrders() = MapOrderState{};
    resetUnitGroups();
    ScreenInteraction& si = screenInteraction();
    si.unitSelection = si.mapClickPending = si.orderPending = false;
}

void selectGroup(bool addToSelection, int32_t group)
{
    // Remembered between calls to notice the same group being asked for twice in quick succession.
    static uint32_t lastTick = 0;
    static int32_t lastGroup = -1;
    World& world = theWorld();
    MapOrderState& m = mapOrders();
    // The old selection survives only if the caller wants to add and one is active; otherwise
    // selecting starts afresh.
    if (!(addToSelection && m.unitsSelected))
        clearUnitSelection();
    CUnitList* found = nullptr;
    for (CLListItem* i = world.units.first; i != nullptr; i = i->next) {
        auto* u = static_cast<CUnitList*>(i);
        // Group 0 means ungrouped, so asking for it matches nothing.
        if (unitLive(*u) && group != 0 && unitGroup(*u) == group) {
            if (!contains(m.gathered, u->handle))
                m.gathered.push_back({u->handle, 0.0f});
            if (!contains(m.selection, u->handle))
                m.selection.push_back({u->handle, 0.0f});
            found = u;
        }
    }
    markListUnits(m.selection);
    applySelection(true);
    const uint32_t now = gGameApp.tick();
    // Asking for the same group again within 1000 ticks also moves the cursor and camera to the
    // last matching unit in list order. The unsigned subtraction stays right when the counter
    // wraps: from 0xFFFFFFFB to 5 it gives 10.
    if (group == lastGroup && now - lastTick <= 1000 && found != nullptr) {
        const uint32_t hex = unitMapHex(*found);
        setCursorHexPacked(hex);
        theMapView().centreOnHex(hex);
    }
    lastTick = now;
    lastGroup = group;
}

void selectOwnGroup(int32_t group)
{
    // Unlike selectGroup this keeps the current selection, considers only the local player's units
    // and does not move the camera. A unit already in gathered is skipped for both lists, so one
    // pruned from the selection is not put back.
    MapOrderState& m = mapOrders();
    forOwnUnits(theWorld(), [&](CUnitList& u) {
        if (unitGroup(u) == group && group != 0 && !contains(m.gathered, u.handle)) {
            m.gathered.push_back({u.handle, 0.0f});
            if (!contains(m.selection, u.handle))
                m.selection.push_back({u.handle, 0.0f});
        }
    });
    markListUnits(m.selection);
    applySelection(true);
}

void clearGroupNumber(int32_t group)
{
    World& world = theWorld();
    for (CLListItem* i = world.units.first; i != nullptr; i = i->next) {
        auto* u = static_cast<CUnitList*>(i);
        // Group 0 is a wildcard here: it wipes the group number of every unit, not just those
        // without one.
        if (group == 0 || u->formation == group)
            u->formation = 0;
    }
}

void assignSelectionToGroup(int32_t group, bool clearGroupFirst)
{
    // An out-of-range number is refused before anything changes; setGroup would otherwise store it
    // as 0 and ungroup the units.
    if (group < 0 || group > kLastGroup)
        return;
    if (!clearGroupFirst)
        clearGroupNumber(group);
    for (CUnitList* u : selectedUnits())
        setGroup(*u, group);
}

int32_t newGroupFromSelection()
{
    const std::vector<CUnitList*> units = selectedUnits();
    if (units.empty())
        return 0;
    // Indexed directly by group number, hence the extra element; entry 0 is never marked. The
    // selected units' present groups count as used too, so units that alone make up group 1 move
    // to another number.
    bool used[kLastGroup + 1] = {};
    forOwnUnits(theWorld(), [&](CUnitList& u) {
        const int32_t g = unitGroup(u);
        if (g > 0 && g <= kLastGroup)
            used[g] = true;
    });
    // Takes the lowest free number, starting at 11 if the option is set and at 1 otherwise: with
    // 1, 2 and 4 in use the new group is 3. If none is free, 0 is returned and no unit is changed.
    for (int32_t g = (gGameOptions.flags3 & optFlags3::bresvd05) ? 11 : 1; g <= kLastGroup; ++g)
        if (!used[g]) {
            for (CUnitList* u : units)
                setGroup(*u, g);
            return g;
        }
    return 0;
}

void ungroupSelection()
{
    for (CUnitList* u : selectedUnits())
        setGroup(*u, 0);
}

void releaseGroup(int32_t group)
{
    forOwnUnits(theWorld(), [&](CUnitList& u) {
        // Units with state bit 0x40000000 keep their group number.
        if (unitGroup(u) == group && !(u.stateFlags & 0x40000000u))
            setGroup(u, 0);
    });
}

// --- cursor and camera ------------------------------------------------------------------

void setCursorHexPacked(uint32_t packed) { theWorld().setCursorHex(packedHexX(packed), packedHexY(packed)); }

void centreOnUnit(CUnitList* unit, bool useDestination)
{
    if (unit == nullptr)
        return;
    // The destination is used only if asked for and set; otherwise the view goes to where the unit
    // is now. If that is 0 as well, cursor and camera stay put.
    uint32_t hex = useDestination && unit->viewOrder.destHex != 0 ? unit->viewOrder.destHex : unitMapHex(*unit);
    if (hex == 0)
        return;
    setCursorHexPacked(hex);
    theMapView().centreOnHex(hex);
}

CUnitList* pickHexUnit(int32_t kind)
{
    World& world = theWorld();
    ScreenSelection& sel = screenState().selection;
    CUnitList* found = nullptr;
    {
        plat::Lock lock(world.hexUnitLock);
        for (CUnitList* u = firstInHex(world, world.cursorHex); u != nullptr; u = u->nextInHex)
            if ((u->stateFlags & kUnitPlaced) && unitLive(*u) && u->kind == kind) {
                found = u;
                break;
            }
    }
    // Written even when nothing was found, so an earlier pick does not linger in the shared screen
    // selection.
    sel.pickedUnit = found;
    sel.pickedUnitClass = kind;
    sel.pickedUnitType = nullptr;
    // The type is filled in only if the hex belongs to the local player or the unit is not
    // pending. Otherwise pickedUnit is set while pickedUnitType stays null, so readers must handle
    // that pair.
    if (found != nullptr && world.cursorHex != nullptr &&
        (int(world.cursorHex->owner) == localRegionIndex(world) || !(found->stateFlags & kUnitPending)))
        sel.pickedUnitType = typeOf(world, *found);
    return found;
}

CUnitList* selectNextUnit(CUnitList* unit, bool forward)
{
    World& world = theWorld();
    if (unit == nullptr || world.units.first == nullptr)
        return nullptr;
    const UnitType* t = typeOf(world, *unit);
    // When the starting unit's type has second-word flag 0x40, any other type with that flag
    // matches too; otherwise only the identical type does. The owner must be the same in either
    // case.
    const bool anyOfFamily = t != nullptr && (t->flags2 & 0x40);
    auto matches = [&](const CUnitList& v) {
        if (!unitLive(v) || v.owner != unit->owner || unitMapHex(v) == 0)
            return false;
        if (v.unitType == unit->unitType)
            return true;
        const UnitType* vt = typeOf(world, v);
        return anyOfFamily && vt != nullptr && (vt->flags2 & 0x40);
    };
    // The starting unit is the fallback, so when nothing else matches it is returned and the view
    // centres on it.
    CUnitList* found = unit;
    CLListItem* i = forward ? unit->next : unit->prev;
    for (bool wrapped = false;;) {
        // The search runs off one end of the list and resumes at the other, once. Normally it
        // stops on coming back to the starting unit; the second end reached stops it even if that
        // unit is not met in the list.
        if (i == nullptr) {
            if (wrapped)
                break;
            wrapped = true;
            i = forward ? world.units.first : world.units.last;
        }
        if (i == unit)
            break;
        if (matches(*static_cast<CUnitList*>(i))) {
            found = static_cast<CUnitList*>(i);
            break;
        }
        i = forward ? i->next : i->prev;
    }
    const uint32_t hex = unitMapHex(*found);
    if (hex != 0) {
        // The cursor has to move before pickHexUnit below, which looks at the cursor hex.
        setCursorHexPacked(hex);
        theMapView().centreOnHex(hex);
        if (found->stateFlags & kUnitPlaced)
            pickHexUnit(found->kind);
    }
    return found;
}

void centreMapOnCapital(int region)
{
    World& world = theWorld();
    const Region* r = world.region(region);
    if (r == nullptr)
        return;
    // The local player's region is read from its immediate block and other regions from their
    // simulated one. A capital at (0, 0) means none is set, and the view is left alone.
    const RegionBlock& b = region == localRegionIndex(world) ? r->immediate : r->simulated;
    if (b.capitalx == 0 && b.capitaly == 0)
        return;
    world.setCursorHex(b.capitalx, b.capitaly);
    theMapView().centreOnHex(b.capitalx, b.capitaly);
}


// --- the order kinds of the map menus -----------------------------------------------------

namespace {

// Requirement bits asking for a bit of the unit type's first flag word.
struct TypeFlagRequirement {
    // The bit number in an order's requirementFlags; typeFlag is the mask that must then be set in
    // the unit type's flags.
    int bit;
    uint32_t typeFlag;
};
// For example, an order with requirement bit 3 set fits only types with flag 1 << 17. Bits that
// need more than a single flag test are handled one by one in unitMeets.
constexpr TypeFlagRequirement kTypeFlagRequirements[] = {
    {3, 1u << 17}, {4, 1u << 8},  {5, 1u << 9},   {6, 1u << 20},  {7, 1u << 10},  {9, 1u << 23},
    {10, 1u << 24}, {11, 1u << 25}, {12, 1u << 26}, {14, 1u << 27}, {21, 1u << 2},
};

float orderReadiness(const CUnitList& u)
{
    // The factor 1.5 lets a unit reach full readiness before it is perfect: wear 0.1, condition 1
    // and condition2 0.9 give 1.35, clamped to 1. Wear 0.5 with 1 and 0.8 gives 0.72. With
    // positive conditions, wear above 1.1 would make the product negative, so it ends at 0.
    return std::clamp((1.1f - u.wear) * u.condition * u.condition2 * 1.5f, 0.0f, 1.0f);
}

// The carried units of a carrier that pass a test, summed by a value.
template <typename Test, typename Value>
float carriedSum(const CUnitList& carrier, Test test, Value value)
{
    // The chain starts at the carrier's first carried unit, so the carrier itself is not counted.
    // Carrying nothing gives 0.
    float sum = 0.0f;
    for (const CUnitList* c = carrier.nextCarried; c != nullptr; c = c->nextCarried)
        if (unitLive(*c) && test(*c))
            sum += value(*c);
    return sum;
}

bool unitMeets(const World& world, const CUnitList& u, uint32_t req)
{
    // Conditions add up: each requirement bit that is set must hold, and the first failure rejects
    // the unit. A unit whose type cannot be found meets nothing.
    const UnitType* t = typeOf(world, u);
    if (t == nullptr)
        return false;
    for (const TypeFlagRequirement& r : kTypeFlagRequirements)
        if ((req & (1u << r.bit)) && !(t->flags & r.typeFlag))
            return false;
    if ((req & (1u << 13)) && t->classByte != 13)
        return false;
    // The reverse of bit 7 in the table, which demands the same type flag. Bits 13 and 16 are
    // likewise opposites, on class byte 13.
    if ((req & (1u << 15)) && (t->flags & (1u << 10)))
        return false;
    if ((req & (1u << 16)) && t->classByte == 13)
        return false;
    // Unlike the other bits this one is compared both ways: when it is clear, the unit must not
    // have kUnitNotSelectable either.
    if (((req >> 17) & 1u) != ((u.stateFlags & kUnitNotSelectable) ? 1u : 0u))
        return false;
    if ((req & (1u << 18)) && orderReadiness(u) < 0.9f)
        return false;
    if ((req & (1u << 19)) && orderReadiness(u) > 0.75f)
        return false;
    if ((req & (1u << 20)) &&
        t->rangeByClass[0] + t->rangeByClass[1] + t->rangeByClass[2] + t->rangeByClass[3] == 0.0f)
        return false;
    if (req & (1u << 26)) {
        // Readiness is clamped to 1, so the carried units that pass add exactly 1 apiece and the
        // sum is their number. The unit must hold at least one and must not be carried itself.
        const float n = carriedSum(u, [](const CUnitList& c) { return (c.stateFlags & kUnitTypeFlag800) && orderReadiness(c) >= 1.0f; },
                                   [](const CUnitList& c) { return std::round(orderReadiness(c)); });
        if (u.carrier != nullptr || n <= 0.0f)
            return false;
    }
    if (req & (1u << 27)) {
        // Here the sum is the load of the carried units without flag 800 that have any readiness
        // left. A carrier whose passengers hold no load fails just like an empty one.
        const float n = carriedSum(u, [](const CUnitList& c) { return !(c.stateFlags & kUnitTypeFlag800) && orderReadiness(c) > 0.0f; },
                                   [](const CUnitList& c) { return c.load0 + c.load1 + c.load2; });
        if (u.carrier != nullptr || n == 0.0f)
            return false;
    }
    return true;
}

// What stands on the cursor hex, for the hex checks and relation entries.
struct HexFacts {
    // Stays false when there is no cursor hex, and hexAllows then refuses every order kind.
    bool valid = false;
    // Uses the numbering of relationIndexOf, where 2 is the case of neither own, allied nor at
    // war.
    int ownerRelation = 2;
    bool facility = false;       // a live facility of kind 6 the player may count
    bool unitsOf[4] = {};        // visible units by relation index
    bool baseFacility = false;   // bit 22: a free facility whose type has second-word bit 4
    bool kind1Facility = false;  // bit 23: as 22 with first-word bit 8
    bool terrainFlag = false;    // bit 28: the hex or a neighbour has terrain flag bit 0
};

HexFacts cursorHexFacts(World& world)
{
    HexFacts f;
    const Hex* hex = world.cursorHex;
    if (hex == nullptr || cursorHexPacked(world) == 0)
        return f;
    f.valid = true;
    const int local = localRegionIndex(world);
    f.ownerRelation = relationIndexOf(world, hex->owner);
    {
        plat::Lock lock(world.hexUnitLock);
        for (CUnitList* u = firstInHex(world, hex); u != nullptr; u = u->nextInHex) {
            if (!unitLive(*u))
                continue;
            const UnitType* t = typeOf(world, *u);
            if (u->stateFlags & kUnitPlaced) {
                if (u->kind == kUnitKindStructure && (int(hex->owner) == local || !(u->stateFlags & 0x40000000u)))
                    f.facility = true;
                // This test ignores who owns the hex, unlike the one above it: the unit must lack
                // the 0x40000000 bit and not be in reserve.
                const bool free = !(u->stateFlags & 0x40000000u) && !(u->viewOrder.statusBits & kOrderStatusReserve);
                if (free && t != nullptr && (t->flags2 & 0x10))
                    f.baseFacility = true;
                if (free && t != nullptr && (t->flags2 & 0x10) && (t->flags & (1u << 8)))
                    f.kind1Facility = true;
            } else if (!(u->stateFlags & kUnitTypeFlag800) && isVisibleToLocalPlayer(world, *u)) {
                f.unitsOf[relationIndexOf(world, u->owner)] = true;
            }
        }
    }
    const int x = world.state.cursorX, y = world.state.cursorY;
    // Step 6 stands for the cursor hex itself and is tried first, then its neighbours 5 down to 0.
    // A direction without a neighbour is skipped, and the first hit ends the loop.
    for (int d = 6; d >= 0 && !f.terrainFlag; --d) {
        int nx = x, ny = y;
        if (d < 6 && !hexNeighbour(world, x, y, d, nx, ny))
            continue;
        const Hex* h = world.hexAt(nx, ny);
        // The terrain number is checked against the table size before it is used as an index.
        if (h != nullptr && h->terrainType() < world.terrainTypes.size() &&
            (world.terrainTypes[h->terrainType()].terrainFlags & 0x1))
            f.terrainFlag = true;
    }
    return f;
}

// The hex checks of an order: its requirement bits about the hex, then its relation entries.
bool hexAllows(const OrderType& ot, const HexFacts& f, const std::vector<CUnitList*>& units, const World& world)
{
    if (!f.valid)
        return false;
    const uint32_t req = ot.requirementFlags;
    if ((req & (1u << 22)) && !f.baseFacility)
        return false;
    if ((req & (1u << 23)) && !f.kind1Facility)
        return false;
    if ((req & (1u << 28)) && !f.terrainFlag)
        return false;
    // One unit whose type has a zero col29 rules the kind out. freeOrderKinds passes no units, so
    // there this requirement holds by default.
    if (req & (1u << 24))
        for (const CUnitList* u : units)
            if (const UnitType* t = typeOf(world, *u); t == nullptr || t->col29 == 0.0f)
                return false;
    // From here a single matching relation entry is enough, while the requirement bits above had
    // to hold together. Entries are tried for the hex owner, then a facility, then the visible
    // units.
    if (ot.relations[f.ownerRelation] != 0)
        return true;
    // The facility entry is chosen by the relation to the hex's owner, not to the unit's own
    // owner.
    if (f.facility && ot.relations[4 + f.ownerRelation] != 0)
        return true;
    for (int r = 0; r < 4; ++r)
        if (ot.relations[8 + r] != 0 && f.unitsOf[r])
            return true;
    return false;
}

} // namespace

std::vector<int32_t> selectionOrderKinds(int menu, bool hexCheck)
{
    // Lists the kinds that the whole selection can carry out: one unfit unit removes a kind for
    // everyone. An empty selection gives an empty list.
    World& world = theWorld();
    std::vector<int32_t> kinds;
    const std::vector<CUnitList*> units = selectedUnits();
    if (units.empty())
        return kinds;
    const HexFacts facts = hexCheck ? cursorHexFacts(world) : HexFacts{};
    for (int32_t k = 0; k < kOrderTypeCount; ++k) {
        const OrderType& ot = gOrderTypes[k];
        // Menu 0 reads the first menu flag and any other number the second. Entries with name 0
        // are not offered.
        if (ot.name == 0 || !(ot.menuFlags & (menu == 0 ? 0x1u : 0x2u)))
            continue;
        const bool allFit = std::all_of(units.begin(), units.end(), [&](const CUnitList* u) {
            // The class is tested first because it indexes classAllowed; a unit of class 4 or
            // higher fits no kind.
            return u->unitClass < 4 && ot.classAllowed[u->unitClass] != 0 && unitMeets(world, *u, ot.requirementFlags);
        });
        if (!allFit)
            continue;
        // Without a hex check there are no facts to test these kinds against, so menu 0 leaves
        // them out. Other menus keep them.
        if (!hexCheck && menu == 0 && (ot.requirementFlags & (0x80000000u | (1u << 22) | (1u << 23))))
            continue;
        if (hexCheck && !hexAllows(ot, facts, units, world))
            continue;
        kinds.push_back(k);
    }
    return kinds;
}

std::vector<int32_t> freeOrderKinds(bool hexCheck)
{
    // The counterpart for when no units are involved: it offers only kinds with requirement bit 17
    // and applies neither unitMeets nor the menu flags.
    World& world = theWorld();
    std::vector<int32_t> kinds;
    const HexFacts facts = hexCheck ? cursorHexFacts(world) : HexFacts{};
    for (int32_t k = 0; k < kOrderTypeCount; ++k) {
        const OrderType& ot = gOrderTypes[k];
        if (ot.name == 0 || !(ot.requirementFlags & (1u << 17)))
            continue;
        // Kinds that depend on the hex are dropped when it is not examined, here without regard to
        // a menu.
        if (!hexCheck && (ot.requirementFlags & (0x80000000u | (1u << 22) | (1u << 23))))
            continue;
        if (hexCheck && !hexAllows(ot, facts, {}, world))
            continue;
        kinds.push_back(k);
    }
    return kinds;
}
