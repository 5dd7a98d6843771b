// The rows of the defence department's facilities page: the region's defence facilities by
// group (area defences, point defences, other works) for the defence class chosen on the page,
// choosing one (its hex becomes the chosen hex), the group and class names, the groups' counts
// and our and other regions' units on the chosen facility's hex.
#include <algorithm>

#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "mapview/map_view.h"
#include "military/unit_types.h"
#include "screens/economy_common.h"
#include "screens/economy_lists.h"
#include "screens/list_filter.h"
#include "screens/map_orders.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "world/hex.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

// The page's class tabs keep their choice in this slot: classes 0..3, or 4 for every class.
constexpr int kDefenceClassSlot = 46;

int chosenDefenceClass()
{
    const int32_t tab = screenState().slots[kDefenceClassSlot].subject;
    return tab >= 0 && tab < kDefenceClasses ? tab : -1;
}

// The facility a row stands for (its value a unit handle); none for a header or the group row.
CUnitList* facilityOfRow(const Cobjects* row)
{
    if (row == nullptr || row->obSysuse != 0 || row->obUdef <= 0)
        return nullptr;
    CUnitList* u = theWorld().unitFromHandle(uint32_t(row->obUdef));
    return u != nullptr && !(u->stateFlags & kUnitRemoved) && u->unitType > 0 ? u : nullptr;
}

// The facility a row panel stands for (the panel's value).
CUnitList* facilityOfPanel(const HookCall& c)
{
    if (c.panel.showValue <= 0)
        return nullptr;
    CUnitList* u = theWorld().unitFromHandle(uint32_t(c.panel.showValue));
    return u != nullptr && !(u->stateFlags & kUnitRemoved) && u->unitType > 0 ? u : nullptr;
}

// Content.

// 810: the list, with the chosen class; the group header and the group's first row come
// from the panels the page names.
void defenceFacilityList(HookCall& c)
{
    if (c.list == nullptr || c.region == nullptr)
        return;
    Coblistbox& list = *c.list;
    if (!list.openGroupSet)
        list.setViewIndex(1);
    fillDefenceFacilityList(theWorld(), list, *c.region, chosenDefenceClass(), list.headerScreen,
                            findScreen("DEF1_LB2_ALL"), findScreen(recordText(list.obUdefxp)));
}

// 890: a group's picture (frame N) with its name as the tooltip; 891 its name.
void defenceGroupPicture(HookCall& c)
{
    if (c.N < 0 || c.N > 2)
        return;
    if (c.widget.type == kPictureWidget)
        c.widget.u.picture.currframe = c.N;
    setTooltip(&c.widget, 0, LOCALIZED(defnodes, c.N));
}

void defenceGroupName(HookCall& c)
{
    if (c.N >= 0 && c.N <= 2)
        c.setText(LOCALIZED(defnodes, c.N));
}

// 896: a defence class's name.
void defenceClassName(HookCall& c)
{
    if (c.N >= 0 && c.N < kDefenceClasses)
        c.setText(LOCALIZED(defdept, c.N));
}

// 892: counter N of the current list view (a group's count).
void viewCounter(HookCall& c)
{
    if (c.N >= 0 && c.N < kListViewCounters)
        c.integer = listFilterState().viewCounters()[c.N];
}

// 894, 895 and 897: the units on the row's facility's hex (else the chosen hex) by owner and
// class N (any class for N below 0): our units counted (894) and their strength summed (895),
// other regions' units counted (897). Hidden when none qualify.
void hexUnitsByOwner(HookCall& c)
{
    World& world = theWorld();
    const CUnitList* facility = facilityOfPanel(c);
    const uint32_t at = facility != nullptr ? facility->position : packHex(world.state.cursorX, world.state.cursorY);
    const int local = int(world.state.localRegion);
    const bool ours = c.widget.obData != 897;
    int count = 0;
    float strength = 0.0f;
    if (at != 0)
        for (CLListItem* item = world.units.first; item != nullptr; item = item->next) {
            const CUnitList& u = *static_cast<const CUnitList*>(item);
            // Units, not facilities (the facility flag is the placed flag).
            if (u.position != at || (u.stateFlags & (kUnitRemoved | kUnitPlaced)) || u.unitType <= 0 ||
                (c.N >= 0 && u.unitClass != c.N) || ((u.owner == local) != ours))
                continue;
            ++count;
            strength += u.effectiveStrength;
        }
    c.shown = count > 0;
    if (c.widget.obData == 895)
        c.number = strength;
    else
        c.integer = count;
}

// Value changed, activate and double click.

// 810: the chosen facility is the slot's subject (its handle).
void defenceFacilityChosen(HookCall& c)
{
    const CUnitList* u = c.list != nullptr ? facilityOfRow(c.list->selected) : nullptr;
    c.S = u != nullptr ? int32_t(u->handle) : 0;
}

// 810: a header row opens its group; a facility's row makes its hex the chosen hex and picks
// the first unit of its class there; a row without a facility clears the chosen hex.
void defenceFacilityClicked(HookCall& c)
{
    if (c.list == nullptr)
        return;
    if (c.list->clickedHeader[0] != 0) {
        c.list->setViewIndex(c.list->clickedHeader[0]);
        c.list->clickedHeader[0] = 0;
        return;
    }
    World& world = theWorld();
    const CUnitList* u = facilityOfRow(c.list->selected);
    if (u != nullptr) {
        const int width = std::max(world.header.width, 1);
        int x = packedHexX(u->position) % width;
        if (x < 0)
            x += width;
        setCursorHexPacked(packHex(x, packedHexY(u->position)));
        screenState().selection.cursorHex = world.cursorHex;
        pickHexUnit(u->unitClass);
    } else if (c.list->selected != nullptr) {
        setCursorHexPacked(0);
        screenState().selection.cursorHex = nullptr;
    }
    c.S = u != nullptr ? int32_t(u->handle) : 0;
}

// 810: the map goes to the chosen facility.
void defenceFacilityDoubleClicked(HookCall& c)
{
    const CUnitList* u = c.list != nullptr ? facilityOfRow(c.list->selected) : nullptr;
    if (u == nullptr)
        return;
    theMapView().centreOnHex(u->position);
    pickHexUnit(u->unitClass);
}

} // namespace

void registerDefenceListHooks()
{
    addScreenHook(HookKind::Content, 810, defenceFacilityList);
    addRowPanelLists({810});
    addScreenHook(HookKind::Content, 890, defenceGroupPicture);
    addScreenHook(HookKind::Content, 891, defenceGroupName);
    addScreenHook(HookKind::Content, 896, defenceClassName);
    addScreenHook(HookKind::Content, 892, viewCounter);
    addScreenHooks(HookKind::Content, {894, 895, 897}, hexUnitsByOwner);
    addScreenHook(HookKind::Changed, 810, defenceFacilityChosen);
    addScreenHook(HookKind::Activate, 810, defenceFacilityClicked);
    addScreenHook(HookKind::DoubleClick, 810, defenceFacilityDoubleClicked);
    addHardWiredScreen("DEF1_LB2_ALL");
}
