// The navigation rows the other concerns do not hold: the five-way view selector, the start
// screen's choice, the unit type's popup, the chat popup of a network game; and the state rows
// that prepare widgets when their page opens (text tables as tooltips, department pages, the
// opening effect, the pause a page asks for).
#include <algorithm>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "military/order_types.h"
#include "military/unit_types.h"
#include "platform/clock.h"
#include "screens/game_app.h"
#include "screens/map_orders.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "world/game_options.h"
#include "world/localized_texts.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

// Activate 135: the five-way view selector steps forward (N set) or back, round the five.
void stepView(HookCall& c)
{
    int32_t& v = screenState().viewSelector;
    v = c.N != 0 ? v + 1 : v - 1;
    if (v < 0)
        v = 4;
    else if (v >= 5)
        v = 0;
}

// Activate 715: the start screen's choice is cleared.
void clearStartChoice(HookCall&) { theWorld().setupChoice.lobbyValue = 0; }

// Activate 1861: the unit's type in the unit popup. The popup shows a type, not a unit, when
// it holds no unit (as it does for a design), so it opens with none rather than keeping the
// unit it showed last.
void unitTypePopup(HookCall& c)
{
    if (c.unit == nullptr || !unitLive(*c.unit))
        return;
    const UnitType* type = unitTypeById(theWorld(), c.unit->unitType);
    if (type == nullptr)
        return;
    screenState().slots[8].subject = c.unit->unitType;
    screenState().selection.pickedUnitType = type;
    openScreenPopup("POP_UNIT", 0);
}

// Activate 1950: the chat popup, in a network game.
void chatPopup(HookCall& c)
{
    if (gGameApp.networkActive != 0)
        openScreenPopup("POP_CHAT", c.S);
}

// State rows.

// The children numbered from `first` take the entries of a text table as their tooltips.
template <size_t N>
void tipsFromTable(Cobjects& w, const TextHandle (&table)[N], int first, int count, int entry0)
{
    for (int i = 0; i < count; ++i)
        if (Cobjects* child = findById(&w, first + i, -1, true))
            setTooltip(child, 0, localizedText(table, int(N), entry0 + i));
}

// 515: the order levels' names (entries 2 to 7 of the order table) on children 1 to 6.
void orderLevelTips(HookCall& c)
{
    screenState().slots[c.slot].subject = 0;
    for (int i = 1; i <= 6; ++i)
        if (Cobjects* child = findById(&c.widget, i, -1, true))
            if (const char* name = recordText(gOrderTypes[i + 1].name); name != nullptr)
                setTooltip(child, 0, name);
}

// 681: the sub-department tabs of department obUdef.
void subDepartmentTips(HookCall& c)
{
    LocalizedTexts& t = gLocalizedTexts;
    switch (c.widget.obUdef) {
    case 0: tipsFromTable(c.widget, t.lansubdept, 0, 10, 0); break;
    case 1: tipsFromTable(c.widget, t.prosubdept, 0, 10, 0); break;
    case 2: tipsFromTable(c.widget, t.ressubdept, 0, 10, 0); break;
    case 3: tipsFromTable(c.widget, t.tresubdept, 0, 10, 0); break;
    case 4: tipsFromTable(c.widget, t.stasubdept, 0, 10, 0); break;
    case 5: tipsFromTable(c.widget, t.opssubdept, 0, 10, 0); break;
    case 6: tipsFromTable(c.widget, t.defsubdept, 0, 10, 0); break;
    case 7: tipsFromTable(c.widget, t.unisubdept, 0, 10, 0); break;
    default: break;
    }
}

// 901, 909: the social programmes' or taxes' tabs, none chosen when the page opens.
void programmeTabs(HookCall& c)
{
    if (c.widget.obData == 901)
        tipsFromTable(c.widget, gLocalizedTexts.socialst, 0, 8, 0);
    else
        tipsFromTable(c.widget, gLocalizedTexts.taxest, 0, 8, 0);
    screenState().slots[c.slot].subject = -1;
    for (Cobjects* child = c.widget.firstChild; child != nullptr; child = child->next)
        if (child->obFlags & wflag::kExclusive)
            setStateBits(child, wstate::kOn, false);
}

void departmentPage3(HookCall&) { screenState().departmentPage = 3; }
void departmentPage4(HookCall&) { screenState().departmentPage = 4; }

// 1153: a resource button's tooltip is its product's name.
void productTip(HookCall& c)
{
    if (c.widget.obUdef >= 0)
        setTooltip(&c.widget, 0, LOCALIZED(products, c.widget.obUdef));
}

// 1369, 1783: the widget's value starts at 0 (and says so).
void valueFromZero(HookCall& c) { c.widget.setIntValue(0, true); }

void alwaysShown(HookCall& c) { c.shown = true; }

// 1678: the page opens with the screen's opening effect, a fading flash; opened as a popup
// (the end of a game), it waits for its answer: modal, a click beside it is refused and no
// other popup opens over it.
void openingEffect(HookCall& c)
{
    makePopupModal(c.panel.root);
    gGameApp.flashStart = plat::tickCount() | 1u;
    gGameApp.flashDuration = 250;
    if (gGameApp.currentScreen != nullptr)
        gGameApp.currentScreen->obState |= wstate::kRedraw;
}

// 1680: a page that pauses the game while it is open (never in a network game).
void pauseForPage(HookCall&)
{
    if (gGameApp.networkActive == 0)
        setGameSpeed(theWorld(), 0, false, gGameOptions);
}

} // namespace

void registerNavigationHooks()
{
    addScreenHook(HookKind::Activate, 135, stepView);
    addScreenHook(HookKind::Activate, 715, clearStartChoice);
    addScreenHook(HookKind::Activate, 1861, unitTypePopup);
    addScreenHook(HookKind::Activate, 1950, chatPopup);

    addScreenHook(HookKind::State, 515, orderLevelTips);
    addScreenHook(HookKind::State, 681, subDepartmentTips);
    addScreenHooks(HookKind::State, {901, 909}, programmeTabs);
    addScreenHook(HookKind::State, 935, departmentPage3);
    addScreenHook(HookKind::State, 1903, departmentPage4);
    addScreenHook(HookKind::State, 1153, productTip);
    addScreenHooks(HookKind::State, {1369, 1783}, valueFromZero);
    addScreenHook(HookKind::State, 1430, alwaysShown);
    addScreenHook(HookKind::State, 1678, openingEffect);
    addScreenHook(HookKind::State, 1680, pauseForPage);
    registerSharedRows();
}
