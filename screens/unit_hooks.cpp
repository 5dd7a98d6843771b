// The rows of the units department and the unit details: the region's units and its
// reserves, a unit's name, type, strength and hex, and renaming it. Orders to units go out
// through the map orders' selection; a name is written under the unit lock.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget_text.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "military/unit_types.h"
#include "screens/economy_common.h"
#include "screens/game_screen.h"
#include "screens/list_filter.h"
#include "screens/map_orders.h"
#include "screens/order_settings.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/unit_build.h"
#include "screens/unit_lists.h"
#include "screens/unit_presentation.h"
#include "world/hex.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/units_by_owner.h"
#include "world/world.h"
#include "world/unit_text.h"

namespace {

// The name typed into the details' name field.
std::string& typedUnitName()
{
    static std::string name;
    return name;
}

// The unit a widget is about: the slot's picked unit, else the panel's (its value a handle).
CUnitList* subjectUnit(const HookCall& c)
{
    if (c.unit != nullptr)
        return c.unit;
    CUnitList* u = theWorld().unitFromHandle(uint32_t(c.panel.showValue));
    return u != nullptr && unitLive(*u) ? u : nullptr;
}

CUnitList* rowUnit(const HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr || c.list->selected->groupValue < 0)
        return nullptr;
    CUnitList* u = theWorld().unitFromHandle(uint32_t(c.list->selected->obUdef));
    return u != nullptr && unitLive(*u) ? u : nullptr;
}

// Content.

constexpr int32_t kFormationRow = kFormationRowValue;

// The region's active units in their groups: a header row (`forcecontents` entry of the
// group) for each group with units, the open group's units, or for the formations group one
// "[ n] name" row per formation. Group 1 opens until the player opens another.
void unitList(HookCall& c)
{
    if (c.list == nullptr)
        return;
    World& world = theWorld();
    plat::Lock lock(world.worldLock);
    Coblistbox& list = *c.list;
    const int region = int(world.state.localRegion);
    int open = list.openGroupSet ? int(list.openGroup) : 1;
    UnitListGroups groups = unitListGroups(world, region, open, list.sortColumns[0]);
    int32_t* counts = listFilterState().viewCounters();
    for (int g = 0; g < kUnitListGroups; ++g)
        counts[g] = groups.counts[g];
    list.saveSelection();
    list.clearRows(true);
    for (int g = 1; g < kUnitListGroups; ++g) {
        if (groups.counts[g] == 0)
            continue;
        const char* title = LOCALIZED(forcecontents, g);
        list.addTextRowCopy(title != nullptr ? title : "", g, kHeaderRow, false);
        if (g != open)
            continue;
        if (g == kFormationGroup) {
            std::vector<Formation> rows = groups.formations;
            if (list.sortColumns[0] == 1)
                std::stable_sort(rows.begin(), rows.end(), [](const Formation& a, const Formation& b) {
                    return formationRowText(a.number) < formationRowText(b.number);
                });
            for (const Formation& f : rows)
                list.addTextRowCopy(formationRowText(f.number).c_str(), f.number, kFormationRow, false);
        } else {
            for (const CUnitList* u : groups.open)
                list.addTextRowCopy(formatUnitName(world, u, true).c_str(), int32_t(u->handle), 0, false);
            // A list asking for it (filter bit 0x10 of its value) adds to its first group the
            // units aboard the picked unit that it does not list already.
            const CUnitList* picked = screenState().selection.pickedUnit;
            if (g == 1 && (list.obUdef & 0x10) && picked != nullptr && unitLive(*picked) && picked->owner == region)
                for (const CUnitList* r = picked->nextCarried; r != nullptr && picked->carrier == nullptr; r = r->nextCarried)
                    if (unitLive(*r) && std::find(groups.open.begin(), groups.open.end(), r) == groups.open.end())
                        list.addTextRowCopy(formatUnitName(world, r, true).c_str(), int32_t(r->handle), 0, false);
        }
    }
    list.layoutRows();
    list.restoreSelection(false);
    // With the units on duty open, the map's selection is chosen in the list as well.
    if (open == 1 && list.rows != nullptr) {
        const std::vector<CUnitList*> selected = selectedUnits();
        for (Cobjects* row = list.rows->firstChild; row != nullptr; row = row->next)
            if (row->groupValue == 0 && !row->on() &&
                std::any_of(selected.begin(), selected.end(),
                            [&](const CUnitList* u) { return int32_t(u->handle) == row->obUdef; }))
                list.selectRow(row, false, true);
    }
}

