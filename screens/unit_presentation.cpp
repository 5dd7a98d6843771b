/*
 * Turns a unit type's flags, counts and class byte into the small codes and figures that unit
 * screens show, and fills a list with the status rows of one unit. The type helpers keep no state
 * and depend only on their arguments. unitTypeAttribute picks an attribute id for a class and
 * column, and unitTypeAttributeValue turns such an id into a figure, so the two must agree on the
 * ids. drawUnitStatusIcons rebuilds its list from nothing on each call, taking a different branch
 * for active, reserve and arriving units.
 */
#include "screens/unit_presentation.h"

#include <cstdio>

#include "core/record_text.h"
#include "screens/duration_text.h"
#include "military/order_types.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "core/text_format.h"
#include "display/panel.h"
#include "military/unit_types.h"
#include "screens/map_orders.h"
#include "screens/screen_helpers.h"
#include "screens/screen_hooks.h"
#include "world/localized_texts.h"
#include "world/unit_record.h"
#include "world/world.h"

// The first test that matches wins, so the flag bits override whatever the counts say.
int unitTypeIconClass(const UnitType& t)
{
    if (t.flags & (1u << 4))
        return 6;
    if (t.flags2 & ((1u << 17) | (1u << 18)))
        return 5;
    if (t.flags & (1u << 2))
        return 3;
    // The type's element counts and its carrying capacity.
    const int p = t.col22[0], q = t.col22[1], r = t.col20;
    // This needs q strictly above both others. If p and q tie above r, as in p = 5, q = 5, r = 3,
    // none of the three comparisons holds and the result is 4.
    if (q > r && q > p)
        return 2;
    if (r < p && p > q)
        return 1;
    // Reached with r above p only when q does not exceed r, so a tie of q and r above p, such as q
    // = 3, r = 3, p = 1, gives 0.
    if (r >= p && r - p != 0)
        return 0;
    return 4;
}

// The tests run in order of precedence: a hit size of 4 or more gives 0 even for a type that also
// has the flag or the weight of a later class.
int unitTypeSizeClass(const UnitType& t)
{
    if (typeHitSize(t) >= 4)
        return 0;
    if (t.flags2 & (1u << 20))
        return 1;
    if (typeWeightPerItem(t) >= 200.0f)
        return 2;
    return 3;
}

int unitTypeKind(const UnitType& t)
{
    constexpr int kFacilityKind = 0, kLinkKind = 9;
    // A link that carries the facility flag must skip this return to keep its own row 9. A
    // facility of category 10 gets row 0 here, while category 10 without the flag ends as -1
    // below.
    if ((t.flags & kTypeFacility) && t.unitCategory != kLinkKind)
        return kFacilityKind;
    return t.unitCategory < kUnitTypeKinds ? t.unitCategory : -1;
}

int unitTypeAttribute(int classByte, int column)
{
    // One row per class byte, one entry per column. Each nonzero entry is an id that
    // unitTypeAttributeValue handles: class 0, column 3 gives 20, which reads defenceByMode[3]. A
    // new id here needs a case there.
    static constexpr int kColumns[22][4] = {
        {8, 9, 16, 20}, {5, 9, 3, 2},   {8, 9, 17, 19}, {9, 17, 3, 2},   {8, 9, 14, 34}, {5, 11, 12, 13},
        {5, 29, 3, 2},  {8, 9, 15, 29}, {10, 8, 9, 14}, {5, 11, 12, 34}, {8, 9, 12, 34}, {8, 9, 12, 34},
        {8, 9, 3, 34},  {5, 29, 3, 2},  {5, 29, 3, 2},  {5, 14, 15, 34}, {5, 29, 3, 2},  {5, 14, 15, 34},
        {5, 14, 15, 34}, {5, 29, 3, 2}, {5, 29, 3, 2},  {0, 0, 0, 0},
    };
    if (classByte < 0 || classByte >= 22 || column < 0 || column > 3)
        return 0;
    return kColumns[classByte][column];
}

