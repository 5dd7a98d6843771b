// The rows of the defence department: the build branch, the unit types it offers (the
// build list, the design lists by class and the missile designs by launch platform), what a
// type costs and whether the region may field it, the region's forces and production slots,
// and the order that has the chosen type built at a base; and the land department's facility
// page: the picked facility's panel and the base its type goes on. Orders go out as commands
// of the local region (issueBuildOrder).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "military/facilities.h"
#include "military/hex_units.h"
#include "military/unit_types.h"
#include "screens/economy_common.h"
#include "screens/list_filter.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/status_lines.h"
#include "screens/unit_build.h"
#include "world/hex.h"
#include "world/localized_texts.h"
#include "world/player_slots.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

int buildBranch() { return std::clamp(listFilterState().buildBranch, 0, kBuildBranches - 1); }

// Content.

// A branch tab (its value the branch): on for the branch shown.
void branchTab(HookCall& c) { c.on = c.widget.obUdef == buildBranch(); }

void branchName(HookCall& c) { c.setText(LOCALIZED(buildmilbranch, buildBranch())); }

// The types of the land, air or sea branch the region can order, by name (sort column 0),
// level (2) or newest; hidden on the design branch.
void designList(HookCall& c)
{
    c.shown = buildBranch() != 3;
    if (!c.shown || c.list == nullptr || c.region == nullptr)
        return;
    World& world = theWorld();
    Coblistbox& list = *c.list;
    list.saveSelection();
    list.clearRows(true);
    for (int32_t id : buildableTypes(world, c.region->index, buildBranch(), list.sortColumns[0])) {
        const char* name = recordText(world.unitTypes[size_t(id)].name);
        list.addTextRowCopy(name != nullptr && *name != '\0' ? name : "--", id, 0, false);
    }
    list.layoutRows();
    list.restoreSelection(false);
}

// The chosen type's panel (its value the type, the slot's subject N); hidden while no type is chosen.
void chosenTypePanel(HookCall& c)
{
    c.shown = unitTypeById(theWorld(), c.N) != nullptr;
    if (c.shown)
        showScreen("DEF2_5B", c.N, &c.widget);
}

// The build button: off while the list has no chosen row.
void buildButton(HookCall& c) { c.disabled = screenState().slots[c.slot].hasSelection == 0 || c.N <= 0; }

// A grouped type list: a header row (the panel `headerName`, its value the group) for every
// group with types, the open group's types under it. The first group with types is open
// until the player opens or closes another.
template <typename Fill>
void fillGroupedTypes(Coblistbox& list, const char* headerName, Fill fill)
{
    World& world = theWorld();
    CHap* const header = findScreen(headerName);
    int open = list.openGroupSet ? int(list.openGroup) - 1 : -1;
    if (header == nullptr || open >= TypeGroups::kGroups)
        open = -1;
    TypeGroups groups = fill(header == nullptr ? -1 : open);
    if (header != nullptr && (!list.openGroupSet || (open >= 0 && groups.counts[open] == 0))) {
        const int* first =
            std::find_if(std::begin(groups.counts), std::end(groups.counts), [](int n) { return n > 0; });
        if (first != std::end(groups.counts)) {
            open = int(first - std::begin(groups.counts));
            list.setViewIndex(open + 1);
            groups = fill(open);
        }
    }
    list.saveSelection();
    list.clearRows(true);
    size_t next = 0;
    for (int g = 0; g < TypeGroups::kGroups; ++g) {
        if (groups.counts[g] == 0)
            continue;
        if (header != nullptr)
            if (Cobjects* row = list.addPanelRow(rowWidth(list), g, false, false, false, header))
                row->groupValue = kHeaderRow;
        for (; next < groups.entries.size() && groups.entries[next].first == g; ++next) {
            const char* name = recordText(world.unitTypes[size_t(groups.entries[next].second)].name);
            list.addTextRowCopy(name != nullptr && *name != '\0' ? name : "--", groups.entries[next].second, 0, false);
        }
    }
    list.layoutRows();
    list.restoreSelection(false);
}

// The types of the chosen land, air or sea branch the region may have at any level, by class.
void classDesignList(HookCall& c)
{
    c.shown = buildBranch() != 3;
    if (!c.shown || c.list == nullptr || c.region == nullptr)
        return;
    const int region = c.region->index, branch = buildBranch(), sort = c.list->sortColumns[0];
    fillGroupedTypes(*c.list, "DEF2_5_LB0",
                     [&](int open) { return designGroups(theWorld(), region, branch, open, sort); });
}