// 937: the region's reserves; in a unit's details (the widget's unit) only those that may go
// aboard that unit.
void reserveList(HookCall& c)
{
    if (c.list == nullptr)
        return;
    World& world = theWorld();
    Coblistbox& list = *c.list;
    list.saveSelection();
    list.clearRows(true);
    for (const CUnitList* u :
         sortedUnitRows(world, reserveUnits(world, int(world.state.localRegion), c.unit), list.sortColumns[0]))
        list.addTextRowCopy(formatUnitName(world, u, true).c_str(), int32_t(u->handle), 0, false);
    list.layoutRows();
    list.restoreSelection(false);
}

// The active units of the branch chosen on the page, by class: a header row (UNI1_LB0, its
// value the class) for each class that has units, the open class's units under it. The first
// class with units is open until the player opens another (or the branch has none of it).
void branchUnitList(HookCall& c)
{
    if (c.list == nullptr)
        return;
    World& world = theWorld();
    plat::Lock lock(world.worldLock);
    Coblistbox& list = *c.list;
    CHap* const header = findScreen("UNI1_LB0");
    CHap* const entry = findScreen("UNI1_LB1");
    const int region = int(world.state.localRegion);
    const int branch = std::clamp(listFilterState().buildBranch, 0, 2);
    int open = header == nullptr ? kEveryClass : list.openGroupSet ? int(list.openGroup) - 1 : -1;
    if (open >= kUnitClassGroups)
        open = -1;
    BranchUnitGroups groups = branchUnitGroups(world, region, branch, open, list.sortColumns[0]);
    if (header != nullptr && (!list.openGroupSet || (open >= 0 && groups.counts[open] == 0))) {
        const int* first = std::find_if(std::begin(groups.counts), std::end(groups.counts), [](int n) { return n > 0; });
        if (first != std::end(groups.counts)) {
            open = int(first - std::begin(groups.counts));
            list.setViewIndex(open + 1);
            groups = branchUnitGroups(world, region, branch, open, list.sortColumns[0]);
        }
    }
    int32_t* counts = listFilterState().viewCounters();
    for (int cls = 0; cls < kUnitClassGroups; ++cls)
        counts[cls] = groups.counts[cls];
    list.saveSelection();
    list.clearRows(true);
    for (int cls = 0; cls < kUnitClassGroups; ++cls) {
        if (groups.counts[cls] == 0)
            continue;
        if (header != nullptr)
            if (Cobjects* row = list.addPanelRow(rowWidth(list), cls, false, false, false, header))
                row->groupValue = kHeaderRow;
        if (cls == open || open == kEveryClass)
            for (const CUnitList* u : groups.open)
                if (const UnitType* t = unitTypeById(world, u->unitType); t != nullptr && t->classByte == cls) {
                    // A unit's row: its name and its class in short (UNI1_LB1), else its name.
                    if (entry != nullptr)
                        list.addPanelRow(rowWidth(list), int32_t(u->handle), false, false, false, entry);
                    else
                        list.addTextRowCopy(formatUnitName(world, u, true).c_str(), int32_t(u->handle), 0, false);
                }
    }
    list.layoutRows();
    list.restoreSelection(false);
}

void unitRowChosen(HookCall& c);

