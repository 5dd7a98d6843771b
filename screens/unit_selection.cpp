/*
 * Widens, narrows, prunes and summarises the unit selection kept in the shared MapOrderState.
 * Additions go through addToSelection, which keeps two lists, gathered and selection, free of
 * duplicate handles; the callers test selectable first. The lists hold handles, so the code that
 * filters them looks each unit up again and copes with one that is gone. The summary is a separate
 * shared object, rebuilt by summariseSelection from the selected units. The last function only
 * resizes a list box and the panel around it.
 */
#include "screens/unit_selection.h"

#include <algorithm>
#include <bitset>

#include "display/panel.h"
#include "display/widget_list.h"
#include "mapview/map_view.h"
#include "military/unit_types.h"
#include "screens/map_orders.h"
#include "screens/screen_hooks.h"
#include "screens/screen_services.h"
#include "world/unit_record.h"
#include "world/units_by_owner.h"
#include "world/world.h"

// The array is the one member without a default initialiser, and merge compares against the old
// value, so it must start as kSummaryNone.
SelectionSummary::SelectionSummary() { std::fill(std::begin(levels), std::end(levels), kSummaryNone); }

SelectionSummary& selectionSummary()
{
    static SelectionSummary summary;
    return summary;
}

namespace {

// Folds one unit's value into the common one. The values 3, 3, 5 give 3, 3, then -1, and once
// mixed it stays mixed. The scheme relies on real values never being -2 or -1.
void merge(int32_t& common, int32_t value)
{
    if (common == kSummaryNone)
        common = value;
    else if (common != value)
        common = kSummaryMixed;
}

uint32_t typeCapabilities(const UnitType& t)
{
    uint32_t bits = 0;
    // One positive attack among indices 0 to 9 is enough to set the bit.
    for (int i = 0; i < 10; ++i)
        if (typeAttack(t, i) > 0)
            bits |= kCanAttack;
    if (std::any_of(std::begin(t.defenceByMode), std::end(t.defenceByMode), [](uint16_t v) { return v > 0; }))
        bits |= kCanDefend;
    if (std::any_of(std::begin(t.rangeByClass), std::end(t.rangeByClass), [](float v) { return v > 0.0f; }))
        bits |= kHasRange;
    if (typeAttackSpecial(t) > 0)
        bits |= kHasSpecial;
    if (typeLoad2PerItem(t) > 0.0f)
        bits |= kCanSupply;
    if (typeDeckCapacity(t) > 0)
        bits |= kCarriesAircraft;
    return bits;
}

bool contains(const std::vector<SelectedUnit>& list, uint32_t handle)
{
    return std::any_of(list.begin(), list.end(), [&](const SelectedUnit& s) { return s.handle == handle; });
}

// A unit the selection operations may add: the local region's, live, with a type, neither
// being built nor aboard another.
bool selectable(const World& world, const CUnitList& u)
{
    return unitLive(u) && u.owner == world.state.localRegion && !(u.stateFlags & kUnitPending) &&
           !(u.viewOrder.statusBits & kOrderStatusArriving) && u.carrier == nullptr;
}

// Adds a unit to the selection lists: the gathered list always, the selection when the unit
// is not busy with order changes still in flight.
void addToSelection(CUnitList& u)
{
    MapOrderState& m = mapOrders();
    if (!contains(m.gathered, u.handle))
        m.gathered.push_back({u.handle, 0.0f});
    if (u.editsInFlight <= 0 && !contains(m.selection, u.handle))
        m.selection.push_back({u.handle, 0.0f});
}

} // namespace

