// The game screens' shared state and its resets.
#include "screens/screen_state.h"

#include <algorithm>
#include <string_view>

#include "display/panel.h"
#include "display/widget.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/list_filter.h"
#include "screens/map_orders.h"
#include "screens/research_hooks.h"
#include "screens/screen_helpers.h"
#include "screens/shell_screens.h"
#include "world/world.h"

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
    // The distance tool measured on the ended game's map: the next game (a loaded one too)
    // starts with it off, its links figure the chosen hex's own.
    s.measuring = false;
    s.measureStart = 0;
    // The subjects the pages chose belong to the ended game too, and so do the pages' own
    // choices: the next game (a loaded one too) opens every page on its first tab, as a first
    // start does.
    forgetChosenTechnology();
    listFilterState() = ListFilterState{};
    s.minimapMode = 0;
    s.screenView = 0;
    s.viewSelector = 0;
    s.viewFlags = 0;
    s.mapPanelMode = 0;
    s.quickMenuPage = 0;
    resetMapOrders();
}

namespace {
// Marks the department chosen: its tab on, the others off. The tab that is on shows its on look
// under the mouse too; only the others light up when hovered. Returns the chosen tab.
Cobjects* markDepartment(int department)
{
    ScreenState& s = screenState();
    if (department < 0 || department >= kDepartments)
        department = 0;
    if (department != kUnitsDepartment)
        clearUnitSelection();
    s.department = department;
    if (desktop().root == nullptr)
        return nullptr;
    Cobjects* chosen = nullptr;
    if (CHap* bar = findScreen("TITLEBAR"); bar != nullptr && bar->root != nullptr) {
        for (int d = 0; d < kDepartments; ++d) {
            char name[8] = {'D', 'E', 'P', 'T', char('0' + d), 0};
            Cobjects* tab = findByName(bar->root, name, -1);
            if (tab == nullptr)
                continue;
            setStateBits(tab, wstate::kOn, d == department);
            setFlagBits(tab, wflag::kHoverLook, d != department);
            tab->obState |= wstate::kRedraw;
            if (d == department) {
                chosen = tab;
                if (tab->parent != nullptr && (tab->parent->obFlags & wflag::kRadioGroup))
                    tab->parent->groupValue = tab->obUdef;
            }
        }
    }
    gGameApp.requestRefresh();
    return chosen;
}

// The bottom bar's host of the department pages; none without the game screens.
Cobjects* departmentHost()
{
    CHap* bar = desktop().root != nullptr ? findScreen("GAM_MAIN") : nullptr;
    return bar != nullptr && bar->root != nullptr ? findByName(bar->root, "DEPTHOST", -1) : nullptr;
}

// Whether the bottom bar shows a department page (the first game screen shows none yet).
bool departmentPageShown()
{
    const Cobjects* host = departmentHost();
    return host == nullptr || host->firstChild != nullptr;
}
} // namespace

const CHap* shownDepartmentPage()
{
    const Cobjects* host = departmentHost();
    return host != nullptr && host->firstChild != nullptr ? host->firstChild->owner : nullptr;
}

int departmentOfPage(const char* page)
{
    CHap* bar = desktop().root != nullptr && page != nullptr && *page != '\0' ? findScreen("TITLEBAR") : nullptr;
    if (bar == nullptr || bar->root == nullptr)
        return -1;
    for (int d = 0; d < kDepartments; ++d) {
        const char name[] = {'D', 'E', 'P', 'T', char('0' + d), 0};
        const Cobjects* tab = findByName(bar->root, name, -1);
        const char* opens = tab != nullptr ? recordText(tab->obUdefxp) : nullptr;
        if (opens != nullptr && std::string_view(opens) == page)
            return d;
    }
    return -1;
}

void selectDepartment(int department) { selectDepartmentPage(department, false); }

void selectDepartmentPage(int department, bool reopen)
{
    // Another department, or none shown yet: the tab is acted on as a click acts on it, so that
    // its page opens in the bottom bar (the tab strip's own change is not raised, so this does
    // not come back here). The department shown already keeps the page it is on.
    const int before = screenState().department;
    // Without the desktop (a game run with no window) no screen is looked at: looking one up
    // would load it.
    const bool pageShown = desktop().root == nullptr || departmentPageShown();
    Cobjects* tab = markDepartment(department);
    if (tab != nullptr && tab->owner != nullptr && (reopen || screenState().department != before || !pageShown))
        tab->owner->activateWidget(tab);
}

void departmentTabChosen(int department)
{
    const int before = screenState().department;
    markDepartment(department);
    if (screenState().department != before)
        playDepartmentCue(theWorld());
}
