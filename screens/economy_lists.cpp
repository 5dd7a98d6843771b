// The lists of the land and production departments: facilities by class, products with their
// facility counts, products by holding or by need, the facility types that can be built. Each keeps the chosen row and the
// scroll position across a refresh.
#include "screens/economy_lists.h"
#include "screens/screen_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "core/text_format.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "military/facilities.h"
#include "military/unit_types.h"
#include "screens/list_filter.h"
#include "screens/unit_build.h"
#include "world/hex.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"

namespace {


// A live facility standing on the map: placed, not removed, typed, on a hex.
bool isPlacedFacility(const CUnitList& u)
{
    // Position 0 counts as standing on no hex. fillDefenceFacilityList relies on this too: it
    // takes a packed cursor of 0 as no chosen hex.
    return (u.stateFlags & kUnitPlaced) && !(u.stateFlags & kUnitRemoved) && u.unitType > 0 && u.position != 0;
}

// Null when the hex has no text. The list builders treat null and an empty name alike and sort
// such hexes under the placeholder "~~~".
const char* hexName(const Hex& hex) { return (hex.flags & kHexHasText) ? recordText(hex.text) : nullptr; }

} // namespace

// A header screen already set on the list wins; otherwise the panel is looked up by the name held
// in the list's obUdefxp text record.
CHap* listEntryPanel(Coblistbox& list)
{
    return list.headerScreen != nullptr ? list.headerScreen : findScreen(recordText(list.obUdefxp));
}

// Rebuilds the list with one panel row per id, in the order given. The selection has to be saved
// before the rows are cleared and restored after the new ones are laid out, since clearing
// discards the rows it refers to. The other fill functions here keep the same order.
void setPanelRows(Coblistbox& list, const std::vector<int32_t>& ids, CHap* entry)
{
    list.saveSelection();
    list.clearRows(true);
    for (int32_t id : ids)
        list.addPanelRow(rowWidth(list), id, false, false, false, entry);
    list.layoutRows();
    list.restoreSelection(false);
}

// Walks the unit list once, counting placed facilities per class and collecting entries for the
// open class, then writes four groups with the open one expanded. A negative area switches the
// area filter off. With no cursor hex, or a cursor at 0,0, it returns before touching either the
// counters or the rows.
void fillLandFacilityList(World& world, Coblistbox& list, const Region& region, int area, bool typeCondition,
                          bool textRows, CHap* header, CHap* const entries[4])
{
    if (world.cursorHex == nullptr || (world.state.cursorX == 0 && world.state.cursorY == 0))
        return;
    // The counters belong to the current view and are shared through the filter state, so they are
    // zeroed before counting; otherwise each refresh would add to the last.
    ListFilterState& filter = listFilterState();
    int32_t* counts = filter.viewCounters();
    for (int k = 0; k < 4; ++k)
        counts[k] = 0;
    // openGroup is one-based, matching the cls + 1 stored in the header rows: openGroup 3 opens
    // class 2. With no group open the result is -1, which equals no class, so headers and counts
    // appear without entries.
    const int openClass = list.openGroupSet ? int(list.openGroup) - 1 : -1;

    struct Entry {
        std::string key;
        uint32_t position;
    };
    std::vector<Entry> entries_;
    for (CLListItem* item = world.units.first; item != nullptr; item = item->next) {
        const CUnitList& u = *static_cast<const CUnitList*>(item);
        if (!isPlacedFacility(u))
            continue;
        const UnitType* type = unitTypeById(world, u.unitType);
        if (type == nullptr || (typeCondition && !(type->flags & kTypeFlag1000)))
            continue;
        const Hex* hex = world.hexAt(packedHexX(u.position), packedHexY(u.position));
        if (hex == nullptr)
            continue;
        // Scope 0 keeps the region's own facilities within the area, scope 1 takes those of any
        // owner within the area, and a higher scope ignores both owner and area.
        if (filter.facilityScope == 0 && u.owner != region.index)
            continue;
        if (filter.facilityScope <= 1 && area >= 0 && hex->secondRegion != area)
            continue;
        // Classes above 3 are folded into the last group, so a unitClass of 5 is counted in
        // counts[3] and cannot run past the four counters.
        const int cls = std::min<int>(u.unitClass, 3);
        ++counts[cls];
        if (cls == openClass) {
            const char* name = hexName(*hex);
            // "~~~" sorts after names that begin with a plain letter or digit, which puts unnamed
            // hexes behind those. The text branch below recognises the same string and shows
            // coordinates in its place.
            entries_.push_back({name != nullptr && *name != '\0' ? name : "~~~", u.position});
        }
    }
    // By the hex's name (unsigned bytes); equal names keep the unit list's order.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });

    list.saveSelection();
    list.clearRows(true);
    for (int cls = 0; cls < 4; ++cls) {
        if (header != nullptr)
            if (Cobjects* row = list.addPanelRow(rowWidth(list), cls, false, false, false, header))
                row->obSysuse = cls + 1;   // its group: a header row
        if (cls != openClass)
            continue;
        for (const Entry& e : entries_) {
            if (textRows) {
                // Room for 47 characters and the terminator, which is what the %.47s below allows.
                // An unnamed hex at 12,7 reads "X:012 Y:007".
                char text[48];
                if (e.key == "~~~")
                    std::snprintf(text, sizeof text, "X:%03d Y:%03d", packedHexX(e.position), packedHexY(e.position));
                else
                    std::snprintf(text, sizeof text, "%.47s", e.key.c_str());
                list.addTextRowCopy(text, int32_t(e.position), 0, false);
            } else if (entries[cls] != nullptr) {
                // The row's id is the packed hex position, not the unit's handle as in
                // fillDefenceFacilityList.
                list.addPanelRow(rowWidth(list), int32_t(e.position), false, false, false, entries[cls]);
            }
        }
    }
    list.layoutRows();
    list.restoreSelection(false);
}