void summariseSelection()
{
    World& world = theWorld();
    // The assignment resets the shared object and the reference is bound to that same object, so
    // the loop below writes straight into it. The reset matters because the AND fields must start
    // with all bits set.
    SelectionSummary& s = selectionSummary() = SelectionSummary{};
    for (const CUnitList* u : selectedUnits()) {
        const UnitType* t = unitTypeById(world, u->unitType);
        // A unit without a known type is left out of every field. If no unit counts, stateFlags
        // stays 0xFFFFFFFF, so a reader should check for kSummaryNone before trusting a set bit.
        if (t == nullptr)
            continue;
        const UnitOrder& o = u->viewOrder;
        merge(s.unitType, u->unitType);
        merge(s.orderLevel, o.level);
        merge(s.unitKind, u->kind);
        merge(s.carrierKind, u->carrierKind);
        merge(s.orderKind, int32_t(o.kind));
        merge(s.speedPercent, o.speedPercent);
        s.stateFlags &= u->stateFlags;
        s.optionByte &= o.optionFlags & 0xFF;
        // Sixteen settings are packed two bits each, lowest first: settings of 0x1B gives levels
        // 3, 2, 1, 0 for i = 0 to 3.
        for (int i = 0; i < 16; ++i)
            merge(s.levels[i], int32_t((o.settings >> (2 * i)) & 3));
        // An OR, unlike the AND of the flag words above: one capable unit is enough to set a bit
        // for the whole selection.
        s.capabilities |= typeCapabilities(*t);
    }
}

void pruneSelection(std::vector<SelectedUnit>& list, int filter)
{
    World& world = theWorld();
    std::erase_if(list, [&](const SelectedUnit& s) {
        const CUnitList* u = world.unitFromHandle(s.handle);
        // The null test must stay first, as the others read the unit. A negative filter switches
        // the class test off.
        return u == nullptr || !unitLive(*u) || (filter >= 0 && u->unitClass != filter);
    });
}

void selectUnitsBy(int criterion)
{
    if (criterion < kSelectNone || criterion > kAddGroups)
        return;
    World& world = theWorld();
    MapOrderState& m = mapOrders();
    // The three sets are filled before anything changes, so units added later do not widen the
    // match. std::bitset's set and test throw for an index out of range, so a unit's type number
    // must lie below kUnitTypeSlots.
    std::bitset<kUnitTypeSlots> types;
    std::bitset<256> classes;
    std::bitset<kLastGroup + 1> groups;
    for (const CUnitList* u : selectedUnits()) {
        types.set(size_t(u->unitType));
        if (const UnitType* t = unitTypeById(world, u->unitType))
            classes.set(t->classByte);
        // Group 0 or less means no group. The bitset has one slot more than kLastGroup so that
        // kLastGroup itself is a valid index.
        if (const int32_t g = unitGroup(*u); g > 0 && g <= kLastGroup)
            groups.set(size_t(g));
    }
    auto classOf = [&](const CUnitList& u) {
        const UnitType* t = unitTypeById(world, u.unitType);
        return t != nullptr ? int(t->classByte) : -1;
    };
    if (criterion == kSelectNone) {
        // Only the selection is emptied; the gathered list keeps its entries.
        m.selection.clear();
    } else if (criterion == kKeepTypes || criterion == kKeepClasses) {
        std::erase_if(m.selection, [&](const SelectedUnit& s) {
            const CUnitList* u = world.unitFromHandle(s.handle);
            if (u == nullptr)
                return true;
            // classOf gives -1 for a unit without a type, so the sign is tested before the cast to
            // size_t; such a unit is dropped when keeping classes.
            return criterion == kKeepTypes ? !types.test(size_t(u->unitType)) : classOf(*u) < 0 || !classes.test(size_t(classOf(*u)));
        });
    } else {
        for (CUnitList* u : unitsOwnedBy(world, int(world.state.localRegion))) {
            if (!selectable(world, *u))
                continue;
            const int cls = classOf(*u);
            const int32_t g = unitGroup(*u);
            // Relies on the order of the SelectBy values: 3 and 4 compare types, 5 and 6 classes,
            // and 7 groups. Renumbering the enum would send a criterion to the wrong set.
            const bool match = criterion <= kAddTypesInView   ? types.test(size_t(u->unitType))
                               : criterion <= kAddClassesInView ? cls >= 0 && classes.test(size_t(cls))
                                                                : g > 0 && g <= kLastGroup && groups.test(size_t(g));
            // The view test comes last, so it runs only for units that already match and only for
            // the two in-view criteria.
            if (!match || ((criterion == kAddTypesInView || criterion == kAddClassesInView) && !unitInMapView(*u)))
                continue;
            addToSelection(*u);
        }
    }
    // Reached for every valid criterion, also with an empty list after kSelectNone.
    markListUnits(mapOrders().selection);
}

