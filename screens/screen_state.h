// The game screens' shared state: the context slots the hooks read and write, the selection
// the screens share, the department shown, and the operations that reset them when a game
// starts or ends.
#pragma once
#include <cstdint>

class CHap;
class Coblistbox;
struct Hex;
class CUnitList;
struct UnitType;

constexpr int kContextSlots = 100;

// One context slot: what a group of widgets is about (a region, a unit, a list row's id).
struct ContextSlot {
    int32_t subject = 0;
    int32_t hasSelection = 0;
    int32_t third = 0;
    Coblistbox* listBox = nullptr;   // the list box that last filled the slot
};

// The selection the screens share; every field is cleared when a game session starts or ends.
struct ScreenSelection {
    Hex* cursorHex = nullptr;
    Hex* hoverHex = nullptr;
    const UnitType* pickedUnitType = nullptr;
    const UnitType* secondUnitType = nullptr;
    CUnitList* pickedUnit = nullptr;
    CUnitList* focusUnit = nullptr;
    int32_t pickedUnitClass = 0;
    int32_t selectedRegion = 0;
    int32_t secondRegion = 0;
    int32_t popupSubject = 0;
    int32_t selectedNews = 0;
    int32_t selectedMail = 0;
    int32_t selectedListValue = 0;
};

// Departments: 0 land, 1 production and trade, 2 research, 3 treasury, 4 state and diplomacy,
// 5 operations, 6 defence, 7 units.
constexpr int kDepartments = 8;
constexpr int kUnitsDepartment = 7;

struct ScreenState {
    ContextSlot slots[kContextSlots];
    int currentSlot = 0;            // the slot of the evaluation running now
    int subjectRegion = 0;          // the subject region index of that evaluation
    int32_t panelValue = 0;         // the show value of the panel evaluated or acted on last
    ScreenSelection selection;
    int department = 0;             // the department shown
    int departmentPage = 0;
    int subDepartmentTab[kDepartments] = {};   // the sub-department tab remembered per department
    float dayDivisor = 1.0f;        // 365 under the per-day money option, else 1
    bool lockFlag = false;          // the screens' lock flag (interface barred)
    uint32_t speedPanelFlags = 0;
    int32_t lobbyPage = 0;
    int32_t lobbyStage = 0;
    int32_t mapSetting = 0;         // the options' map setting, copied at game start
    int chosenSpeed = 1;            // the speed level the speed buttons chose (1..6)
    uint32_t viewFlags = 0;         // bit 0: the department pages show their further figures
    int32_t screenView = 0;         // the game screen's view number: the score list's order (0 by rank, 1 by name)
    int32_t popupMenuOwner = 0;     // the show value of the panel that opened the popup menu
    int32_t settingsValues[4] = {}; // the settings page's four stored numbers
    float orderPanelValues[3] = {}; // the order panel's three stored values
    int32_t viewSelector = 0;       // the five-way view selector, 0 to 4
    int32_t mapPanelMode = 0;
    bool measuring = false;         // the distance tool is on
    uint32_t measureStart = 0;      // the hex measured from (packed; 0: none yet)
    int32_t quickMenuPage = 0;      // the department quick menu's page, 0 to 3       // 0 the map's own panel, else a list in its place
    int32_t minimapMode = 0;        // the minimap's place shows the minimap (0), the mail (1) or the mail's choices (2)
};
ScreenState& screenState();

// Clamps a context-slot byte: above 99 counts as 99, below 0 as 0.
int clampContextSlot(int k);

// Clears the selection (hexes, units, regions, news) the screens hold.
void resetSelectionState();
// The zeroed session tables of the screens: context slots, the department, the lobby values,
// the distance tool, the technology chosen in the research lists, and the pages' own choices
// (the lists' choices, the minimap's mode, a list's order, the further figures).
void resetSessionTables();
// Shows a department of the game screen: its tab on and its page open in the bottom bar. The
// unit selection is kept only for the units department. Out-of-range numbers fall back to 0.
void selectDepartment(int department);
// The same, with reopen: the department's first page even when it is the department shown
// (a game starting).
void selectDepartmentPage(int department, bool reopen);
// The department whose title-bar tab opens the named page (its first page); -1 for none, and
// without the game screens.
int departmentOfPage(const char* page);
// The same for a tab the person switched on, which has opened its page already.
void departmentTabChosen(int department);
// The panel of the department page the bottom bar shows (none before the first is shown, or
// without the game screens).
const CHap* shownDepartmentPage();