// The missiles of the design branch within the region's technology level, by launch platform
// (with `hadOnly` only those whose design it has); the header rows are the panel the widget names.
void fillMissileDesigns(HookCall& c, bool hadOnly)
{
    c.shown = buildBranch() == 3;
    if (!c.shown || c.list == nullptr || c.region == nullptr)
        return;
    const int region = c.region->index;
    const char* header = recordText(c.widget.obUdefxp);
    fillGroupedTypes(*c.list, header != nullptr && *header != '\0' ? header : "DEF2_5_LB1",
                     [&](int open) { return missileDesignGroups(theWorld(), region, open, hadOnly); });
}

// 501: the build list's missiles, the ones the region can order.
void missileDesignList(HookCall& c) { fillMissileDesigns(c, true); }

// 397: the design page's missiles as a list of the first kind (a row's double click shows the
// design's record); the department opens on its first page, and a chosen design is the slot's
// subject.
void defenceDesignList(HookCall& c)
{
    if (c.list != nullptr)
        c.list->listKind = 1;
    fillMissileDesigns(c, false);
}

void defenceDesignListLaidOut(HookCall&) { screenState().departmentPage = 1; }

void defenceDesignChosen(HookCall& c)
{
    const Cobjects* row = c.list != nullptr ? c.list->selected : nullptr;
    if (row == nullptr || row->groupValue == kHeaderRow)
        return;
    c.S = row->obUdef;
    screenState().selection.pickedUnitType = unitTypeById(theWorld(), row->obUdef);
}

// The unit type a row describes: the selector's type, the subject unit's, else type N.
const UnitType* subjectType(const HookCall& c)
{
    if (c.unitType != nullptr)
        return c.unitType;
    if (c.unit != nullptr)
        return unitTypeById(theWorld(), c.unit->unitType);
    return unitTypeById(theWorld(), c.N);
}

// With the design branch the named panel, else the one the widget names (none: hidden).
void branchPanel(HookCall& c)
{
    const char* name = buildBranch() == 3 ? (c.widget.obData == 760 ? "DEF2_7D" : "DEF2_5C")
                                           : recordText(c.widget.obUdefxp);
    c.shown = name != nullptr && *name != '\0' && findScreen(name) != nullptr;
    if (c.shown)
        showScreen(name, c.N, &c.widget);
}

// The branch's page texts: its designs, factories, reserves and depots headings.
void branchHeading(HookCall& c)
{
    const int b = buildBranch();
    const char* text = c.widget.obData == 1847   ? LOCALIZED(defdesigns, b)
                       : c.widget.obData == 1848 ? LOCALIZED(deffab, b)
                       : c.widget.obData == 1849 ? LOCALIZED(defres, b)
                                                 : LOCALIZED(defdep, b);
    c.setText(text != nullptr ? text : "");
}

// A picture widget's frame (other widgets keep other fields in its place).
void setFrame(Cobjects& w, int32_t frame)
{
    if (w.type == kPictureWidget)
        w.u.picture.currframe = frame;
}

// The branch's picture frame, with its name as tooltip.
void branchIcon(HookCall& c)
{
    setFrame(c.widget, buildBranch());
    setTooltip(&c.widget, 0, LOCALIZED(buildmilbranch, buildBranch()));
}

void platformName(HookCall& c)
{
    const char* text = LOCALIZED(milplatformtype, c.N);
    c.setText(text != nullptr ? text : "");
}

void positiveSwitch(HookCall& c) { c.on = c.N > 0; }

void positiveFrame(HookCall& c)
{
    c.shown = c.N > 0;
    if (c.shown)
        setFrame(c.widget, c.N);
}

// The region's units on duty of unit class N (0 land, 1 air, 2 surface ships, 3 submarines),
// units built, and the two army counters together.
void categoryUnits(HookCall& c)
{
    if (c.region != nullptr && c.N >= 0 && c.N < kUnitCategorySlots)
        c.integer = c.region->unitsPerCategory[c.N];
}
void builtUnitCount(HookCall& c)
{
    if (c.region != nullptr)
        c.integer = c.region->builtUnits;
}
void armyCount(HookCall& c)
{
    if (c.region != nullptr)
        c.integer = int32_t(c.region->armyCounters[0]) + int32_t(c.region->armyCounters[1]);
}

// Conscription in force (the region's view block).
void conscriptionSwitch(HookCall& c)
{
    c.on = c.region != nullptr && (c.region->immediate.flags & kBlockConscription) != 0;
}

