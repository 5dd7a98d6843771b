// Screen and widget definition records (sections HAPS and HAPOB of the screen files): the
// persisted part of a panel (CHap, display/panel.h) and of a widget (Cobjects, display/widget.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/record_text.h"

class CHap;
class Cobjects;

#pragma pack(push, 1)

// One panel of a screen file.
struct ScreenDef {
    TextHandle hapname;
    uint32_t flags;            // bit 0 autorefresh, bit 3 opened as a popup menu
    TextHandle defaultparhap;  // screen that hosts the panel by default
    TextHandle defaultparob;   // widget of that screen that hosts it
    TextHandle buildnotes;
};

// One widget of a screen file. The fields from 80 on belong to one widget type each and
// share their storage; the type code decides which of them a record carries.
struct WidgetDef {
    uint16_t type;             // 0..23, the record's header value
    int16_t obSysuse;          // number inside its screen
    int16_t obSyspar;          // number of the parent widget
    uint16_t reserved6;
    TextHandle obName;
    uint32_t obFlags;
    uint32_t obState;
    int32_t obStyle;
    int32_t obUdef;
    TextHandle obUdefxp;
    uint8_t obUdefxc[4];
    int32_t obAction;
    int32_t obData;
    int32_t obDatafmt;
    TextHandle toolTip;
    TextHandle toolTipSel;
    TextHandle toolTipGrid;
    TextHandle hapname;        // owner panel by name
    int32_t obRect[4];         // left, top, right, bottom
    union {
        struct {               // text widgets (types 3 and 17)
            TextHandle teText;
            TextHandle teTextSel;
            TextHandle teTmplt;
            int32_t teLen;
            int32_t teJust;
            uint32_t teEditFlags;   // type 17 only
        } text;
        struct {               // picture widgets (type 6)
            int32_t bitmapstyles[2];
            int32_t currframe;
            uint8_t unused[12];
        } picture;
        struct {               // sliders (type 21)
            float botredrange;
            float topredrange;
            float numstops;
            float tabsize;
            float expnum;
            int32_t imax;
        } slider;
        struct {               // list boxes (type 19)
            int32_t defaultstyle;
            TextHandle headerhap;
            uint8_t unused[16];
        } list;
    } u;
};

#pragma pack(pop)

static_assert(sizeof(ScreenDef) == 20);
static_assert(sizeof(WidgetDef) == 104);
static_assert(offsetof(WidgetDef, obRect) == 64);
static_assert(offsetof(WidgetDef, u) == 80);

constexpr int kWidgetTypeCount = 24;

// A new zero-filled panel at the head of the screen registry.
ScreenDef* createScreenDef();
// A new widget of the type code's class (defaults set), or null for a code without a class.
WidgetDef* createWidget(int type);
// Runs when a panel's or a widget's lines are read: links them into screens.
void resolveScreenLinks(ScreenDef& screen);
void resolveWidgetLinks(WidgetDef& widget);
// The name of the screen a screen-reference field holds, or null.
const char* screenReferenceName(TextHandle reference);

// The panels of the registry (newest first) and the widgets the reader made (for tests).
size_t screenDefCount();
ScreenDef* screenDefAt(size_t i);
size_t widgetDefCount();
WidgetDef* widgetDefAt(size_t i);
// Deletes every panel and every widget the reader made, with their texts.
void releaseScreenDefs();

// Translates a widget's three tooltips unless bit 31 of its flags is set; a text widget
// (type 3) also has its text translated with its length limit as the minimum (the limit
// becomes the result) and then its selected text with that limit.
void translateWidgetTexts(WidgetDef& widget);

// ---- The rules a screen file must keep ----

// Why a style number cannot be a widget's style (outside the style table, or an empty row of
// it); empty when it can.
std::string styleNumberProblem(int32_t style);
// The loader applies them to every record it reads (a screen file from a mod is untrusted):
// a record that breaks a rule marked leaveOut is left out with a log line, the others are
// only reported. The screen checker (tools/check_screens) applies the same rules, plus the
// ones that need the whole game folder, to every bundled screen.

constexpr int kScreenNameLength = 12;     // only this many characters take part in look-ups
// A panel is found by its whole name, which is also its file's name: the game's own screens
// reach 15 characters ("POPUPMENUMAPU_A").
constexpr int kPanelNameLength = 15;
constexpr int32_t kMaxTextCapacity = 4096;
// A flags bit the toolkit gives no behaviour: the screen's author laid this widget over (or
// under) its siblings on purpose (alternatives shown one at a time, a label on a picture). The
// checker's overlap report passes every pair it is part of.
constexpr uint32_t kIntendedOverlay = 0x2;
constexpr int32_t kMaxScreenCoordinate = 16384;