// 565, 566: the chosen arm's units on their way (in reserve and still being built or brought
// up to strength: order status bits 0 and 1 both set) in two groups, group 1 those coming on
// and group 0 those held back (state bit 31); a header row (`deployunits` entry of the group)
// for each group with units and the open group's units under it (group 1 until the player
// opens another). A row says its unit is being built.
void armUnitList(HookCall& c)
{
    if (c.list == nullptr || c.region == nullptr)
        return;
    World& world = theWorld();
    plat::Lock lock(world.worldLock);
    Coblistbox& list = *c.list;
    const int arm = std::clamp(listFilterState().buildBranch, 0, 3);
    std::vector<CUnitList*> groups[2];
    for (CUnitList* u : unitsOwnedBy(world, c.region->index)) {
        const UnitType* t = unitTypeById(world, u->unitType);
        if (!unitLive(*u) || t == nullptr || (u->stateFlags & kUnitPlaced) || u->unitClass != arm ||
            (u->viewOrder.statusBits & 0x3) != 0x3)
            continue;
        groups[(u->viewOrder.stateFlags & 0x80000000u) ? 0 : 1].push_back(u);
    }
    const int open = list.openGroupSet ? int(list.openGroup) - 1 : 1;
    list.saveSelection();
    list.clearRows(true);
    for (int g : {1, 0}) {
        if (groups[g].empty())
            continue;
        const char* title = LOCALIZED(deployunits, g);
        list.addTextRowCopy(title != nullptr ? title : "", g, kHeaderRow, false);
        if (g != open)
            continue;
        const char* building = LOCALIZED(localwords, 24);
        for (const CUnitList* u : sortedUnitRows(world, groups[g], list.sortColumns[0])) {
            std::string text = formatUnitName(world, u, true);
            if (building != nullptr && *building != '\0')
                text += std::string(" (") + building + ")";
            list.addTextRowCopy(text.c_str(), int32_t(u->handle), 0, false);
        }
    }
    list.layoutRows();
    list.restoreSelection(false);
}

// A header row of the arm list opens its group (or closes it); a unit row is chosen as in
// the other lists.
void armRowChosen(HookCall& c)
{
    Coblistbox* list = c.list;
    if (list == nullptr || list->selected == nullptr)
        return;
    if (list->selected->groupValue == kHeaderRow) {
        constexpr int kNoGroupOpen = 255;
        const int group = list->selected->obUdef + 1;
        const int open = list->openGroupSet ? int(list->openGroup) : 2;
        list->setViewIndex(open == group ? kNoGroupOpen : group);
        return;
    }
    unitRowChosen(c);
}

// Class n's name in form 0 (full), 1 (short) or 2 (abbreviated).
std::string className(int form, int n)
{
    const char* name = form == 0   ? LOCALIZED(milclass, n)
                       : form == 1 ? LOCALIZED(milclassshort, n)
                                   : LOCALIZED(milclassabbr, n);
    return name != nullptr ? name : "";
}

// A class's name (the subject number N): full, short or abbreviated.
void classNameText(HookCall& c) { c.setText(className(c.widget.obData - 555, c.N)); }

void unitName(HookCall& c)
{
    const CUnitList* u = subjectUnit(c);
    c.setText(u != nullptr ? formatUnitName(theWorld(), u, true) : std::string());
}

// The unit type's name: of the panel's unit (selector 99), else of type N.
void unitTypeName(HookCall& c)
{
    World& world = theWorld();
    const bool panelValue = int8_t(c.widget.obUdefxc[1]) == 99;
    const CUnitList* u = panelValue ? subjectUnit(c) : c.unit;
    const UnitType* t = u != nullptr ? unitTypeById(world, u->unitType) : c.unitType;
    // Details opened for a design (the panel holds no unit) name the picked type.
    if (u == nullptr && t == nullptr)
        t = panelValue ? (c.panel.showValue == 0 ? screenState().selection.pickedUnitType : nullptr)
                       : unitTypeById(world, c.N);
    const char* name = t != nullptr ? recordText(t->name) : nullptr;
    c.setText(name != nullptr ? name : "");
}

// The hex the unit stands on (its carrier's when carried): its name, else column and row.
void unitHexName(HookCall& c)
{
    World& world = theWorld();
    const CUnitList* u = subjectUnit(c);
    const uint32_t packed = u != nullptr ? unitMapHex(*u) : 0;
    if (packed == 0) {
        c.setText("");
        return;
    }
    const Hex* hex = world.hexAt(packedHexX(packed), packedHexY(packed));
    const char* name = hex != nullptr && (hex->flags & kHexHasText) ? recordText(hex->text) : nullptr;
    char text[48];
    if (name != nullptr && *name != '\0')
        std::snprintf(text, sizeof text, "%.47s", name);
    else
        std::snprintf(text, sizeof text, "X:%03d Y:%03d", packedHexX(packed), packedHexY(packed));
    c.setText(text);
}

