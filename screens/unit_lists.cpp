/*
 * Reads the world's unit tables to build the unit screens' lists, and turns the rows picked in
 * those lists into commands. On the reading side, one filter over a region's units feeds the
 * reserve, branch and group lists, and these share a single sorter. On the acting side, row ids
 * are resolved back to live units of the local region, and the resulting vector is complete before
 * the first command goes out. Functions that act on the chosen rows finish by moving the list's
 * choice on, so one call must carry everything meant for those rows. The one state kept here is a
 * screen name and list code per list role, used to find a list again when the panel acted on does
 * not hold it.
 */
#include "screens/unit_lists.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "display/panel.h"
#include "display/widget_list.h"
#include "military/embark.h"
#include "military/unit_operations.h"
#include "military/unit_orders.h"
#include "military/unit_types.h"
#include "screens/local_command.h"
#include "screens/map_orders.h"
#include "screens/unit_build.h"
#include "world/commands.h"
#include "world/hex.h"
#include "world/localized_texts.h"
#include "world/unit_record.h"
#include "world/units_by_owner.h"
#include "world/world.h"
#include "screens/screen_helpers.h"
#include "world/unit_text.h"

std::vector<CUnitList*> regionUnits(World& world, int region, bool reserve)
{
    std::vector<CUnitList*> out;
    for (CUnitList* u : unitsOwnedBy(world, region)) {
        if (!unitLive(*u) || (u->stateFlags & kUnitPlaced) || (u->viewOrder.statusBits & kOrderStatusArriving))
            continue;
        // Comparing the reserve bit with the argument splits the remaining units cleanly: each one
        // appears for exactly one value of `reserve`.
        if (((u->viewOrder.statusBits & kOrderStatusReserve) != 0) == reserve)
            out.push_back(u);
    }
    return out;
}

std::vector<CUnitList*> reserveUnits(World& world, int region, const CUnitList* carrier)
{
    std::vector<CUnitList*> out;
    for (CUnitList* u : regionUnits(world, region, true)) {
        // The negated comparison also drops a count that is not a number, which a plain `< 1.0f`
        // would let through.
        if ((u->stateFlags & kUnitPending) || !(u->itemCount >= 1.0f) || unitTypeById(world, u->unitType) == nullptr)
            continue;
        if (carrier == nullptr || mayBoard(world, *u, *carrier))
            out.push_back(u);
    }
    return out;
}

bool mayBoard(const World& world, const CUnitList& unit, const CUnitList& carrier)
{
    const UnitType* ct = unitTypeById(world, carrier.unitType);
    const UnitType* ut = unitTypeById(world, unit.unitType);
    // Both types must resolve before the hangar test reads the carrier's, so the null checks have
    // to stay ahead of it.
    if (ct == nullptr || ut == nullptr || &unit == &carrier || unit.carrier == &carrier ||
        typeHangarSlotsPerItem(*ct) == 0)
        return false;
    if (unit.stateFlags & kUnitTypeFlag800) {
        // The mask is matched by one bit: 0x10 for a placed carrier, otherwise the bit numbered by
        // its class group, so group 2 tests 1 << 2 = 4. The `& 7` keeps the shift within range.
        const uint32_t kind = (carrier.stateFlags & kUnitPlaced) ? 0x10u : 1u << (typeClassGroup(*ct) & 7);
        return (typeBasingMask(*ut) & kind) != 0;
    }
    // An exact fit is accepted: a weight equal to the capacity still boards.
    return typeBaseRole(*ct) == 0 && boardingWeightOf(world, unit) <= weightCapacityOf(world, carrier);
}

std::vector<CUnitList*> sortedUnitRows(const World& world, std::vector<CUnitList*> units, int sortColumn)
{
    if (sortColumn == 1) {
        // Each name is formatted once here instead of in every comparison. The comparator looks at
        // the name alone, since comparing whole pairs would order equal names by pointer and lose
        // their incoming order.
        std::vector<std::pair<std::string, CUnitList*>> named;
        named.reserve(units.size());
        for (CUnitList* u : units)
            named.emplace_back(formatUnitName(world, u, true), u);
        std::stable_sort(named.begin(), named.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < named.size(); ++i)
            units[i] = named[i].second;
    } else if (sortColumn == 4) {
        // Negation turns the ascending sort into a descending one. Column 12, row 34 gives
        // -120034, which comes before row 30 of that column (-120030) and before all of column 11.
        // The column decides as long as rows stay below 10000.
        auto key = [](const CUnitList* u) {
            return -(int64_t(packedHexX(u->position)) * 10000 + int64_t(packedHexY(u->position)));
        };
        std::stable_sort(units.begin(), units.end(),
                         [&](const CUnitList* a, const CUnitList* b) { return key(a) < key(b); });
    } else {
        std::stable_sort(units.begin(), units.end(),
                         [](const CUnitList* a, const CUnitList* b) { return a->unitType > b->unitType; });
    }
    return units;
}