struct ScreenProblem {
    bool leaveOut = false;   // the record cannot be shown safely
    std::string text;
};
// A widget record as read, before it is linked. The style and bitmap rows are looked up in
// the tables as they stand (an empty row draws nothing).
std::vector<ScreenProblem> widgetRecordProblems(const WidgetDef& widget);
std::vector<ScreenProblem> panelRecordProblems(const ScreenDef& panel);

// Where the loader's reports go (the panel the record belongs to, and the report): the
// session log unless a checker collects them.
using ScreenProblemSink = std::function<void(const std::string& panel, const std::string& text)>;
void setScreenProblemSink(ScreenProblemSink sink);

// The screen names a widget refers to: each name of its extra-text screen list (values
// separated by "," or ";", quotes allowed), its header screen, and its tooltip screens when
// its flags say the tooltips name screens.
std::vector<std::string> widgetScreenReferences(const WidgetDef& widget);
std::vector<std::string> splitScreenList(const std::string& list);

// The lines of a screen file that do not parse: an unknown section or widget type, a key
// that is not one of its record's (or belongs to another widget type), a value of the wrong
// kind or count, an unclosed quote. "line N: ..." each.
std::vector<std::string> screenFileSyntaxProblems(const std::string& text);
// The panel names a screen file's HAPS records give, in file order.
std::vector<std::string> screenFilePanelNames(const std::string& text);

// What the whole-folder check needs from the code above the toolkit.
struct ScreenCheckContext {
    std::function<bool(int)> dataCodeHandled;     // a content, state or owner-draw handler
    std::function<bool(int)> actionCodeHandled;   // an activate (or other action) handler
    std::vector<std::string> codeScreens;         // screens the code shows or opens by name
    std::vector<std::string> ownCodeScreens;      // screens whose panel class reads its own codes
    // The list codes whose content draws the list's rows with its own row panel: a list of such
    // a code that names no screen for its rows could never show one (a problem).
    std::function<bool(int)> listDrawnWithRowPanel;
    // Known gaps that later work fills: screens the code names that are not made yet, and codes
    // the screens carry whose handler is not written yet. Each is reported as waiting, not as a
    // problem; one that is no longer missing is a problem (take it off the list).
    std::vector<std::string> waitingScreens;
    std::vector<int> waitingCodes;
    std::vector<std::string>* waiting = nullptr;  // where the waiting lines go, when given
    // Two visible sibling widgets of one panel that overlap (neither marked kIntendedOverlay)
    // are problems, and so is a text that runs past its widget in the loaded fonts. (A panel
    // shown in a host widget takes the host's children off first.)
    bool reportOverlaps = true;
    // Where the codes the checked widgets carry go, when given (the screens with codes of
    // their own left out).
    std::set<int>* dataCodesPlaced = nullptr;
    std::set<int>* actionCodesPlaced = nullptr;
    // The action code of a choice button (0: none): its data code is the value code its
    // drop-down list runs, so it counts as a placed action code.
    int dropDownAction = 0;
};
// Checks every screen file in the screen folder (game form, "HAPSQV\\"): the syntax, the
// loader's record rules, parents and owners, names past 12 characters, style and bitmap
// rows, that every screen named by a widget, a panel's host or the code resolves by the
// find rule (its own file, or the screen cache "HAPCACHE"), that every data and action
// code has a handler, that every list has room for its scroll bar (its arrows alone, at
// least) and names its row panel when its code draws rows with one, and (unless told not to)
// that no two visible siblings overlap. Returns "FILE: problem" lines; empty when all is well. Loads the
// screens into the registry and releases them again.
std::vector<std::string> checkScreenFolder(const std::string& folder, const ScreenCheckContext& context);

// The overlaps of one panel as the checker reports them ("A and B overlap at X,Y WxH"): pairs
// of visible children of one parent, both of the panel, neither marked kIntendedOverlay. A
// widget is visible unless its definition hides it, it has no area or it is an empty null
// widget.
std::vector<std::string> panelOverlaps(const CHap& panel);
// The texts of one panel that run past their widget: a visible text widget's own text (and
// its text while on), measured in its style's font, wider than the widget. A style whose font
// is not loaded is not measured; a widget marked kIntendedOverlay is passed over.
std::vector<std::string> panelTextOverruns(const CHap& panel);
// Loads every screen file of the folder in turn (from a clean registry) and visits each
// widget of the panels the file made, not those of another panel shown inside them, with the
// file's name; the registry is left clean.
void forEachScreenFileWidget(const std::string& folder,
                             const std::function<void(const std::string& file, CHap& panel, Cobjects& widget)>& visit);
// The width of a text (its widest line) drawn in a style's font; -1 when the style has no
// font loaded to measure with, 0 for an empty text.
int32_t textWidthInStyle(uint32_t style, const char* text);
// How far a text drawn in the widget's style reaches past the widget's right edge; 0 when it
// fits, or when the style has no font loaded to measure with.
int32_t textOverrun(const Cobjects& w, const char* text);