void unitShown(HookCall& c) { c.shown = subjectUnit(c) != nullptr; }

// The class of the unit's type (the panel's unit with selector 99, else the chosen type):
// full, short or abbreviated.
void unitClassName(HookCall& c)
{
    World& world = theWorld();
    const bool panelValue = int8_t(c.widget.obUdefxc[1]) == 99;
    const CUnitList* u = panelValue ? subjectUnit(c) : c.unit;
    const UnitType* t = u != nullptr ? unitTypeById(world, u->unitType) : c.unitType;
    if (u == nullptr && t == nullptr && panelValue && c.panel.showValue == 0)
        t = screenState().selection.pickedUnitType;
    if (t == nullptr) {
        c.setText("");
        return;
    }
    c.setText(className(c.widget.obData - 429, t->classByte));
}

// How complete the unit is: its elements against a full complement (0 to 1).
void unitComplement(HookCall& c)
{
    const CUnitList* u = subjectUnit(c);
    c.shown = u != nullptr;
    const float ratio = u != nullptr && u->fullCount > 0.0f ? u->itemCount / u->fullCount : 0.0f;
    showFigure(c, std::clamp(ratio, 0.0f, 1.0f), 1.0f);
}

void unitReadiness(HookCall& c)
{
    const CUnitList* u = subjectUnit(c);
    c.shown = u != nullptr;
    showFigure(c, u != nullptr ? std::clamp(u->alertness, 0.0f, 1.0f) : 0.0f, 1.0f);
}

// The unit's group number, "[ 3]"; hidden when it has none.
void unitGroupText(HookCall& c)
{
    const CUnitList* u = subjectUnit(c);
    const int32_t g = u != nullptr ? unitGroup(*u) : 0;
    c.shown = g > 0;
    char text[8];
    std::snprintf(text, sizeof text, "[%2d]", int(g));
    c.setText(g > 0 ? text : "");
}

// State: the name field starts with the unit's name, takes the keyboard and holds the name
// selected, so that typing replaces it while Backspace and the caret keys edit it.
void nameFieldOpened(HookCall& c)
{
    const CUnitList* u = subjectUnit(c);
    typedUnitName() = u != nullptr ? formatUnitName(theWorld(), u, true) : std::string();
    // The list's group tag is not part of the name: a Rename without typing keeps the name.
    if (const int32_t g = u != nullptr ? unitGroup(*u) : 0; g > 0) {
        std::string tag = std::to_string(g);
        tag.insert(tag.begin(), '[');
        tag += "] ";
        if (typedUnitName().starts_with(tag))
            typedUnitName().erase(0, tag.size());
    }
    c.setText(typedUnitName());
    if (c.widget.type == 17) {
        auto& edit = static_cast<Cobedit&>(c.widget);
        edit.caret = int32_t(typedUnitName().size());
        edit.selectStart = 0;
        focusWidget(&edit, 0, 0, 0);
    }
}

// Content: the name as typed so far (the refresh writes it back rather than clearing it);
// hidden while the panel has no unit (a design's details, or a unit that is gone).
void nameField(HookCall& c)
{
    c.shown = subjectUnit(c) != nullptr;
    c.setText(typedUnitName());
}

// Value changed: the name as typed.
void nameTyped(HookCall& c)
{
    const char* text = c.text != nullptr ? textOf(c.text) : nullptr;
    typedUnitName() = text != nullptr ? text : "";
}

// Activate.

// A row centres the map on its unit and makes it the picked unit.
void unitRowChosen(HookCall& c)
{
    if (CUnitList* u = rowUnit(c)) {
        screenState().selection.pickedUnit = u;
        centreOnUnit(u, false);
    }
}