BranchUnitGroups branchUnitGroups(World& world, int region, int branch, int openClass, int sortColumn)
{
    BranchUnitGroups groups;
    for (CUnitList* u : regionUnits(world, region, false)) {
        const UnitType* t = unitTypeById(world, u->unitType);
        // The class bound protects the index into `counts` below. A negative branch skips the arm
        // test and so takes every arm.
        if (t == nullptr || t->classByte >= kUnitClassGroups || (branch >= 0 && typeBuildArm(world, u->unitType) != branch))
            continue;
        // Counted before the open-class test, so the totals do not depend on which class is open.
        ++groups.counts[t->classByte];
        if (t->classByte == openClass || openClass == kEveryClass)
            groups.open.push_back(u);
    }
    groups.open = sortedUnitRows(world, std::move(groups.open), sortColumn);
    return groups;
}

Coblistbox* listInPanel(Cobjects* w, int code)
{
    // Depth first: a widget is tested before its children, and its children before its next
    // sibling, so the first match in that order wins. The type test is what makes the downcast
    // valid.
    for (; w != nullptr; w = w->next) {
        if (w->type == 19 && w->obData == code)
            return static_cast<Coblistbox*>(w);
        if (Coblistbox* l = listInPanel(w->firstChild, code))
            return l;
    }
    return nullptr;
}

namespace {

struct RegisteredList {
    std::string screen;
    int code = 0;
};
// Indexed by UnitListRole, as is kRoleCodes below; a new role needs an entry in both.
RegisteredList gUnitLists[3];

// Unused places in a row are zero, and the lookup skips them.
constexpr int kRoleCodes[3][4] = {{1056}, {937}, {565, 566, 976, 1015}};

} // namespace

void registerUnitList(UnitListRole role, const char* screen, int code)
{
    gUnitLists[int(role)] = {screen != nullptr ? screen : "", code};
}

Coblistbox* registeredUnitList(UnitListRole role, Cobjects* panel)
{
    // The panel acted on comes first, with the codes tried in the order of the table: a panel
    // holding both 565 and 976 yields 565. The registered screen is used when none of them is
    // found.
    for (const int code : kRoleCodes[int(role)])
        if (code != 0)
            if (Coblistbox* list = listInPanel(panel, code))
                return list;
    const RegisteredList& r = gUnitLists[int(role)];
    if (r.screen.empty())
        return nullptr;
    CHap* screen = findScreen(r.screen.c_str());
    return screen != nullptr ? listInPanel(screen->root, r.code) : nullptr;
}

UnitListGroups unitListGroups(World& world, int region, int openGroup, int sortColumn)
{
    UnitListGroups groups;
    // Indexed directly by formation number, so the copy further down comes out in ascending order
    // without a sort. Entry 0 stays empty.
    Formation table[kLastGroup + 1];
    for (CUnitList* u : regionUnits(world, region, false)) {
        const int group = (u->stateFlags & 0x1) ? 2 : 1;
        ++groups.counts[group];
        if (group == openGroup)
            groups.open.push_back(u);
        // A numbered unit is counted twice, in group 1 or 2 above and in its formation here.
        // Numbers outside 1 to kLastGroup are turned away before they can index the table.
        const int32_t number = unitGroup(*u);
        if (number <= 0 || number > kLastGroup)
            continue;
        Formation& f = table[number];
        f.number = number;
        ++f.units;
        // The first unit sets the arm and a differing one turns it to kMixedArms, where it stays.
        // Arms 0, 0, 2 leave 0, 0, then 4.
        f.arm = f.arm < 0 ? u->unitClass : f.arm == u->unitClass ? f.arm : kMixedArms;
    }
    for (const Formation& f : table)
        if (f.units > 0)
            groups.formations.push_back(f);
    // This entry counts formations, not units. No unit is ever given group 4, so opening that
    // group leaves `open` empty.
    groups.counts[kFormationGroup] = int(groups.formations.size());
    groups.open = sortedUnitRows(world, std::move(groups.open), sortColumn);
    return groups;
}

std::string formationRowText(int number)
{
    const World& world = theWorld();
    // The range is checked before the table is indexed; a number outside it is formatted with a
    // null name.
    return formatNumberedName(number, number > 0 && number < kKindEntries ? recordText(world.kinds[number].name) : nullptr);
}

