// The map menu's facility and marker entries: each shows its department's page for the
// clicked hex and opens the hex's menu of that kind.
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"

namespace {

constexpr int kLandDepartment = 0, kOperationsDepartment = 5;

// The department shown on its sub-page, then the menu opened with the widget's value.
void openHexMenu(HookCall& c, int department, int subPage, const char* menu)
{
    screenState().subDepartmentTab[department] = subPage;
    selectDepartment(department);
    openScreenPopup(menu, c.widget.obUdef);
}

void openFacilityMenu(HookCall& c) { openHexMenu(c, kLandDepartment, 0, "POPUPMENUMAPF"); }
void openMarkerMenu(HookCall& c) { openHexMenu(c, kOperationsDepartment, 1, "POPUPMENUMAPH"); }

} // namespace

void registerHexMenuHooks()
{
    addScreenHook(HookKind::Activate, 21, openFacilityMenu);
    addScreenHook(HookKind::Activate, 41, openMarkerMenu);
    for (const char* name : {"POPUPMENUMAPF", "POPUPMENUMAPH"})
        addHardWiredScreen(name);
}
