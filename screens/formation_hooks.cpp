// The Forces page's formations and choosers: naming a formation (its name is entry n of the
// world's kind table, kept in saved games), the map selection narrowed to the chosen design,
// and the region and hex list choosers' department switches.
#include <algorithm>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "core/text_chars.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "mapview/map_orders.h"
#include "platform/threads.h"
#include "screens/key_lock.h"
#include "screens/list_filter.h"
#include "screens/map_orders.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "military/unit_types.h"
#include "world/hex.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

// The name typed into a formation's name field (the popup's text buffer).
std::string& typedFormationName()
{
    static std::string name;
    return name;
}

// A formation the local player may name: a number in range that a live unit of the local
// region carries.
bool ownFormation(World& world, int32_t number)
{
    if (number <= 0 || number > kLastFormation)
        return false;
    for (const CLListItem* i = world.units.first; i != nullptr; i = i->next) {
        const auto* u = static_cast<const CUnitList*>(i);
        if (u->formation == number && u->owner == world.state.localRegion && unitLive(*u))
            return true;
    }
    return false;
}

// State 1898: the name field opens with the formation's name (the panel's value), the name
// held chosen so that typing replaces it; it takes the keyboard.
void nameFieldOpened(HookCall& c)
{
    World& world = theWorld();
    const int32_t n = c.panel.showValue;
    const char* name = n > 0 && n < kKindEntries ? recordText(world.kinds[n].name) : nullptr;
    typedFormationName() = name != nullptr ? name : "";
    c.setText(typedFormationName());
    if (c.widget.type == 17) {
        auto& edit = static_cast<Cobedit&>(c.widget);
        edit.caret = int32_t(typedFormationName().size());
        edit.selectStart = 0;
        focusWidget(&edit, 0, 0, 0);
    }
}

// Content 1898: the field keeps what is typed.
void nameFieldKept(HookCall& c)
{
    c.clearEdit = false;
    c.setText(typedFormationName());
}

// Value changed 1898: the typed name (at most a kind name's length is ever stored).
void nameTyped(HookCall& c)
{
    const char* text = c.text != nullptr ? textOf(c.text) : nullptr;
    typedFormationName() = text != nullptr ? headOfWholeChars(text, 259) : std::string();
}

// Activate 1898, 1899: the formation of the panel takes the typed name (obUdef 0) or loses
// its name (any other value); 1898 closes the panel, 1899 leaves it open. Only a formation of
// the local player's live units is named, under the world lock.
void nameFormation(HookCall& c)
{
    World& world = theWorld();
    {
        plat::Lock lock(world.worldLock);
        const int32_t n = c.panel.showValue;
        if (ownFormation(world, n))
            world.setKindName(n, c.widget.obUdef == 0 ? typedFormationName().c_str() : nullptr);
    }
    if (c.widget.obAction == 1898)
        c.panel.closePopup(false);
}

// The gathered units as the map's selection, narrowed by the view: 0 every gathered unit, 1
// those of the design chosen on the defence pages.
int32_t& gatheredView()
{
    static int32_t view = 0;
    return view;
}

// Content 530: on while the selection keeps to the chosen design.
void designViewShown(HookCall& c) { c.on = gatheredView() != 0; }

// Value changed 530: the view becomes the switch's state; the gathered list is copied, the
// view applied to it and the selection refreshed.
void designViewChanged(HookCall& c)
{
    World& world = theWorld();
    plat::Lock lock(world.worldLock);
    gatheredView() = (c.widget.obState & wstate::kOn) ? 1 : 0;
    MapOrderState& m = mapOrders();
    const std::vector<SelectedUnit> gathered = m.gathered;
    const UnitType* design = screenState().selection.pickedUnitType;
    m.selection.clear();
    for (const SelectedUnit& s : gathered) {
        const CUnitList* u = world.unitFromHandle(s.handle);
        if (u == nullptr || !unitLive(*u))
            continue;
        if (gatheredView() == 1 && (design == nullptr || unitTypeById(world, u->unitType) != design))
            continue;
        m.selection.push_back(s);
    }
    applySelection(false);
}

// The operations department with one of its sub-tabs.
void showOperationsTab(int tab)
{
    constexpr int kOperations = 5;
    screenState().subDepartmentTab[kOperations] = tab;
    selectDepartment(kOperations);
}

// Activate 816: the hex list chooser: the list view follows the list's kind; a list that
// switches departments (bit 0 of its value) shows the chosen hex (kind 1), the land page
// (kind 1 without a row), the operations' third or fourth page (kinds 3 and 4).
void hexListChosen(HookCall& c)
{
    if (c.list == nullptr)
        return;
    const int kind = c.list->listKind;
    listFilterState().view = std::clamp(kind - 1, 0, kListViews - 1);
    if (!(c.list->obUdef & 0x1))
        return;
    const Cobjects* row = c.list->selected;
    if (kind == 1 && row != nullptr && row->groupValue != kHeaderRow) {
        World& world = theWorld();
        const uint32_t packed = uint32_t(row->obUdef);
        if (world.hexAt(packedHexX(packed), packedHexY(packed)) != nullptr)
            setCursorHexPacked(packed);
    } else if (kind == 1) {
        showOperationsTab(1);
    } else if (kind == 3 || kind == 4) {
        if (kind == 4 && row != nullptr)
            screenState().selection.selectedListValue = row->obUdef - 10;
        showOperationsTab(kind == 3 ? 4 : 5);
    }
}

// Activate 815: the region list chooser: a list of the player's own region (bit 1 of its value)
// makes the local region the selected one; the key lock of the set-up's region choice is
// released once the player's own region (or none) is chosen.
void regionListChosen(HookCall& c)
{
    if (c.list == nullptr)
        return;
    World& world = theWorld();
    ScreenSelection& sel = screenState().selection;
    if (c.list->obUdef & 0x2)
        sel.selectedRegion = int32_t(world.state.localRegion);
    const int32_t row = c.list->selected != nullptr ? c.list->selected->obUdef : -1;
    if (gKeyLock && (sel.selectedRegion == int32_t(world.state.localRegion) ||
                     row == int32_t(world.state.localRegion) || row == 0))
        gKeyLock = false;
}

} // namespace

void openFormationName(int32_t number)
{
    if (number > 0 && number <= kLastFormation)
        openScreenPopup("POP_FORM", number);
}

void registerFormationHooks()
{
    addScreenHook(HookKind::State, 1898, nameFieldOpened);
    addScreenHook(HookKind::Content, 1898, nameFieldKept);
    addScreenHook(HookKind::Changed, 1898, nameTyped);
    addScreenHooks(HookKind::Activate, {1898, 1899}, nameFormation);
    addHardWiredScreen("POP_FORM");
    addScreenHook(HookKind::Content, 530, designViewShown);
    addScreenHook(HookKind::Changed, 530, designViewChanged);
    addScreenHook(HookKind::Activate, 816, hexListChosen);
    addScreenHook(HookKind::Activate, 815, regionListChosen);
}