// The capital (the local region's as it sees it): the name of the hex at the region's capital,
// its column and row when the hex has no name, "(none)" for a region without a capital.
void capitalName(HookCall& c)
{
    World& world = theWorld();
    const RegionBlock* block = c.region == nullptr                                ? nullptr
                               : c.region->index == int(world.state.localRegion) ? &c.region->immediate
                                                                                   : &c.region->simulated;
    if (block == nullptr) {
        c.setText("");
        return;
    }
    if (block->capitalx == 0 && block->capitaly == 0) {
        c.setText(LOCALIZED(localphrases, 51));
        return;
    }
    int x = block->capitalx;
    const int width = world.header.width;
    if (width > 0)
        x = ((x % width) + width) % width;
    plat::Lock lock(world.hexNameLock);
    c.setText(hexNameText(world.hexAt(x, block->capitaly), packHex(x, block->capitaly)));
}

void playerSlotName(HookCall& c)
{
    const World& world = theWorld();
    if (c.N < 0 || c.N >= kPlayerSlotCount) {
        c.setText("");
        return;
    }
    const char* name = world.playerSlots[c.N].name;
    c.setText(std::string(name, strnlen(name, sizeof(world.playerSlots[c.N].name))));
}

// The prices of a type: build price, base price, a cost component, the build total and the
// running cost; 727 is hidden for the kinds whose price is not theirs to set.
void typePrice(HookCall& c)
{
    const UnitType* t = subjectType(c);
    if (t == nullptr) {
        c.setText("");   // no type chosen: no figures
        return;
    }
    World& world = theWorld();
    const TypeCosts costs = typeCosts(world, *t);
    switch (c.widget.obData) {
    case 727:
        c.shown = !(t->flags2 & 0x40);
        c.number = costs.buildTotal;
        break;
    case 1759: c.number = costs.buildPrice; break;
    case 1760: c.number = costs.basePrice; break;
    case 1761:
        // No such material: the row is left empty (not the figure of the type shown before).
        if (const float price = typeComponentPrice(world, *t, c.widget.obUdef); price != 0.0f)
            c.number = price;
        else
            c.setText("");
        break;
    case 1874: c.number = costs.buildTotal; break;
    case 1875: c.number = costs.runningCost; break;
    default: break;
    }
}

// Availability: the type is behind the region's technology (1762), the region may field it
// (1763) or a later model (1764); the price group is (obUdef 1) or is not (0) set (1767).
void typeStanding(HookCall& c)
{
    World& world = theWorld();
    const UnitType* t = subjectType(c);
    const int region = c.region != nullptr ? c.region->index : -1;
    switch (c.widget.obData) {
    case 1762:
        c.shown = t != nullptr && c.region != nullptr && typeLevel(*t) > 0 &&
                  int(std::trunc(c.region->techlevel)) > int(typeLevel(*t));
        break;
    case 1763: {
        const int id = t != nullptr ? int(t - world.unitTypes.data()) : c.N;
        c.shown = typeFieldableBy(world, id, region);
        break;
    }
    case 1764: c.shown = t != nullptr && successorFieldableBy(world, *t, region); break;
    case 1767: c.shown = t != nullptr && ((typePriceGroup(*t) != 0) == (c.widget.obUdef != 0)); break;
    default: break;
    }
}

void typeRange(HookCall& c)
{
    if (const UnitType* t = subjectType(c))
        c.number = typeSensorRange(theWorld(), *t, c.widget.obUdef != 0);
    else
        c.setText("");
}

// The branch's production slots, at the hex of the unit chosen on the map when there is one.
void productionSlots(HookCall& c)
{
    World& world = theWorld();
    plat::Lock lock(world.worldLock);
    const CUnitList* chosen = screenState().selection.pickedUnit;
    if (chosen != nullptr && (chosen->owner != world.state.localRegion || (chosen->stateFlags & kUnitRemoved)))
        chosen = nullptr;
    c.integer = branchProductionSlots(world, c.region != nullptr ? c.region->index : 0, buildBranch(), chosen);
}

// The base the subject type goes on (by its base category): the name of that base type,
// empty when it needs none.
void baseTypeName(HookCall& c)
{
    const UnitType* t = subjectType(c);
    const UnitType* base = t != nullptr ? unitTypeById(theWorld(), defaultBaseFor(typeBaseCategory(*t))) : nullptr;
    const char* name = base != nullptr ? recordText(base->name) : nullptr;
    c.setText(name != nullptr ? name : "");
}

// The picked type's base panel: a harbour's, a land base's, or the one for every other type.
void pickedTypeBasePanel(HookCall& c)
{
    const UnitType* t = screenState().selection.pickedUnitType;
    c.shown = t != nullptr;
    if (!c.shown)
        return;
    const uint8_t category = typeBaseCategory(*t);
    showScreen((category & 0x4) ? "LAN2_2B1" : (category & 0x1) ? "LAN2_2B2" : "LAN2_2B3", c.N, &c.widget);
}