// The units aboard the panel's unit (none when it is carried itself), by type name for sort
// column 0, else by class, largest first, each in its group's row (USTAT1B_LB1 in reserve,
// USTAT1B_LB2 on duty: name and strength); a row saying so when nothing is aboard.
void carriedUnitList(HookCall& c)
{
    if (c.list == nullptr)
        return;
    World& world = theWorld();
    plat::Lock lock(world.worldLock);
    Coblistbox& list = *c.list;
    const CUnitList* u = subjectUnit(c);
    struct Row {
        std::string name;
        int cls;
        const CUnitList* unit;
    };
    std::vector<Row> rows;
    if (u != nullptr && u->carrier == nullptr)
        for (const CUnitList* r = u->nextCarried; r != nullptr; r = r->nextCarried) {
            const UnitType* t = unitTypeById(world, r->unitType);
            if (!unitLive(*r) || !(r->strength > 0.0f) || t == nullptr)
                continue;
            const char* typeName = recordText(t->name);
            rows.push_back({typeName != nullptr && *typeName != '\0' ? typeName : "--", t->classByte, r});
        }
    if (list.sortColumns[0] == 0)
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
    else
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.cls > b.cls; });
    list.saveSelection();
    list.clearRows(true);
    // A rider's row: the template of its group (in reserve or not), else its name.
    CHap* const templates[2] = {findScreen("USTAT1B_LB2"), findScreen("USTAT1B_LB1")};
    for (const Row& r : rows) {
        const bool reserve = (r.unit->viewOrder.statusBits & kOrderStatusReserve) != 0;
        if (CHap* tpl = templates[reserve ? 1 : 0])
            list.addPanelRow(rowWidth(list), int32_t(r.unit->handle), false, false, false, tpl);
        else
            list.addTextRowCopy(formatUnitName(world, r.unit, true).c_str(), int32_t(r.unit->handle), 0, false);
    }
    if (rows.empty())
        if (Cobjects* row = list.addTextRowCopy(LOCALIZED(emptyplatform, 1), -1, 0, false))
            row->obFlags &= ~(0x1u | 0x200000u);
    list.layoutRows();
    list.restoreSelection(false);
}

// A page of the unit's details inside the widget: `obUdef` 0 the summary, 1 what it carries,
// 2 its record (the missile pages for a missile type). Details opened for a design (the
// panel holds no unit) show the picked type's summary and record.
void unitDetailPage(HookCall& c)
{
    const CUnitList* u = subjectUnit(c);
    const UnitType* t = u != nullptr ? unitTypeById(theWorld(), u->unitType) : nullptr;
    if (u == nullptr && c.panel.showValue == 0 && c.widget.obUdef != 1)
        t = screenState().selection.pickedUnitType;
    const char* page = t != nullptr ? unitDetailPageName(c.widget.obUdef, (t->flags & kTypeMissile) != 0) : nullptr;
    c.shown = page != nullptr;
    if (c.shown)
        showScreen(page, u != nullptr ? int32_t(u->handle) : 0, &c.widget);
}

// A header row of the branch list opens its class (or closes it when open); a unit row is
// chosen as in the other lists.
void branchRowChosen(HookCall& c)
{
    Coblistbox* list = c.list;
    if (list == nullptr || list->selected == nullptr)
        return;
    if (list->selected->groupValue == kHeaderRow) {
        const int group = list->selected->obUdef + 1;
        list->setViewIndex(list->openGroup == group ? 0 : group);
        list->selectRowById(0, false, false, false);
        c.S = 0;
        return;
    }
    unitRowChosen(c);
    // The list's slot holds the chosen unit, which the page's buttons for chosen rows read.
    const CUnitList* u = rowUnit(c);
    c.S = u != nullptr ? list->selected->obUdef : 0;
}

// In the unit list a header opens its group (or closes it), a formation row selects the
// formation's units, a unit row is chosen as in the other lists.
void unitListRowChosen(HookCall& c)
{
    Coblistbox* list = c.list;
    if (list == nullptr || list->selected == nullptr)
        return;
    const Cobjects& row = *list->selected;
    // The slot's subject is the chosen formation (what Release dissolves), else none.
    c.S = row.groupValue == kFormationRow ? row.obUdef : 0;
    if (row.groupValue == kHeaderRow) {
        // A closed list keeps a group number no row has, so that group 1 does not open again.
        constexpr int kNoGroupOpen = 255;
        const int group = row.obUdef;
        const int open = list->openGroupSet ? int(list->openGroup) : 1;
        list->setViewIndex(open == group ? kNoGroupOpen : group);
        return;
    }
    if (row.groupValue == kFormationRow) {
        selectGroup(false, row.obUdef);
        return;
    }
    unitRowChosen(c);
}