bool unitTypeAttributeValue(const UnitType& t, int id, float& value, int& count)
{
    // Set before the switch so that every path except the attacks reports -1. When the function
    // returns false, value is left as the caller had it.
    count = -1;
    switch (id) {
    case 2: value = float(typeSpeed(t)); return true;
    case 3: value = typeRange(t); return true;
    case 5: value = float(typeSensor(t, 0)); return true;
    case 28: value = float(t.col20); return true;
    case 29: value = typeValueMillions(t) / 1.0e6f; return true;   // in millions, as its name says
    case 34: {
        int v = t.col20;
        // The division is on integers, so the remainder is lost: a col20 of 10 shows as 2, not
        // 2.5.
        if ((t.flags & (1u << 12)) && (t.unitCategory == 3 || t.classByte == 8 || t.unitCategory != 0))
            v /= 4;
        value = float(v);
        return true;
    }
    default: break;
    }
    if (id >= 8 && id <= 16) {
        // The attack against target subclass id - 8, beside the reach against the class group
        // those targets belong to (a missile: its own range).
        const int subclass = id - 8;
        value = (t.flags & kTypeMissile) ? typeRange(t) : t.rangeByClass[classGroupOfSubclass(subclass)];
        count = typeAttack(t, subclass);
        return true;
    }
    if (id >= 17 && id <= 20) {
        // The defence against attack mode id - 17 (direct fire, fire from the air, area fire,
        // direct fire on a land unit its hex shelters).
        value = float(t.defenceByMode[id - 17]);
        return true;
    }
    return false;
}

const char* unitDetailPageName(int page, bool missile)
{
    // Pages come in pairs, the ordinary name first and the missile name second. Page 1 of a
    // missile is index 2 * 1 + 1 = 3, "POP_MIS2".
    static constexpr const char* kPages[] = {"POP_UNIT5", "POP_MIS5", "POP_UNIT2", "POP_MIS2", "POP_UNIT3", "POP_MIS3"};
    return page >= 0 && page <= 2 ? kPages[2 * page + (missile ? 1 : 0)] : nullptr;
}

CUnitList* panelUnit(const HookCall& c)
{
    // The hook's own unit is returned without a liveness test; only a unit found through the
    // panel's handle is checked.
    if (c.unit != nullptr)
        return c.unit;
    CUnitList* u = theWorld().unitFromHandle(uint32_t(c.panel.showValue));
    return u != nullptr && unitLive(*u) ? u : nullptr;
}

namespace {

// A status row: the row screen's picture shows the id's icon; its tooltip names it.
void statusRow(Coblistbox& list, int32_t id)
{
    // Names start at entry 24 for row id 1, so id 12 reads entry 35. Entries 36 and 37 are used by
    // the reserve rows, which leaves no room for an id 13 here.
    const char* name = LOCALIZED(unitorders, 23 + id);
    Cobjects* row = list.headerScreen != nullptr ? list.addPanelRow(rowWidth(list), id, false, false, true, list.headerScreen)
                                                 : list.addTextRowCopy(name, id, 0, false);
    if (row == nullptr)
        return;
    setTooltip(row, 0, name);
    // The static_cast is unchecked, so the type test has to come first: only widget types 3 and 17
    // are treated as Cobstring.
    if (Cobjects* text = findByName(row, "NAME", -1); text != nullptr && (text->type == 3 || text->type == 17))
        static_cast<Cobstring*>(text)->setText(name != nullptr ? name : "", false);
}

void statusText(Coblistbox& list, const std::string& text, int32_t id)
{
    if (Cobjects* row = list.addTextRowCopy(text.c_str(), id, 0, false))
        row->obFlags |= 0x200001u;
}

// A row format filled with a hex's name (its column and row when it has none).
std::string hexRowText(World& world, int entry, uint32_t packed)
{
    const Hex* hex = world.hexAt(packedHexX(packed), packedHexY(packed));
    const std::string name = hexNameText(hex, packed);
    char text[96];
    safeFormat(text, sizeof text, LOCALIZED(unitorders, entry), {FormatArg(name.c_str())});
    return text;
}

} // namespace