// The strength of the region's own units on the subject hex (facilities aside); hidden when
// it has none there.
void hexForceStrength(HookCall& c)
{
    World& world = theWorld();
    float total = 0.0f;
    bool any = false;
    if (c.hex != nullptr) {
        plat::Lock lock(world.hexUnitLock);
        for (const CUnitList* u = firstUnitInHex(world, *c.hex); u != nullptr; u = u->nextInHex) {
            const UnitType* t = unitTypeById(world, u->unitType);
            if (t == nullptr || (u->stateFlags & kUnitRemoved) || (t->flags & kTypeFacility) ||
                u->owner != world.state.localRegion)
                continue;
            total += u->strength;
            any = true;
        }
    }
    c.shown = any;
    c.number = total;
}

// The picked facility's panel (its value the unit): what the facility is.
void pickedUnitPanel(HookCall& c)
{
    World& world = theWorld();
    plat::Lock lock(world.worldLock);
    CUnitList* u = screenState().selection.pickedUnit;
    const char* panel = pickedUnitOrderPanel(world, u);
    // "No facility picked" is about no unit, whatever unit is picked.
    const bool none = std::string_view(panel) == "LAN2_2C1";
    showScreen(panel, u != nullptr && !none ? int32_t(u->handle) : 0, &c.widget);
}

// State.

// 532: the branch tabs inside the widget take the branches' names as tooltips.
void branchTabTips(HookCall& c)
{
    for (int i = 0; i < kBuildBranches; ++i)
        if (Cobjects* child = findById(&c.widget, i, 1, true))
            setTooltip(child, 0, LOCALIZED(buildmilbranch, i));
}

// 535: the design list's headers are the class rows; the department opens on its first page.
void designListLaidOut(HookCall& c)
{
    if (c.list != nullptr && c.list->headerScreen == nullptr)
        c.list->headerScreen = findScreen("DEF2_5_LB0");
    screenState().departmentPage = 1;
}

// Value changed.

void designChosen(HookCall& c)
{
    if (c.list != nullptr && c.list->selected != nullptr && c.list->selected->groupValue == kHeaderRow)
        return;
    const int32_t type = c.list != nullptr && c.list->selected != nullptr ? c.list->selected->obUdef : 0;
    c.S = type;
    screenState().selection.pickedUnitType = unitTypeById(theWorld(), type);
}

// Activate.

void branchChosen(HookCall& c)
{
    const int32_t branch = c.widget.obUdef;
    if (branch < 0 || branch >= kBuildBranches)
        return;
    listFilterState().buildBranch = branch;
    c.S = 0;
}

// A header row of a grouped design list opens its group (or closes it when open).
void designHeaderChosen(HookCall& c)
{
    Coblistbox* list = c.list;
    if (list == nullptr || list->selected == nullptr || list->selected->groupValue != kHeaderRow)
        return;
    const int group = list->selected->obUdef + 1;
    list->setViewIndex(list->openGroup == group ? 0 : group);
    list->selectRowById(0, false, false, false);
}

// Builds `obUdef` units (one when 0) of the chosen type.
void buildChosen(HookCall& c)
{
    World& world = theWorld();
    const UnitType* t = unitTypeById(world, c.S);
    if (localRegion() == nullptr)
        return;
    if (t == nullptr) {
        postScreenStatusLine("Pick the type to build in the list first");
        return;
    }
    const char* name = recordText(t->name);
    // A choice the list no longer offers (or a script's) is refused with a word, not sent.
    if (!mayOrderType(world, *t, int(world.state.localRegion))) {
        postScreenStatusLine(std::string("We do not have the design of ") + (name != nullptr ? name : "--"));
        return;
    }
    if (issueBuildOrder(world, c.S, std::max<int32_t>(c.widget.obUdef, 1)) == 0)
        postScreenStatusLine(std::string("No base of ours builds ") + (name != nullptr ? name : "--"));
}

