// The unit screens' list buttons: orders, order flags, reserve reviews and selection for the
// rows chosen in the registered unit lists, and the states that show and enable them. Every
// change goes out as commands of the local region.
#include <cstdint>

#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "screens/map_orders.h"
#include "screens/order_settings.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/unit_lists.h"
#include "screens/unit_presentation.h"
#include "screens/unit_selection.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

constexpr uint32_t kCounted = 0x80000000u, kHeld = 0x40000000u;
constexpr uint32_t kCancelOrders = 250;

Coblistbox* firstList(HookCall& c) { return registeredUnitList(UnitListRole::First, c.panel.root); }
Coblistbox* secondList(HookCall& c) { return registeredUnitList(UnitListRole::Second, c.panel.root); }
Coblistbox* thirdList(HookCall& c) { return registeredUnitList(UnitListRole::Third, c.panel.root); }

// The unit of a list's chosen row, or none.
CUnitList* chosenUnit(const Coblistbox* list)
{
    if (list == nullptr || list->selected == nullptr || list->selected->groupValue == kHeaderRow)
        return nullptr;
    CUnitList* u = theWorld().unitFromHandle(uint32_t(list->selected->obUdef));
    return u != nullptr && unitLive(*u) ? u : nullptr;
}

// State: the lists register themselves as their screen lays them out.
void registerList(HookCall& c, UnitListRole role)
{
    if (c.list != nullptr)
        registerUnitList(role, c.panel.name(), c.widget.obData);
}
void firstListLaidOut(HookCall& c) { registerList(c, UnitListRole::First); }
void secondListLaidOut(HookCall& c) { registerList(c, UnitListRole::Second); }
void thirdListLaidOut(HookCall& c) { registerList(c, UnitListRole::Third); }

// Activate.

void orderThirdListUnits(HookCall& c)
{
    Coblistbox* list = thirdList(c);
    if (list == nullptr)
        return;
    const int code = c.widget.obAction;
    const uint32_t kind = code == 1618 || code == 1740 ? 40 : code == 1619 || code == 1739 ? 39 : kCancelOrders;
    orderListUnits(theWorld(), *list, kind, 0);
}

void returnSecondListUnits(HookCall& c)
{
    if (Coblistbox* list = secondList(c))
        returnListUnits(theWorld(), *list);
}

// 621 takes the counted request back and holds the unit, both for each chosen unit before the
// list's choice moves on; 623 and 624 hold and let go.
void thirdListOrderFlags(HookCall& c)
{
    Coblistbox* list = thirdList(c);
    if (list == nullptr)
        return;
    World& world = theWorld();
    switch (c.widget.obAction) {
    case 621: setListOrderFlags(world, *list, {{kCounted, false}, {kHeld, true}}); break;
    case 623: setListOrderFlag(world, *list, kHeld, true); break;
    case 624: setListOrderFlag(world, *list, kHeld, false); break;
    default: break;
    }
}

void queueThirdListFlags(HookCall& c)
{
    if (Coblistbox* list = thirdList(c))
        queueListOrderFlags(theWorld(), *list, c.widget.obAction == 625);
}

void reviewFirstList(HookCall& c)
{
    if (Coblistbox* list = firstList(c))
        reviewListUnits(theWorld(), *list, c.widget.obAction == 1026);
}

void selectThirdListUnits(HookCall& c)
{
    if (Coblistbox* list = thirdList(c))
        selectListUnits(theWorld(), *list);
}

void releaseCarriedReserves(HookCall& c)
{
    if (const CUnitList* u = panelUnit(c))
        releaseReserveOrders(theWorld(), *u);
}

void reviewCursorHexReserves(HookCall&)
{
    World& world = theWorld();
    reviewHexUnits(world, cursorHexPacked(world));
}

// The selection widened or narrowed by what its units share (the button's value).
void selectionBy(HookCall& c) { selectUnitsBy(c.widget.obUdef); }

// State: with no unit selected the settings panel opens on the region's standing settings.
void settingsWithoutSelection(HookCall&)
{
    if (selectedUnits().empty())
        loadRegionSettings(theWorld());
}