void drawUnitStatusIcons(Coblistbox& list, const CUnitList* unit)
{
    World& world = theWorld();
    // The selection has to be saved before the rows are cleared, and both exits of this function
    // restore it and lay the list out again, including the one without a unit.
    list.saveSelection();
    list.clearRows(true);
    if (unit == nullptr) {
        list.restoreSelection(false);
        list.layoutRows();
        return;
    }
    const UnitOrder& o = unit->viewOrder;
    const UnitOrder& sim = unit->simOrder;
    const uint32_t s = unit->stateFlags;
    if (s & kUnitRemoved) {
        // Without the reserve bit the unit is on active duty. With it, the arriving bit tells the
        // two remaining cases apart, so arriving alone has no effect here.
        statusRow(list, 1);
    } else if (!(o.statusBits & kOrderStatusReserve)) {
        statusRow(list, 1);
        if (s & ((1u << 18) | (1u << 22)))
            statusRow(list, 2);
        if (unit->load2 > 0.05f)
            statusRow(list, 12);
        if (sim.stateFlags & 0x6)
            statusRow(list, 5);
        if (sim.stateFlags & 0x8)
            statusRow(list, 6);
        if (sim.stateFlags & 0x1)
            statusRow(list, 7);
        // Pairs of state bit and row id: bit 16 adds row 8, bit 17 row 9 and bit 21 row 10. They
        // are independent, so a unit can show all three.
        for (const auto& [bit, id] : {std::pair{16, 8}, std::pair{17, 9}, std::pair{21, 10}})
            if (s & (1u << bit))
                statusRow(list, id);
        const UnitType* t = unitTypeById(world, unit->unitType);
        // A unit of class byte 13 also needs state bit 20 to count here; a unit whose type is not
        // found is not held to that.
        const bool grounded = unit->unitClass == 1 && !(sim.orderFlags & (1u << 15)) && !(s & (1u << 8)) &&
                              (t == nullptr || t->classByte != 13 || (s & (1u << 20)));
        if (grounded || ((s & (1u << 20)) && unit->carrierKind == 0))
            statusRow(list, 3);
        if (s & (1u << 19))
            statusRow(list, 11);
        // A packed hex of 0 stands for no hex, so the row is left out.
        if (o.destHex != 0)
            statusText(list, hexRowText(world, 21, o.destHex), 21);
        if (o.targetHex != 0)
            statusText(list, hexRowText(world, 22, o.targetHex), 22);
    } else if (!(o.statusBits & kOrderStatusArriving)) {
        // Any one of these three conditions replaces the level and the count with the plain row 1.
        if ((o.stateFlags & (1u << 26)) || (o.orderFlags & (1u << 25)) || !(o.typeBits & (1u << 24))) {
            statusRow(list, 1);
        } else {
            char text[96];
            const char* level = recordText(gOrderTypes[o.level].name);
            safeFormat(text, sizeof text, LOCALIZED(unitorders, 36), {FormatArg(level != nullptr ? level : "")});
            statusText(list, text, 36);
            // The count is a float and the cast drops its fraction, so 2.7 is shown as 2.
            if (unit->pendingCount > 0.0f) {
                safeFormat(text, sizeof text, LOCALIZED(unitorders, 37), {FormatArg(int(unit->pendingCount))});
                statusText(list, text, 37);
            }
        }
    } else {
        statusRow(list, 1);
        if (o.stateFlags & (1u << 30))
            statusRow(list, 2);
        char text[96];
        // The timer is divided by 1440 before formatting, so a timer of 2160 reaches
        // formatDuration as 1.5.
        safeFormat(text, sizeof text, LOCALIZED(unitorders, 3),
                   {FormatArg(formatDuration(float(unit->actionTimers[0]) / 1440.0f).c_str())});
        statusText(list, text, 3);
    }
    list.restoreSelection(false);
    list.layoutRows();
}