std::vector<CUnitList*> listRowUnits(World& world, const Coblistbox& list, bool marked)
{
    std::vector<CUnitList*> units;
    for (Cobjects* row = marked ? list.nextMarkedRow(nullptr) : list.nextSelectedRow(nullptr); row != nullptr;
         row = marked ? list.nextMarkedRow(row) : list.nextSelectedRow(row)) {
        if (row->groupValue < 0)
            continue;   // a header or formation row
        // The row keeps a handle, not a pointer, so a unit may have vanished since the list was
        // filled. The owner test keeps other regions' units out of every command built from these
        // rows.
        CUnitList* u = world.unitFromHandle(uint32_t(row->obUdef));
        if (u != nullptr && unitLive(*u) && u->owner == world.state.localRegion)
            units.push_back(u);
    }
    return units;
}

void assignListUnits(World& world, const Coblistbox& list, bool marked, CUnitList* carrier, bool apply, bool raise)
{
    constexpr uint32_t kCancel = 0x150, kOrderFlags = 0x151, kStateFlags = 0x152, kCarrier = 0x158,
                       kSetLevel = 0x15F, kRaiseLevel = 0x160;
    constexpr uint32_t kAssigned = 0x10000000, kMobilise = 0x4000000;
    for (CUnitList* u : listRowUnits(world, list, marked)) {
        const uint32_t id = u->id;
        // With no carrier given, a unit already assigned needs no second assignment: `apply`
        // leaves it alone, and its absence sends the cancel command.
        if ((u->viewOrder.orderFlags & kAssigned) && carrier == nullptr) {
            if (!apply)
                issueLocalCommand(kCancel, id, 0);
            continue;
        }
        const auto level = [&] {
            if (raise)
                issueLocalCommand(kRaiseLevel, id, 1);
            else
                issueLocalCommand(kSetLevel, id, 255);
        };
        // A unit aboard a different carrier ends here even with `apply` set: it gets its level and
        // flag commands but no carrier command, so this call does not move it across.
        if ((u->carrier != nullptr && u->carrier != carrier) || !apply) {
            level();
            issueLocalCommand(kOrderFlags, id, kMobilise, 0);
            continue;
        }
        if (carrier != nullptr)
            issueLocalCommand(kCarrier, id, carrier->id);
        level();
        // Sent for a plain assignment alone. With `apply`, no carrier and no `raise`, a unit
        // aboard nothing gets 0x15F, 0x152 and 0x151, in that order.
        if (!raise && carrier == nullptr)
            issueLocalCommand(kStateFlags, id, kMobilise, 1);
        issueLocalCommand(kOrderFlags, id, kAssigned, 0);
    }
}

void returnListUnits(World& world, Coblistbox& list)
{
    constexpr uint32_t kOrder = 0x164, kReturn = 46, kReturnToCarrierKind = 48;
    for (CUnitList* u : listRowUnits(world, list, false)) {
        GameCommand cmd{};
        initCommandHeader(world, cmd, kOrder);
        cmd.region = u->owner;
        cmd.a0 = u->id;
        cmd.a1 = u->carrierKind != 0 ? kReturnToCarrierKind : kReturn;
        cmd.more[0] = 0xFF;
        issueCommand(world, cmd, true);
    }
    // Moved once, after the loop, and also when no row gave a unit.
    list.selectNextRow();
}

void selectListUnits(World& world, Coblistbox& list)
{
    for (CUnitList* u : listRowUnits(world, list, false))
        selectUnit(u, false, false);
    list.selectNextRow();
}

namespace {

// A unit-list command of the local region for one unit: its id and the two arguments.
void issueUnitCommand(World& world, uint32_t type, const CUnitList& u, uint32_t a1, uint32_t a2, uint32_t hex = 0)
{
    // Value-initialised, so fields not set here or by the header call are zero.
    GameCommand cmd{};
    initCommandHeader(world, cmd, type);
    cmd.region = world.state.localRegion;
    cmd.position = hex;
    cmd.a0 = u.id;
    cmd.a1 = a1;
    cmd.a2 = a2;
    issueCommand(world, cmd, true);
}

constexpr uint32_t kStateFlagsCommand = 0x152, kMobilising = 0x4000000;

void reviewUnits(World& world, const std::vector<CUnitList*>& units, bool chosenRows)
{
    // Two sweeps put the pass 0 units first and keep list order within each pass: units rated 1,
    // 0, 0 are handled second, third, first.
    for (int pass = 0; pass < 2; ++pass)
        for (CUnitList* u : units) {
            if (reviewPass(world, *u) != pass)
                continue;
            // Taking the request back is limited to chosen rows; marked rows and hex reviews go on
            // to the reserve request whatever this bit says.
            if (chosenRows && (u->viewOrder.stateFlags & kMobilising))
                issueUnitCommand(world, kStateFlagsCommand, *u, kMobilising, 0);
            else
                checkUnitReserveRequest(world, *u);
        }
}

} // namespace

