// The small content rows that many screens share: widgets that follow a flag of the screens'
// state (the list mode, the lock, the map panel's mode, the unit selection), buttons that wait
// for a chosen row, pictures whose frame is the subject number, strips of tabs that light the
// choice their context slot keeps, and the widgets a code keeps hidden; with the state rows
// that reset a value when their page is laid out.
#include <algorithm>

#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_types.h"
#include "mapview/map_view.h"
#include "screens/game_app.h"
#include "screens/map_orders.h"
#include "screens/screen_helpers.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/world.h"

namespace {

// The screens' flag word: bit 2 a list shown in its second mode, bit 3 a list that is empty.
constexpr uint32_t kListModeBit = 0x4;

bool listMode() { return (gGameApp.screenFlags.load() & kListModeBit) != 0; }

void hidden(HookCall& c) { c.shown = false; }
void disabled(HookCall& c) { c.disabled = true; }
void panelValueOn(HookCall& c) { c.on = c.panel.showValue != 0; }

// A picture whose frame is the subject number.
void frameOfNumber(HookCall& c)
{
    if (c.widget.type == kPictureWidget)
        c.widget.u.picture.currframe = std::max(0, c.N);
}

// Buttons that act on the chosen rows of context slot k's list.
void needsSelection(HookCall& c) { c.disabled = screenState().slots[c.slot].hasSelection == 0; }

// Buttons that act on every row of context slot k's list.
void needsRows(HookCall& c)
{
    const Coblistbox* list = screenState().slots[c.slot].listBox;
    c.disabled = list == nullptr || list->rows == nullptr || list->rows->firstChild == nullptr;
}

void shownUnlocked(HookCall& c) { c.shown = !screenState().lockFlag; }
// 1789: a menu button that the lock bars when it says so (obUdef).
void shownUnlessBarred(HookCall& c) { c.shown = !(c.widget.obUdef != 0 && screenState().lockFlag); }

void shownWithUnits(HookCall& c) { c.shown = !selectedUnits().empty(); }

void shownInListMode(HookCall& c) { c.shown = listMode(); }
void onOutsideListMode(HookCall& c) { c.on = !listMode(); }

// The map panel's mode: 0 the map's own panel, else the list in its place.
void shownWithMapPanel(HookCall& c) { c.shown = screenState().mapPanelMode == 0; }
void shownWithListPanel(HookCall& c) { c.shown = screenState().mapPanelMode != 0; }

void shownWithNumber(HookCall& c) { c.shown = c.N != 0; }
void shownWithoutNumber(HookCall& c) { c.shown = c.N == 0; }
void shownWithPositiveNumber(HookCall& c) { c.shown = c.N > 0; }
void shownWithSubject(HookCall& c) { c.shown = screenState().slots[c.slot].subject != 0; }

// 859, 991: a strip of tabs lights the tab of the number N (with the number selector 1, the
// choice its context slot keeps), without notice.
void choiceOfNumber(HookCall& c) { showChoice(c.widget, c.N); }

// 1546: the world's people, while the scenario list has a row chosen.
void worldPeople(HookCall& c)
{
    c.shown = screenState().slots[c.slot].hasSelection != 0;
    c.integer = int32_t(std::min(theWorld().state.worldPopulation, 2.0e9f));
}

// 1675: the game minutes played, as a plain number.
void minutesPlayed(HookCall& c) { c.integer = int32_t(theWorld().state.minuteCounter & 0x7FFFFFFFu); }

void interfaceText12(HookCall& c) { c.setText(LOCALIZED(uitext, 12)); }

// The form of government a new game's region starts under: the one chosen on the set-up page,
// else the region's own.
int startingGovernment()
{
    World& world = theWorld();
    if (world.setupChoice.made && world.setupChoice.govtype != 0)
        return world.setupChoice.govtype;
    const Region* local = world.region(int(world.state.localRegion));
    return local != nullptr ? local->govtype : 0;
}

// 1508: a form of government's name (the row after the widget's number: 0 is none), lit on the
// set-up page while it is the one the region will start under.
void governmentName(HookCall& c)
{
    c.setText(LOCALIZED(govtype, c.N + 1));
    c.on = gGameApp.mode != kAppGameRunning && c.N + 1 == startingGovernment();
}

// 1891: a department's quick menu inside the widget: four pages for the land department
// (row 0), one for production (row 1); an empty place hides the widget.
void quickMenu(HookCall& c)
{
    static constexpr const char* kQuickMenus[2][4] = {{"LAN1_Q1", "LAN1_Q2", "LAN1_Q3", "LAN1_Q4"},
                                                      {"PRO1_Q1", nullptr, nullptr, nullptr}};
    const int page = screenState().quickMenuPage;
    const char* name = c.N >= 0 && c.N < 2 && page >= 0 && page <= 3 ? kQuickMenus[c.N][page] : nullptr;
    CHap* screen = name != nullptr ? findScreen(name) : nullptr;
    c.shown = screen != nullptr;
    if (c.shown && (screen->root == nullptr || screen->root->parent != &c.widget))
        showScreen(name, 0, &c.widget);
}

// 1935: the host of the panel and the map's frame (the map box's widget) drawn clear, without
// fill or edge, so that nothing the screens paint lies over the map around the panel.
void clearMapFrame(HookCall& c)
{
    constexpr int32_t kClearStyle = 6;
    if (c.panel.root != nullptr && c.panel.root->parent != nullptr)
        c.panel.root->parent->obStyle = kClearStyle;
    if (Cobjects* frame = mapBoxPanel().root)
        frame->obStyle = kClearStyle;
}

// 1506: the pending message with more to show. The screens queue no such messages: the
// widget stays hidden.
void pendingMessageShown(HookCall& c) { c.shown = false; }

// State rows.

// 1116: a console line laid out again when its page opens.
void layoutAgain(HookCall& c) { c.widget.obState |= wstate::kRedraw; }
// 1748: the game-speed panel's list-mode bit.
void speedPanelListMode(HookCall&) { screenState().speedPanelFlags |= kListModeBit; }

// Value-changed rows.

// 515, 991, 1580: the slot's subject is the widget's number.
void subjectIsNumber(HookCall& c) { c.S = choiceValue(c.widget); }
// 1691, 1692, 1693, 1778, 1779: the slot's subject is the picked row's value.
void subjectIsRow(HookCall& c) { c.S = c.list != nullptr ? c.list->getValue() : 0; }

// 681: the sub-department tab remembered for department obUdef; the selection starts afresh.
void subDepartmentChosen(HookCall& c)
{
    const int department = c.widget.obUdef;
    if (department >= 0 && department < kDepartments)
        screenState().subDepartmentTab[department] = choiceValue(c.widget);
    resetSelectionState();
}

// The form of government chosen for a new game (entries 1 to 5 of the government names): the
// rest of the choice starts from the local region's own values.
void chooseGovernment(int32_t type)
{
    if (type < 1 || type > 5)
        return;
    beginSetupChoice(theWorld()).govtype = uint8_t(type);
}
// Activate 1504: the button's number (its place in its strip) + 1; value-changed 1504: the
// number of a strip or a list whose value is the form of government. A button's own change
// chooses nothing: its text is written (with notice) every time its strip is filled, and only
// its press is the player's choice.
void governmentPressed(HookCall& c) { chooseGovernment(choiceValue(c.widget) + 1); }
void governmentChanged(HookCall& c)
{
    if ((c.widget.obFlags & wflag::kRadioGroup) || c.list != nullptr)
        chooseGovernment(choiceValue(c.widget));
}

// Activate 1748: the list's second mode ends.
void leaveListMode(HookCall&) { gGameApp.screenFlags.fetch_and(~kListModeBit); }

} // namespace