// Adds units without calling markListUnits, so the caller does that once after its last kind, as
// selectTypesFromList does.
void addUnitsOfKind(World& world, int kind)
{
    for (CUnitList* u : unitsOwnedBy(world, int(world.state.localRegion)))
        if (const UnitType* t = unitTypeById(world, u->unitType); t != nullptr && selectable(world, *u) && t->classByte == kind)
            addToSelection(*u);
}

void addUnitToSelection(CUnitList& unit)
{
    if (selectable(theWorld(), unit))
        addToSelection(unit);
}

void selectTypesFromList(int mode, Coblistbox& list, KindStep step)
{
    World& world = theWorld();
    // Marks from an earlier call are still in the world's table, and the loop below would run the
    // step for them if they were not cleared first.
    for (KindEntry& k : world.kinds)
        k.flags &= ~kKindMarked;
    std::vector<Cobjects*> rows;
    // Mode 1 takes every row of the list; mode 0 the rows switched on, switching them off.
    for (Cobjects* row = list.rows != nullptr ? list.rows->firstChild : nullptr; row != nullptr; row = row->next) {
        // The range test on obUdef protects the index into world.kinds on the next line. Two rows
        // of the same kind set one mark, so the step runs once for it.
        if (row->obSysuse != 0 || (mode != 1 && !row->on()) || row->groupValue == kHeaderRow || row->obUdef < 0 || row->obUdef >= kKindEntries)
            continue;
        world.kinds[row->obUdef].flags |= kKindMarked;
        rows.push_back(row);
    }
    // Rows are switched off only after the walk, so no on() test above sees a row this function
    // has already changed.
    if (mode == 0)
        for (Cobjects* row : rows)
            list.selectRow(row, false, true);
    if (step == nullptr)
        step = &addUnitsOfKind;
    for (int kind = 0; kind < kKindEntries; ++kind)
        if (world.kinds[kind].flags & kKindMarked)
            step(world, kind);
    // The selection is not cleared at the start, so units chosen earlier remain and are applied
    // again even when no row was marked.
    if (!mapOrders().selection.empty()) {
        markListUnits(mapOrders().selection);
        applySelection(true);
    }
}

void sizePanelToList(Coblistbox& list, int rows, int width)
{
    const Cobjects* first = list.rows != nullptr ? list.rows->firstChild : nullptr;
    // The first row's height stands for all rows; an empty list or a row without height falls back
    // to 18. Ten such rows in a list whose top is 40 put its bottom at 40 + 180 = 220.
    const int32_t rowHeight = first != nullptr && first->obRect[3] > first->obRect[1] ? first->obRect[3] - first->obRect[1] : 18;
    list.obRect[2] = list.obRect[0] + width;
    list.obRect[3] = list.obRect[1] + rows * rowHeight;
    list.obState |= wstate::kRedraw;
    // A list that is its own root is skipped, since its offset would be added twice.
    if (list.owner != nullptr && list.owner->root != nullptr && list.owner->root != &list) {
        Cobjects* root = list.owner->root;
        // The root only ever grows in width but takes its height exactly, so it can become
        // shorter. With the root's top at 100 and the list's bottom at 220, the root's bottom
        // becomes 320.
        root->obRect[2] = std::max(root->obRect[2], root->obRect[0] + list.obRect[2]);
        root->obRect[3] = root->obRect[1] + list.obRect[3];
        root->obState |= wstate::kRedraw;
    }
}
