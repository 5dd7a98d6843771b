// The game screens' hook dispatch: tables from a widget's data or action code to its handler,
// filled at start-up by the screens' files by concern, the frames that prepare a handler's
// subjects (context slot, number, hex and region selectors) and write its results back, and
// the questions the screen checker asks of the tables.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CHap;
class Cobjects;
class Coblistbox;
class Cobslidebar;
class Cobstring;
class CUnitList;
class CNewsList;
struct DipOfferHalf;
struct Hex;
struct Region;
struct UnitType;

constexpr int32_t kNoInteger = 0x7FFFFFFF;
constexpr float kNoFloat = 3.1415927f;

// What one hook call works on and produces. The content hook reads and fills every field;
// the state hook the text and the four state flags; the action hooks the subjects and the
// handled and keep-open flags.
// The picture widget's type number, for rows that act only on pictures.
inline constexpr uint16_t kPictureWidget = 6;

struct HookCall {
    CHap& panel;
    Cobjects& widget;
    Cobstring* text = nullptr;      // the widget as a text widget (types 3 and 17)
    Coblistbox* list = nullptr;     // the widget as a list box (types 19 and 23)

    int slot = 0;                   // context slot k
    int32_t S = 0, V = 0;           // the slot's subject and third value (action hooks write them back)
    int32_t N = 0;                  // subject number
    CUnitList* unit = nullptr;
    const UnitType* unitType = nullptr;
    Hex* hex = nullptr;
    Region* region = nullptr;       // the subject region (never none during a game)
    int regionIndex = 0;
    CNewsList* news = nullptr;      // the subject news or mail item
    int counterpart = 0;            // the other region of a relation: the selected region, or
                                    // the local player's when the subject region is another's
    DipOfferHalf* relation = nullptr;   // the working offer's half toward the selected region

    // Results.
    int32_t integer = kNoInteger;
    float number = kNoFloat;
    const char* result = nullptr;   // text result (points at `owned` when the handler built one)
    std::string owned{};
    bool shown = true, on = false, disabled = false, locked = false;
    bool clearEdit = false;
    bool handled = true;            // action hooks: set the refresh request
    bool keepOpen = false;          // action hooks: a popup menu stays open

    std::string whole{};            // the whole of a text given cut to its widget (setTextWithin)

    void setText(std::string value) { owned = std::move(value); result = owned.c_str(); }
    // A text that may be wider than its text widget (a name a person typed): shown cut in its
    // middle to the widget's width, the whole text its tip (display's setTextWithin).
    void setTextWithin(std::string value);
};

using ScreenHook = void (*)(HookCall& call);
using NotifyHook = void (*)(CHap& panel, int32_t kind, int32_t value);

// Content, state and owner-draw handlers are keyed by obData; activate, value-changed,
// double-click and release handlers by obAction.
enum class HookKind : uint8_t { Content, State, Activate, Changed, DoubleClick, OwnerDraw, Released, Count };

// Adds one row. A code has one row of each kind: a second, different row for it is refused
// (the first stays), logged and kept for screenHookClashes(); a debug build stops on it.
void addScreenHook(HookKind kind, int code, ScreenHook handler);
void addScreenHooks(HookKind kind, std::initializer_list<int> codes, ScreenHook handler);
// Action codes that are known and deliberately do nothing of their own.
void addHandledActionCode(int code);
// Screens the code shows or opens by name (for the checker).
void addHardWiredScreen(const char* name);
// Lists whose content row draws their rows with the list's own row panel (the screen the list
// widget names): the checker asks every list of these codes to name one.
void addRowPanelLists(std::initializer_list<int> codes);
bool listDrawnWithRowPanel(int code);
// Notify handlers, each called for every notice.
void addNotifyHook(NotifyHook handler);

// Fills panelHooks() with the dispatchers and, the first time, registers the rows of the
// shell's screens. Called from wireSubsystems().
void installScreenHooks();

// The checker's questions, answered after wireSubsystems() has run.
bool screenDataCodeHandled(int code);     // content, state or owner-draw handler, or handled with no action
bool screenActionCodeHandled(int code);   // activate handler (or another action hook), or handled with no action
const std::vector<std::string>& hardWiredScreenNames();
// Every row of the tables as the checker prints it: the kind's name (Content, State, Activate,
// Changed, DoubleClick, OwnerDraw, Released, QuietData, QuietAction) and the code, by kind
// and then by code.
struct ScreenHookRow {
    const char* kind;
    int code;
};
std::vector<ScreenHookRow> screenHookRows();
// The second rows refused so far (kind and code), in the order they were offered.
const std::vector<ScreenHookRow>& screenHookClashes();
// Whether a code's rows are keyed by the widget's data code (content, state, owner draw,
// quiet data) rather than its action code.
bool dataSideHookKind(const char* kind);

// Writes a number or a text into a text widget by its number format (obDatafmt).
void writeWidgetValue(int32_t integer, float number, const char* text, bool clearEdit, Cobjects& widget);

// The value a choice widget stands for: its number in a radio group (or of the radio group's
// chosen child), else its own value.
int32_t choiceValue(const Cobjects& w);
// A radio group shows `chosen`: its value, and the one of its buttons that stands for it lit
// (without notice). Other widgets are left as they are.
void showChoice(Cobjects& w, int32_t chosen);
// The widget as a slider, or none.
Cobslidebar* sliderOf(Cobjects& w);
// The text of a hex: its name (at most 47 characters), else its column and row ("X:001 Y:012").
std::string hexNameText(const Hex* hex, uint32_t packed);
// The width of a list's panel rows: the list's width less its scroll bar.
int32_t rowWidth(const Coblistbox& list);
// The value word of a list's group header rows.
constexpr int32_t kHeaderRow = -1;

// The rows of each concern, registered by installScreenHooks.
void registerShellHooks();
void registerEconomyHooks();
void registerOptionsHooks();
void registerResearchHooks();
void registerCabinetHooks();
void registerOperationsHooks();
void registerMapOrderHooks();
void registerDiplomacyHooks();
void registerNewsHooks();
void registerScoreHooks();
void registerTipsHooks();
void registerDefenceHooks();
void registerUnitHooks();
void registerUnitListHooks();   // also the unit details' further rows
void registerUnitDetailHooks();
void registerHexMenuHooks();
void registerRulesHooks();
void registerDefenceListHooks();
void registerStateHooks();
void registerUnitTypeHooks();       // a unit type's words, pictures and statistics
void registerResearchFigureHooks(); // the research fields' spending and a research row's figures
void registerDesignFigureHooks();   // the design pages' products, branch, platforms and counts
void registerWorldTableHooks();     // order kinds, player slots, the subject hex, the outcome
void registerFormationHooks();      // formation names, the selection by design, the list choosers

// The flag badge of a region on a picture widget (its flag's cell on the sheet that holds
// it) with its name (and its leader's, for a region a person leads) as the tooltip.
void showRegionBadge(HookCall& c, const Region& region);
void registerNotifyHooks();
void registerNavigationHooks();   // the navigation and state rows of no other concern
void registerSharedRows();        // the small rows many screens share (flags, hidden, disabled)