// Prerequisite `obUdef` (0 or 1) of type N: the technology's name, hidden when the type has
// none; on while the region does not know it (a technology out of the table counts as known).
void typePrerequisite(HookCall& c)
{
    World& world = theWorld();
    const UnitType* t = unitTypeById(world, c.N);
    const int i = c.widget.obUdef;
    const uint16_t tech = t != nullptr && (i == 0 || i == 1) ? t->prerequisiteTechs[i] : 0;
    c.shown = tech != 0;
    if (!c.shown) {
        c.setText("");
        return;
    }
    const Technology* record = tech < world.technologies.size() ? &world.technologies[tech] : nullptr;
    const char* name = record != nullptr ? recordText(record->name) : nullptr;
    c.shown = name != nullptr && *name != '\0';
    c.setText(c.shown ? name : "");
    c.on = record != nullptr && name != nullptr && c.region != nullptr && !record->knownBy.has(c.region->index);
}

// The base menu of the map's clicked hex.
void openBaseMenu(HookCall& c) { openScreenPopup("POPUPMENUMAPB", c.widget.obUdef); }

} // namespace

void registerDefenceHooks()
{
    addScreenHook(HookKind::Content, 532, branchTab);
    addScreenHook(HookKind::Content, 534, branchName);
    addScreenHook(HookKind::Content, 502, designList);
    addScreenHook(HookKind::Content, 531, chosenTypePanel);
    addHardWiredScreen("DEF2_5B");
    addScreenHook(HookKind::Content, 442, buildButton);
    // 535's value-changed row (the chosen row is the subject) is the product list's.
    addScreenHook(HookKind::Changed, 502, designChosen);
    addScreenHook(HookKind::Activate, 532, branchChosen);
    addScreenHook(HookKind::Activate, 442, buildChosen);
    addScreenHook(HookKind::Content, 1758, typePrerequisite);
    addScreenHook(HookKind::Content, 535, classDesignList);
    addScreenHook(HookKind::Content, 397, defenceDesignList);
    addScreenHook(HookKind::State, 397, defenceDesignListLaidOut);
    addScreenHook(HookKind::Changed, 397, defenceDesignChosen);
    addScreenHook(HookKind::State, 532, branchTabTips);
    addScreenHook(HookKind::State, 535, designListLaidOut);
    addScreenHook(HookKind::Content, 501, missileDesignList);
    addHardWiredScreen("DEF2_5_LB0");
    addHardWiredScreen("DEF2_5_LB1");
    addScreenHook(HookKind::Activate, 502, designHeaderChosen);
    addScreenHook(HookKind::Activate, 397, designHeaderChosen);
    addScreenHooks(HookKind::Content, {760, 762}, branchPanel);
    addHardWiredScreen("DEF2_7D");
    addHardWiredScreen("DEF2_5C");
    addScreenHooks(HookKind::Content, {1847, 1848, 1849, 1850}, branchHeading);
    addScreenHook(HookKind::Content, 1776, branchIcon);
    addScreenHook(HookKind::Content, 536, platformName);
    addScreenHook(HookKind::Content, 537, positiveSwitch);
    addScreenHook(HookKind::Content, 538, positiveFrame);
    addScreenHook(HookKind::Content, 539, categoryUnits);
    addScreenHook(HookKind::Content, 540, builtUnitCount);
    addScreenHook(HookKind::Content, 541, armyCount);
    addScreenHook(HookKind::Content, 543, conscriptionSwitch);
    addScreenHook(HookKind::Content, 544, capitalName);
    addScreenHook(HookKind::Content, 550, playerSlotName);
    addScreenHooks(HookKind::Content, {727, 1759, 1760, 1761, 1874, 1875}, typePrice);
    addScreenHooks(HookKind::Content, {1762, 1763, 1764, 1767}, typeStanding);
    addScreenHook(HookKind::Content, 1768, typeRange);
    addScreenHook(HookKind::Content, 1863, productionSlots);
    addScreenHook(HookKind::Content, 1882, baseTypeName);
    addScreenHook(HookKind::Content, 978, hexForceStrength);
    addScreenHook(HookKind::Content, 601, pickedTypeBasePanel);
    for (const char* name : {"LAN2_2B1", "LAN2_2B2", "LAN2_2B3"})
        addHardWiredScreen(name);
    addScreenHook(HookKind::Content, 600, pickedUnitPanel);
    for (const char* name : {"LAN2_2C1", "LAN2_2C1A", "LAN2_2C1B", "LAN2_2C1C", "LAN2_2C1D", "LAN2_2C1E",
                             "LAN2_2C1F", "LAN2_2C1G", "LAN2_2C1H", "LAN2_2C1I", "LAN2_2C1J", "LAN2_2C1K",
                             "LAN2_2C1L", "LAN2_2C1M", "LAN2_2C1N", "LAN2_2C1O"})
        addHardWiredScreen(name);
    addScreenHook(HookKind::Activate, 20, openBaseMenu);
    addHardWiredScreen("POPUPMENUMAPB");
}