// Returns the product numbers that pass the mask, largest value first: stock for column 1, need
// for column 2, otherwise the product number itself, so the highest number leads.
std::vector<int> productListOrder(const Region& region, int sortColumn, uint32_t mask, int chosen)
{
    // Without a valid chosen product need stays 0, so no product gains the input or user kind, and
    // inputShares is never indexed out of range.
    const bool hasChosen = chosen >= 0 && chosen < kProductCount;
    struct Entry {
        float key;
        int product;
    };
    std::vector<Entry> entries;
    for (int p = 0; p < kProductCount; ++p) {
        const ProductRecord& rec = region.products[p];
        uint32_t kinds = kProductRowAny;
        if (rec.stock != 0.0f)
            kinds |= kProductRowHeld;
        // For inputs, need is the share of p that the chosen product takes; for users, it is the
        // share of the chosen product that p takes. If the mask has both bits, the second
        // assignment decides.
        float need = 0.0f;
        if (hasChosen && (mask & kProductRowInputs))
            need = region.products[chosen].inputShares[p];
        if (hasChosen && (mask & kProductRowUsers))
            need = rec.inputShares[chosen];
        if (need > 0.0f)
            kinds |= kProductRowInputs | kProductRowUsers;
        // A mask of 0 lets every product through; otherwise one shared bit is enough.
        if (mask != 0 && (kinds & mask) == 0)
            continue;
        const float value = sortColumn == 1 ? rec.stock : sortColumn == 2 ? need : float(p);
        // Negating the value makes the ascending sort run from largest to smallest: stocks 5, 20
        // and 0 become -5, -20 and 0, giving 20, 5, 0. NaN would break the ordering the sort
        // depends on, so it is replaced by infinity and goes last.
        entries.push_back({std::isnan(value) ? INFINITY : -value, p});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    std::vector<int> order;
    for (const Entry& e : entries)
        order.push_back(e.product);
    return order;
}

// Builds up to two text lines for the chosen product, industrial use and consumer demand, leaving
// out a line whose figure is not above zero. An invalid product or a divisor that is zero,
// negative or NaN gives no rows.
std::vector<std::string> productDetailRows(const Region& region, int chosen, float timeDivisor)
{
    std::vector<std::string> rows;
    if (chosen < 0 || chosen >= kProductCount || !(timeDivisor > 0.0f))
        return rows;
    const ProductRecord& rec = region.products[chosen];
    const char* unit = LOCALIZED(produnits, chosen);
    char number[kFormatNumberSize];
    char text[256];
    // Ore and services are drawn on rather than used up, and say so.
    // The last full day's use (the day's own figure is still being summed).
    const float used = rec.industrialUseCopy / timeDivisor * 365.0f;
    if (used > 0.0f) {
        formatNumber(number, false, 0, nullptr, false, nullptr, false, false, used);
        const char* label = chosen == 3 || chosen == 10 ? LOCALIZED(localwords, 17) : LOCALIZED(localwords, 18);
        safeFormat(text, sizeof text, "%s %s %s", {label, number, unit});
        rows.emplace_back(text);
    }
    const float consumed = rec.consumerDemand / timeDivisor;
    if (consumed > 0.0f) {
        formatNumber(number, false, 0, nullptr, false, nullptr, false, false, consumed);
        safeFormat(text, sizeof text, LOCALIZED(localphrases, 31), {number, unit});
        rows.emplace_back(text);
    }
    return rows;
}

void fillProductList(Coblistbox& list, const Region& region, uint32_t mask, int sortColumn, CHap* entry)
{
    const int chosen = listFilterState().chosenProduct;
    list.saveSelection();
    list.clearRows(true);
    if (entry != nullptr)
        for (int p : productListOrder(region, sortColumn, mask, chosen))
            list.addPanelRow(rowWidth(list), p, false, false, false, entry);
    // The detail lines follow the product rows and do not depend on the entry panel. Both carry
    // the id 11, outside the 0 to 10 that fillProductionCountList gives its product rows.
    if (mask & kProductRowDetails)
        for (const std::string& row : productDetailRows(region, chosen, listFilterState().timeDivisor))
            if (Cobjects* r = list.addTextRowCopy(row.c_str(), 11, 0, false))
                r->obStyle = 42;
    list.layoutRows();
    list.restoreSelection(false);
}

// Counts, for each product, the placed facilities whose type has a nonzero output of it. A
// facility making two products is counted under both, so the counts can add up to more than the
// number of facilities.
void fillProductionCountList(World& world, Coblistbox& list, const Region& region, CHap* row)
{
    ListFilterState& filter = listFilterState();
    std::fill(std::begin(filter.productFacilities), std::end(filter.productFacilities), 0);
    for (CLListItem* item = world.units.first; item != nullptr; item = item->next) {
        const CUnitList& u = *static_cast<const CUnitList*>(item);
        if (!isPlacedFacility(u) || (filter.facilityScope <= 0 && u.owner != region.index))
            continue;
        const UnitType* type = unitTypeById(world, u.unitType);
        const float* outputs = type != nullptr ? typeProductTable(world, *type) : nullptr;
        if (outputs == nullptr)
            continue;
        for (int p = 0; p < kProductCount; ++p)
            if (outputs[p] != 0.0f)
                ++filter.productFacilities[p];
    }
    // The count widgets read them from the current view too.
    std::copy(std::begin(filter.productFacilities), std::end(filter.productFacilities), filter.viewCounters());
    if (row != nullptr)
        setPanelRows(list, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, row);
}

// Sorts a facility type into defence group 0, 1 or 2, or returns -1 when it does not belong in the
// view. k picks one defence class; -1 means all of them together.
int defenceGroupOf(const UnitType& t, int k)
{
    if (!(typeDefenceClassBits(t) & kDefenceFacilityBit) || k < -1 || k >= kDefenceClasses)
        return -1;
    const bool keyStructure = (t.flags & 0x10) != 0;
    const uint8_t zone = typeDefenceZone(t), area = typeDefenceArea(t), point = typeDefencePoint(t);
    // For k = -1 the masks of all classes are merged, so matching any one class is enough for
    // group 0.
    uint8_t masks = 0;
    if (k < 0)
        for (uint8_t m : gDefenceClassMasks)
            masks |= m;
    else
        masks = gDefenceClassMasks[k];
    // Tested before the point value, so a type with both an area and a point value lands in group
    // 0 when its mask matches, and can reach group 1 only when it does not.
    if (keyStructure && zone == 0 && area != 0 && (typeDefenceMask(t) & masks) != 0)
        return 0;
    if (keyStructure && zone == 0 && point != 0) {
        if (k < 0)
            return 1;
        // Flag 0x8 takes precedence over 0x100 in flags2. A type with flags 0x18, zone 0, area 0
        // and point 5 has subclass 2: k = 2 puts it in group 1, k = 1 leaves it out, and k = -1
        // accepts it without looking at the subclass.
        const int subclass = (t.flags & 0x8) ? 2 : (t.flags2 & 0x100) ? 1 : 0;
        if (subclass == k)
            return 1;
    }
    if (k < 0)
        return 2;
    // With a single class chosen, group 2 takes just the types with neither area nor point value;
    // the others belong to a different class's view.
    return area != 0 || point != 0 ? -1 : 2;
}

void fillDefenceFacilityList(World& world, Coblistbox& list, const Region& region, int k, CHap* header, CHap* allRow,
                             CHap* entry)
{
    ListFilterState& filter = listFilterState();
    int32_t* counts = filter.viewCounters();
    for (int g = 0; g < 3; ++g)
        counts[g] = 0;
    // One-based openGroup again, with -1 for none open; counting goes on for closed groups, whose
    // headers are still shown.
    const int openGroup = list.openGroupSet ? int(list.openGroup) - 1 : -1;
    struct Entry {
        std::string key;
        uint32_t handle;
        uint32_t position;
    };
    std::vector<Entry> entries;
    for (CLListItem* item = world.units.first; item != nullptr; item = item->next) {
        const CUnitList& u = *static_cast<const CUnitList*>(item);
        if (!isPlacedFacility(u) || (filter.facilityScope <= 0 && u.owner != region.index))
            continue;
        const UnitType* type = unitTypeById(world, u.unitType);
        const int group = type != nullptr ? defenceGroupOf(*type, k) : -1;
        if (group < 0)
            continue;
        ++counts[group];
        if (group != openGroup)
            continue;
        const Hex* hex = world.hexAt(packedHexX(u.position), packedHexY(u.position));
        const char* name = hex != nullptr ? hexName(*hex) : nullptr;
        entries.push_back({name != nullptr && *name != '\0' ? name : "~~~", u.handle, u.position});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });

    const uint32_t cursor = packHex(world.state.cursorX, world.state.cursorY);
    list.saveSelection();
    list.clearRows(true);
    bool chosen = false;
    for (int g = 0; g < 3; ++g) {
        if (header != nullptr)
            if (Cobjects* row = list.addPanelRow(rowWidth(list), g, false, false, false, header))
                row->obSysuse = g + 1;
        if (g != openGroup || entry == nullptr)
            continue;
        // The extra row sits between the header and the facilities, and group 2 has none. It
        // carries the group number as its id, where the facility rows carry unit handles.
        if (g < 2 && allRow != nullptr)
            list.addPanelRow(rowWidth(list), g, false, false, false, allRow);
        for (const Entry& e : entries) {
            Cobjects* row = list.addPanelRow(rowWidth(list), int32_t(e.handle), false, false, false, entry);
            // Only the first match is selected when several facilities stand on the cursor's hex.
            // They share the hex's name, so the stable sort leaves them in unit list order.
            if (row != nullptr && !chosen && cursor != 0 && e.position == cursor) {
                list.selectRow(row, false, false);
                chosen = true;
            }
        }
    }
    list.layoutRows();
    // The facility on the chosen hex keeps its place; else the row chosen before, by its id.
    list.restoreSelection(chosen);
    // If nothing ended up selected in group 0 or 1, the first row that is not a header is taken.
    // Header rows hold 1 to 3 in obSysuse, so the test for 0 passes over them.
    if ((openGroup == 0 || openGroup == 1) && list.selected == nullptr && list.rows != nullptr)
        for (Cobjects* row = list.rows->firstChild; row != nullptr; row = row->next)
            if (row->obSysuse == 0) {
                list.selectRow(row, false, false);
                break;
            }
}