void orderListUnits(World& world, Coblistbox& list, uint32_t kind, uint32_t hex)
{
    for (CUnitList* u : listRowUnits(world, list, false)) {
        GameCommand cmd{};
        initCommandHeader(world, cmd, 0x164);
        cmd.region = u->owner;
        cmd.position = hex;
        cmd.a0 = u->id;
        cmd.a1 = kind;
        cmd.more[0] = 0xFF;
        issueCommand(world, cmd, true);
    }
    list.selectNextRow();
}

void setListOrderFlags(World& world, Coblistbox& list, std::initializer_list<OrderFlagChange> changes)
{
    // All changes for one unit go out, in the order given, before the next unit's. Separate calls
    // would not do the same, as each moves the choice on and the second would act on another row.
    for (CUnitList* u : listRowUnits(world, list, false))
        for (const OrderFlagChange& change : changes)
            issueUnitCommand(world, kStateFlagsCommand, *u, change.bits, change.on ? 1 : 0);
    list.selectNextRow();
}

void setListOrderFlag(World& world, Coblistbox& list, uint32_t bits, bool on)
{
    setListOrderFlags(world, list, {{bits, on}});
}

void queueListOrderFlags(World& world, Coblistbox& list, bool marked)
{
    for (CUnitList* u : listRowUnits(world, list, marked))
        queueOrderFlagCommands(world, *u);
    list.selectNextRow();
}

// The tests run from outright exclusions to strength and then to location. Strength compares the
// item count with 99 percent of the type's default count scaled by alertness: a default of 100 at
// alertness 0.5 needs 49.5 items for pass 0.
int reviewPass(World& world, const CUnitList& u)
{
    const UnitType* t = unitTypeById(world, u.unitType);
    if (t == nullptr || t->classByte == 0 || (t->flags & 0x80000000u))
        return 1;
    const int cls = u.unitClass;
    // The type's carrying capacity (ships) and its pair of element counts (land units).
    if ((cls != 0 && cls != 2) || (cls == 2 && t->col20 == 0) || (cls == 0 && t->col22[0] + t->col22[1] < 1) ||
        ((u.simOrder.optionFlags & (1u << 14)) && !(u.simOrder.orderFlags & (1u << 16))))
        return 1;
    // Strong enough for its readiness: ready to be called up.
    if (float(typeDefaultFullCount(*t)) * u.alertness * 0.99f <= u.itemCount)
        return 0;
    // Reached by units below that strength. They are held back when standing on a hex another
    // region owns; with no position, or no such hex, they still go in the first pass.
    const Hex* hex = u.position != 0 ? world.hexAt(packedHexX(u.position), packedHexY(u.position)) : nullptr;
    return hex != nullptr && hex->owner != u.owner ? 1 : 0;
}

void reviewListUnits(World& world, Coblistbox& list, bool marked)
{
    // `!marked` tells the review that these are chosen rows, which enables taking a mobilisation
    // back. The choice moves on in that case alone.
    reviewUnits(world, listRowUnits(world, list, marked), !marked);
    if (!marked)
        list.selectNextRow();
}

void reviewHexUnits(World& world, uint32_t hex)
{
    // Zero stands for no position, so without this test every reserve lacking one would match.
    if (hex == 0)
        return;
    std::vector<CUnitList*> units;
    for (CUnitList* u : reserveUnits(world, int(world.state.localRegion), nullptr))
        if (u->position == hex)
            units.push_back(u);
    reviewUnits(world, units, false);
}

void releaseReserveOrders(World& world, const CUnitList& carrier)
{
    constexpr uint32_t kSetLevel = 0x15F, kOrderFlags = 0x151;
    // Follows the chain of carried units from the carrier's first link to null. Units at alertness
    // 0 are passed over, so they get neither command.
    for (const CUnitList* r = carrier.nextCarried; r != nullptr; r = r->nextCarried)
        if (unitLive(*r) && (r->stateFlags & kUnitTypeFlag800) && r->alertness > 0.0f) {
            issueUnitCommand(world, kSetLevel, *r, 255, 0);
            issueUnitCommand(world, kOrderFlags, *r, kMobilising, 0);
        }
}
