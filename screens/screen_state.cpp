// The game screens' shared state and its resets.
#include "screens/screen_state.h"

#include <algorithm>

#include "display/panel.h"
#include "display/widget.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/map_orders.h"
#include "screens/shell_screens.h"

ScreenState& screenState()
{
    static ScreenState state;
    return state;
}

int clampContextSlot(int k) { return std::clamp(k, 0, kContextSlots - 1); }

void resetSelectionState() { screenState().selection = ScreenSelection{}; }

void resetSessionTables()
{
    ScreenState& s = screenState();
    for (ContextSlot& slot : s.slots)
        slot = ContextSlot{};
    s.currentSlot = 0;
    s.subjectRegion = 0;
    s.panelValue = 0;
    s.department = 0;
    s.departmentPage = 0;
    std::fill(std::begin(s.subDepartmentTab), std::end(s.subDepartmentTab), 0);
    s.lobbyPage = 0;
    s.lobbyStage = 0;
    s.speedPanelFlags = 0;
    s.lockFlag = false;
    resetMapOrders();
}

void selectDepartment(int department)
{
    ScreenState& s = screenState();
    if (department < 0 || department >= kDepartments)
        department = 0;
    if (department != kUnitsDepartment)
        clearUnitSelection();
    s.department = department;
    if (desktop().root == nullptr)
        return;
    // The tab of the department on and the others off, in the title bar's tab strip.
    if (CHap* bar = findScreen("TITLEBAR"); bar != nullptr && bar->root != nullptr) {
        for (int d = 0; d < kDepartments; ++d) {
            char name[8] = {'D', 'E', 'P', 'T', char('0' + d), 0};
            if (Cobjects* tab = findByName(bar->root, name, -1))
                setStateBits(tab, wstate::kOn, d == department);
        }
    }
    gGameApp.requestRefresh();
}