// Lists the facility types that have a name and a positive standard size. While the game runs,
// types the region may not place are dropped as well, except id 0, which skips that check.
void fillFacilityTypeList(World& world, Coblistbox& list, const Region& region, bool gameRunning, uint32_t mask,
                          CHap* row)
{
    int32_t* counts = listFilterState().viewCounters();
    for (int g = 0; g < 4; ++g)
        counts[g] = 0;
    struct Entry {
        std::string name;
        int type;
    };
    std::vector<Entry> entries;
    for (size_t id = 0; id < world.unitTypes.size(); ++id) {
        const UnitType& t = world.unitTypes[id];
        if (t.name == 0 || !(t.flags & kTypeFacility) || !(standardSizeOf(world, t) > 0.0f))
            continue;
        if (gameRunning && id != 0 && !mayPlaceType(world, t, region.index))
            continue;
        const int group = typeClassGroup(t) < 3 ? typeClassGroup(t) : 3;
        // Bit 0x10 is set for every type, so a mask containing it admits all groups; 0x100 to
        // 0x800 stand for groups 0 to 3. A mask of 0x200 keeps group 1 alone, and the other
        // groups' counters stay at 0 because counting comes after this filter.
        const uint32_t kinds = 0x10u | (0x100u << group);
        if (mask != 0 && (kinds & mask) == 0)
            continue;
        ++counts[group];
        const char* name = recordText(t.name);
        entries.push_back({name != nullptr && *name != '\0' ? name : "--", int(id)});
    }
    // Column setting 0 sorts by name, with "--" standing in for a missing one; any other value
    // puts the highest type id first.
    if (list.sortColumns[0] == 0)
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    else
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.type > b.type; });
    list.saveSelection();
    list.clearRows(true);
    for (const Entry& e : entries) {
        if (row != nullptr)
            list.addPanelRow(rowWidth(list), e.type, false, false, false, row);
        else
            list.addTextRowCopy(e.name.c_str(), e.type, 5, false);
    }
    list.layoutRows();
    list.restoreSelection(false);
}