void registerSharedRows()
{
    addScreenHooks(HookKind::Content,
                   {248, 1003, 1126, 1281, 1294, 1323, 1390, 1391, 1394, 1419, 1454, 1455, 1504, 1536, 1538, 1548, 1549,
                    1569, 1574, 1609, 1679, 1688, 1689, 1694, 1734, 1735, 1737, 1755, 1765, 1788, 1857, 1879,
                    1887, 1889, 1902, 1904},
                   hidden);
    addScreenHook(HookKind::Content, 1396, disabled);
    addScreenHook(HookKind::Content, 1125, panelValueOn);
    addScreenHooks(HookKind::Content, {1186, 1272, 1309, 1988}, frameOfNumber);
    addScreenHooks(HookKind::Content, {1192, 1193, 1197, 1209, 1892, 1893, 1894, 1897, 1932, 1979}, needsSelection);
    addScreenHook(HookKind::Content, 1291, needsRows);
    addScreenHook(HookKind::Content, 1261, shownUnlocked);
    addScreenHook(HookKind::Content, 1789, shownUnlessBarred);
    addScreenHooks(HookKind::Content, {1650, 1895, 1896}, shownWithUnits);
    addScreenHook(HookKind::Content, 1748, shownInListMode);
    addScreenHook(HookKind::Content, 1791, onOutsideListMode);
    addScreenHook(HookKind::Content, 1753, shownWithMapPanel);
    addScreenHook(HookKind::Content, 1888, shownWithListPanel);
    addScreenHook(HookKind::Content, 1853, shownWithNumber);
    addScreenHook(HookKind::Content, 1907, shownWithoutNumber);
    addScreenHook(HookKind::Content, 1606, shownWithPositiveNumber);
    addScreenHook(HookKind::Content, 1999, shownWithSubject);
    addScreenHooks(HookKind::Content, {859, 991}, choiceOfNumber);
    addScreenHook(HookKind::Content, 1546, worldPeople);
    addScreenHook(HookKind::Content, 1675, minutesPlayed);
    addScreenHook(HookKind::Content, 1936, interfaceText12);
    addScreenHook(HookKind::Content, 1508, governmentName);
    addScreenHook(HookKind::Content, 1891, quickMenu);
    addScreenHook(HookKind::Content, 1506, pendingMessageShown);
    addScreenHook(HookKind::Content, 1935, clearMapFrame);

    addScreenHook(HookKind::State, 1116, layoutAgain);

    addScreenHooks(HookKind::Changed, {515, 991, 1580}, subjectIsNumber);
    addScreenHooks(HookKind::Changed, {1691, 1692, 1693, 1778, 1779}, subjectIsRow);
    addScreenHook(HookKind::Changed, 681, subDepartmentChosen);
    addScreenHook(HookKind::Activate, 1504, governmentPressed);
    addScreenHook(HookKind::Changed, 1504, governmentChanged);
    addScreenHook(HookKind::Activate, 1748, leaveListMode);
    addScreenHook(HookKind::State, 1748, speedPanelListMode);
}