// 818 (value changed): a unit's row makes its unit the picked one; with the units on duty
// open (the rows that show the map's selection) the list's chosen unit rows become the map's
// selection, the first of them picked when no unit is.
void unitListChanged(HookCall& c)
{
    Coblistbox* list = c.list;
    if (list == nullptr || list->rows == nullptr)
        return;
    World& world = theWorld();
    plat::Lock lock(world.worldLock);
    if (CUnitList* u = rowUnit(c))
        screenState().selection.pickedUnit = u;
    const int open = list->openGroupSet ? int(list->openGroup) : 1;
    if (open != 1 || list->selected == nullptr || list->selected->groupValue != 0)
        return;
    // Only the units' own rows count (a header's value is its group's number).
    const auto unitRow = [&](int32_t id) {
        for (const Cobjects* r = list->rows->firstChild; r != nullptr; r = r->next)
            if (r->obUdef == id && r->groupValue == 0)
                return true;
        return false;
    };
    CLListHead ids{};
    list->collectSelectedIds(false, ids);
    clearUnitSelection();
    CUnitList* first = nullptr;
    for (const CLListItem* e = ids.first; e != nullptr; e = e->next) {
        const int32_t id = listEntryId(e);
        CUnitList* u = unitRow(id) ? world.unitFromHandle(uint32_t(id)) : nullptr;
        if (u == nullptr || !unitLive(*u) || u->owner != world.state.localRegion)
            continue;
        selectUnit(u, false, false);
        if (first == nullptr)
            first = u;
    }
    clearList(ids);
    if (screenState().selection.pickedUnit == nullptr)
        screenState().selection.pickedUnit = first;
}

// A double click opens the unit's details (a formation's row its name page).
void unitRowOpened(HookCall& c)
{
    if (c.list != nullptr && c.list->selected != nullptr && c.list->selected->groupValue == kFormationRow) {
        openFormationName(c.list->selected->obUdef);
        return;
    }
    if (CUnitList* u = rowUnit(c)) {
        screenState().selection.pickedUnit = u;
        openScreenPopup("POP_UNIT", int32_t(u->handle));
    }
}

// A design list's row (its value the type) opens the details for the design: the panel holds
// no unit, and its pages show the type.
void designRowOpened(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr || c.list->selected->groupValue < 0)
        return;
    const UnitType* t = unitTypeById(theWorld(), c.list->selected->obUdef);
    if (t == nullptr)
        return;
    screenState().selection.pickedUnitType = t;
    openScreenPopup("POP_UNIT", 0);
}

// From a branch list or the map's hex panel the map is centred on the unit first.
void unitRowOpenedCentred(HookCall& c)
{
    if (CUnitList* u = rowUnit(c))
        centreOnUnit(u, false);
    unitRowOpened(c);
}

// Double-click 1756: the map on the unit, and the unit alone selected.
void unitRowSelected(HookCall& c)
{
    if (CUnitList* u = rowUnit(c)) {
        centreOnUnit(u, false);
        selectUnit(u, true, false);
    }
}

// The name field of a details panel (the text widget that answers code 170).
const char* typedNameIn(Cobjects* w)
{
    for (; w != nullptr; w = w->next) {
        if ((w->type == 3 || w->type == 17) && w->obAction == 170)
            return textOf(static_cast<Cobstring*>(w));
        if (const char* t = typedNameIn(w->firstChild))
            return t;
    }
    return nullptr;
}

// The branch list's chosen units sent home (628, 1622) or added to the map's selection (1978).
void branchListCommand(HookCall& c)
{
    World& world = theWorld();
    plat::Lock lock(world.worldLock);
    Coblistbox* list = listInPanel(c.panel.root, 1056);
    if (list == nullptr)
        return;
    if (c.widget.obAction == 1978)
        selectListUnits(world, *list);
    else
        returnListUnits(world, *list);
}

