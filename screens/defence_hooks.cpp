// The rows of the defence department: the build branch, the unit types it offers and the
// order that has the chosen type built at a base. Orders go out as commands of the local
// region (issueBuildOrder).
#include <algorithm>
#include <string>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "military/unit_types.h"
#include "net/chat.h"
#include "screens/economy_common.h"
#include "screens/list_filter.h"
#include "screens/local_command.h"
#include "screens/map_orders.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/unit_build.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/world.h"

namespace {

int buildBranch() { return std::clamp(listFilterState().buildBranch, 0, kBuildBranches - 1); }

// Content.

// A branch tab (its value the branch): on for the branch shown.
void branchTab(HookCall& c) { c.on = c.widget.obUdef == buildBranch(); }

void branchName(HookCall& c) { c.setText(LOCALIZED(buildmilbranch, buildBranch())); }

// The types of the branch the region can order, by name (sort column 0), level (2) or newest.
void designList(HookCall& c)
{
    if (c.list == nullptr || c.region == nullptr)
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

// Value changed.

void designChosen(HookCall& c)
{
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

// Builds `obUdef` units (one when 0) of the chosen type.
void buildChosen(HookCall& c)
{
    World& world = theWorld();
    const UnitType* t = unitTypeById(world, c.S);
    if (t == nullptr || localRegion() == nullptr)
        return;
    const char* name = recordText(t->name);
    if (issueBuildOrder(world, c.S, std::max<int32_t>(c.widget.obUdef, 1)) == 0)
        addChatLine("No base of ours builds %s", {name != nullptr ? name : "--"});
}

// The level of the chosen hex's base raised (obUdef 0) or lowered; nothing without a chosen hex.
void baseLevelChanged(HookCall& c)
{
    constexpr uint32_t kAdjustBaseLevel = 0x12E;
    const uint32_t hex = cursorHexPacked(theWorld());
    if (const Region* r = localRegion(); r != nullptr && hex != 0)
        issueRegionCommand(*r, kAdjustBaseLevel, c.widget.obUdef == 0 ? 1 : 0, 0, hex);
}

// The base menu of the map's clicked hex.
void openBaseMenu(HookCall& c) { openScreenPopup("POPUPMENUMAPB", c.widget.obUdef); }

} // namespace

void registerDefenceHooks()
{
    addScreenHook(HookKind::Content, 532, branchTab);
    addScreenHook(HookKind::Content, 534, branchName);
    addScreenHooks(HookKind::Content, {502, 535}, designList);
    addScreenHook(HookKind::Content, 531, chosenTypePanel);
    addHardWiredScreen("DEF2_5B");
    addScreenHook(HookKind::Content, 442, buildButton);
    // 535's value-changed row (the chosen row is the subject) is the product list's.
    addScreenHook(HookKind::Changed, 502, designChosen);
    addScreenHook(HookKind::Activate, 532, branchChosen);
    addScreenHook(HookKind::Activate, 442, buildChosen);
    addScreenHook(HookKind::Activate, 978, baseLevelChanged);
    addScreenHook(HookKind::Activate, 20, openBaseMenu);
    addHardWiredScreen("POPUPMENUMAPB");
}