// Content and state.

void shownWithUnit(HookCall& c) { c.shown = panelUnit(c) != nullptr; }
// A units page's button for the chosen rows: shown once its list has a unit chosen (the
// widget's selectors name it; the page's own value is no unit).
void shownWithChosenUnit(HookCall& c) { c.shown = c.unit != nullptr; }

// The panel's unit orders: enabled with a unit and a chosen row; cancelling shows while the
// unit has an order, refitting while it is below its full complement.
void unitOrderButton(HookCall& c)
{
    const CUnitList* u = panelUnit(c);
    c.disabled = u == nullptr || screenState().slots[c.slot].hasSelection == 0;
    c.shown = true;
    if (c.widget.obData == 1738)
        c.shown = u != nullptr && u->viewOrder.kind != 0;
    else if (c.widget.obData == 1739)
        c.shown = u != nullptr && u->itemCount < u->fullCount;
}

// A list's button is disabled while its list is empty.
void listButton(HookCall& c)
{
    const Coblistbox* list = c.widget.obData == 1194 ? secondList(c) : firstList(c);
    c.disabled = list == nullptr || list->rows == nullptr || list->rows->firstChild == nullptr;
}

// Boarding the chosen reserves onto the chosen unit: shown when both lists have a unit chosen.
void boardButton(HookCall& c)
{
    c.shown = chosenUnit(firstList(c)) != nullptr && chosenUnit(secondList(c)) != nullptr;
    c.disabled = screenState().slots[c.slot].hasSelection == 0;
}

void needsChosenRow(HookCall& c) { c.disabled = screenState().slots[c.slot].hasSelection == 0; }

// Hold and let go show by whether the chosen unit is held.
void holdButton(HookCall& c)
{
    const CUnitList* u = chosenUnit(thirdList(c));
    const bool held = u != nullptr && (u->viewOrder.stateFlags & kHeld) != 0;
    c.shown = u != nullptr && (c.widget.obData == 624 ? held : !held);
}

} // namespace

void registerUnitListHooks()
{
    addScreenHook(HookKind::State, 1056, firstListLaidOut);
    addScreenHook(HookKind::State, 937, secondListLaidOut);
    addScreenHooks(HookKind::State, {565, 566, 976, 1015}, thirdListLaidOut);

    addScreenHooks(HookKind::Activate, {1618, 1619, 1738, 1739, 1740, 1977}, orderThirdListUnits);
    addScreenHook(HookKind::Activate, 1932, returnSecondListUnits);
    addScreenHooks(HookKind::Activate, {621, 623, 624}, thirdListOrderFlags);
    addScreenHooks(HookKind::Activate, {622, 625}, queueThirdListFlags);
    addScreenHooks(HookKind::Activate, {677, 1026}, reviewFirstList);
    addScreenHook(HookKind::Activate, 1976, selectThirdListUnits);
    addScreenHook(HookKind::Activate, 1979, releaseCarriedReserves);
    addScreenHook(HookKind::Activate, 1216, reviewCursorHexReserves);
    addScreenHook(HookKind::Activate, 736, selectionBy);
    addScreenHook(HookKind::State, 1119, settingsWithoutSelection);

    addScreenHooks(HookKind::Content, {1616, 1618, 1619, 1621, 1622, 1627, 1860}, shownWithUnit);
    addScreenHooks(HookKind::Content, {1976, 1977, 1978}, shownWithChosenUnit);
    addScreenHooks(HookKind::Content, {1738, 1739, 1740}, unitOrderButton);
    addScreenHooks(HookKind::Content, {1026, 1194}, listButton);
    addScreenHooks(HookKind::Content, {1195, 1196}, boardButton);
    // These follow the list's choice, so they are looked at again at every refresh too.
    for (const HookKind kind : {HookKind::State, HookKind::Content}) {
        addScreenHooks(kind, {621, 622}, needsChosenRow);
        addScreenHooks(kind, {623, 624}, holdButton);
    }
    registerUnitDetailHooks();
}