// The reserve assignments of the chosen reserves: mobilised (1193), raised a level (1192),
// the marked ones mobilised (1194), or put aboard the chosen unit (1195 raised, 1196).
void assignReserves(HookCall& c)
{
    World& world = theWorld();
    plat::Lock lock(world.worldLock);
    const int code = c.widget.obAction;
    if (code == 1197 || code == 1209 || code == 1291) {
        // The slot's list: the assignment taken back (1291 for the marked rows).
        if (Coblistbox* list = screenState().slots[c.slot].listBox)
            assignListUnits(world, *list, code == 1291, nullptr, false, code == 1209);
        return;
    }
    Coblistbox* list = listInPanel(c.panel.root, 937);
    if (list == nullptr)
        return;
    // The carrier is the details' unit; one that is gone takes no one aboard.
    CUnitList* carrier = code == 1195 || code == 1196 ? subjectUnit(c) : nullptr;
    if ((code == 1195 || code == 1196) && carrier == nullptr)
        return;
    assignListUnits(world, *list, code == 1194, carrier, true, code == 1192 || code == 1195);
}

// Renaming: obUdef 0 gives the unit the typed name, any other value takes its own name away;
// the details close either way.
void renameUnit(HookCall& c)
{
    World& world = theWorld();
    const char* typed = typedNameIn(c.panel.root);
    if (typed != nullptr)
        typedUnitName() = typed;
    if (CUnitList* u = subjectUnit(c))
        setUnitCustomName(world, *u, c.widget.obUdef == 0 ? typedUnitName() : std::string());
    c.panel.closePopup(false);
}

} // namespace

void registerUnitHooks()
{
    addScreenHook(HookKind::Content, 818, unitList);
    addScreenHook(HookKind::Content, 937, reserveList);
    addScreenHooks(HookKind::Content, {565, 566}, armUnitList);
    addScreenHook(HookKind::Activate, 565, armRowChosen);
    addScreenHooks(HookKind::Content, {976, 1015, 1056}, branchUnitList);
    addScreenHooks(HookKind::Content, {555, 556, 557}, classNameText);
    addScreenHook(HookKind::Content, 423, unitName);
    addScreenHook(HookKind::Content, 424, unitTypeName);
    addScreenHook(HookKind::Content, 489, unitHexName);
    addScreenHook(HookKind::Content, 499, unitShown);
    addScreenHooks(HookKind::Content, {429, 430, 431}, unitClassName);
    addScreenHook(HookKind::Content, 1307, unitComplement);
    addScreenHook(HookKind::Content, 1775, unitReadiness);
    addScreenHook(HookKind::Content, 1958, unitGroupText);
    addScreenHooks(HookKind::Content, {1094, 1191}, carriedUnitList);
    addScreenHook(HookKind::Content, 1750, unitDetailPage);
    addScreenHook(HookKind::State, 170, nameFieldOpened);
    addScreenHook(HookKind::Content, 170, nameField);
    addScreenHook(HookKind::Changed, 170, nameTyped);
    addScreenHook(HookKind::Activate, 818, unitListRowChosen);
    addScreenHook(HookKind::Changed, 818, unitListChanged);
    addScreenHook(HookKind::Activate, 937, unitRowChosen);
    addScreenHooks(HookKind::Activate, {976, 1015, 1056}, branchRowChosen);
    addScreenHooks(HookKind::DoubleClick, {818, 934, 935, 937, 1015, 1056, 1094, 1636, 1692}, unitRowOpened);
    addScreenHooks(HookKind::DoubleClick, {976, 1581, 565, 1693}, unitRowOpenedCentred);
    addScreenHook(HookKind::DoubleClick, 1756, unitRowSelected);
    addScreenHooks(HookKind::DoubleClick, {502, 535, 397}, designRowOpened);
    addScreenHooks(HookKind::Activate, {170, 188}, renameUnit);
    addScreenHooks(HookKind::Activate, {1192, 1193, 1194, 1195, 1196, 1197, 1209, 1291}, assignReserves);
    addScreenHooks(HookKind::Activate, {628, 1622, 1978}, branchListCommand);
    addHardWiredScreen("POP_UNIT");
    addHardWiredScreen("UNI1_LB1");
    for (const char* name : {"POP_UNIT2", "POP_MIS2", "POP_UNIT3", "POP_MIS3", "USTAT1B_LB1", "USTAT1B_LB2"})
        addHardWiredScreen(name);
    registerOrderSettingsHooks();
}
