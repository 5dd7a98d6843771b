// The screen builder: its panel's hooks, the property codes, the commands and the edited
// screen kept out of the registry.
#include "display/builder.h"
#include "world/user_files.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/app_window.h"
#include "core/log.h"
#include "display/display.h"
#include "display/drawing.h"
#include "display/fonts.h"
#include "display/interaction.h"
#include "display/screen_defs.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "world/dataload.h"

namespace {

constexpr size_t kScreenNameMax = 63;
constexpr const char* kBackupFolder = "AUTOBACKUP";

// The edited screen: a panel of its own class so that a click on one of its widgets
// selects it. Its hooks otherwise do nothing: the edited screen only shows itself.
class CHbuilderEdit : public CHap {
public:
    // Selects on the left button going down over a widget and returns 0 for every message.
    int onMessage(uint32_t, uint32_t, int32_t, int32_t message, uint32_t, int32_t, int32_t, Cobjects* widget,
                  int32_t) override
    {
        if (message == wmsg::kLeftDown && widget != nullptr)
            builderSelect(widget);
        return 0;
    }
    void initWidget(Cobjects*) override {}
    void fillWidget(Cobjects*) override {}
    void activateWidget(Cobjects*) override {}
    void onWidgetChanged(Cobjects*) override {}
    void notify(int32_t, int32_t) override {}
};

// The panel the builder screen was read into: it keeps the screen's texts; its widgets
// belong to the builder panel while the builder runs.
CHap* gBuilderScreen = nullptr;

// Type 3 is OBSTRING and type 17 is OBEDIT. The casts to Cobstring in this builder rely on this
// test, and OBEDITNUM, type 18, does not pass it.
bool isText(const Cobjects* w) { return w != nullptr && (w->type == 3 || w->type == 17); }
bool isEdit(const Cobjects* w) { return w != nullptr && w->type == 17; }

// A control of the builder screen: it carries a property code or a command.
bool isControl(const Cobjects* c) { return c != nullptr && (c->obData != 0 || c->obAction != 0); }

// A file of the screen folder as the machine spells it, with forward slashes: its path in the
// game folder ("HAPSQV/STA1.HAPX"), whatever the length of the folder's own path, so that the
// builder's line holds it; the whole real path for a screen folder set outside the game folder.
std::string screenFile(const std::string& name, const char* under = "", const char* extension = ".HAPX")
{
    std::string path = std::string(screenFolder()) + under + name + extension;
    if (const std::optional<std::filesystem::path> real = plat::resolvePath(path)) {
        const std::filesystem::path inFolder = real->lexically_relative(plat::gameFolder());
        // lexically_relative gives an empty path or one that begins with ".." when the file lies
        // outside the game folder; the whole path is then returned instead.
        if (!inFolder.empty() && *inFolder.begin() != "..")
            return inFolder.generic_string();
        return real->generic_string();
    }
    // When the path cannot be resolved, the name as put together is still returned, with its
    // separators turned, so the message has something to show.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// A bit number outside 0 to 31 reads as off, which also keeps the shift within the width of the
// word.
bool bitOf(uint32_t word, int32_t bit) { return bit >= 0 && bit < 32 && (word >> bit) & 1u; }
// Returns the word with one bit changed: word 5 with bit 1 on gives 7. A bit number out of range
// returns the word unchanged.
uint32_t withBit(uint32_t word, int32_t bit, bool on)
{
    if (bit < 0 || bit >= 32)
        return word;
    return on ? (word | (1u << bit)) : (word & ~(1u << bit));
}

// A name typed for a screen: a plain file name of at most 63 characters.
// The builder's word on what it did or refused, shown on its screen.
void say(std::string text)
{
    // This only stores the text. It appears when builderRefresh fills the controls or when
    // showSaid runs.
    builderState().message = std::move(text);
}

// Declared early because showSaid needs it before its definition further down.
void showText(Cobjects* c, const char* text);

// Shows the builder's word at once, leaving every other control as it is.
void showSaid()
{
    if (builderPanel().root == nullptr)
        return;
    // Touches the message controls alone. A full refresh would refill the field the user is typing
    // in with the stored value.
    walkTree(builderPanel().root, -1, [](Cobjects* w) {
        if (w->obData == kBuilderMessageCode && isText(w))
            showText(w, builderState().message.c_str());
    });
}

// With speak, a refused name is said on the builder's screen (a command); a name being
// typed is refused without a word.
bool acceptableName(const std::string& name, bool speak = true)
{
    // An empty name and a malformed one are told apart in the message, and only the malformed one
    // is logged.
    if (name.empty()) {
        if (speak)
            say("Type the name of a screen in the Screen field first");
        return false;
    }
    if (name.size() > kScreenNameMax || !plat::isPlainFileName(name)) {
        writeLog(gAppWindow, "Builder: screen name refused: %s\n", name.c_str());
        debugTrace("Builder: screen name refused: %s\n", name.c_str());
        if (speak)
            say("\"" + name + "\" is not a screen name (a plain file name of at most 63 characters)");
        return false;
    }
    return true;
}

// Moves every widget of the edited tree to the edited panel.
void adopt(Cobjects* root, CHap* panel)
{
    // Parts made by code that already belong to another panel keep their owner. A widget changes
    // hands when it was not made by code or has no owner.
    walkTree(root, -1, [panel](Cobjects* w) {
        if (!(w->sysFlags & kSysMadeByCode) || w->owner == nullptr || w->owner == panel)
            w->owner = panel;
    });
}

// Takes a freshly read panel out of the registry into an edited panel of its own class.
CHbuilderEdit* takeOver(CHap* read)
{
    // Moves the texts, flags and widget tree over, then deletes the panel that was read. The
    // caller receives a new panel that it has to delete, which closeEdited does.
    auto* p = new CHbuilderEdit();
    // Each handle is moved, not copied: the source is zeroed, so a text never has two panels
    // holding it.
    for (auto [from, to] : {std::pair{&read->hapname, &p->hapname}, {&read->defaultparhap, &p->defaultparhap},
                            {&read->defaultparob, &p->defaultparob}, {&read->buildnotes, &p->buildnotes}}) {
        *to = *from;
        *from = 0;
    }
    p->flags = read->flags;
    p->root = read->root;
    // The tree is taken out of the old panel before that panel is deleted, so it lives on under
    // the new one.
    read->root = nullptr;
    unregisterPanel(read);
    delete read;
    if (p->root != nullptr) {
        detach(p->root);
        walkTree(p->root, -1, [p](Cobjects* w) {
            if (w->owner == nullptr || !(w->sysFlags & kSysMadeByCode))
                w->owner = p;
        });
        // The reader's record of these widgets ends here: the builder deletes them.
        walkTree(p->root, -1, [](Cobjects* w) { forgetReadWidget(w); });
    }
    return p;
}

void showEdited()
{
    // Does nothing until the builder screen is open with a work area. A screen can therefore be
    // loaded without being shown.
    BuilderState& b = builderState();
    if (b.editedRoot != nullptr && b.workArea != nullptr) {
        addChild(b.editedRoot, b.workArea);
        b.workArea->update();
    }
}

// The first half of the quit command: writes the backup of a screen with widgets, deletes
// the edited screen and empties the name.
void closeEdited(bool backup)
{
    BuilderState& b = builderState();
    // Cleared first because the selection points into the tree that is deleted below.
    b.selected = nullptr;
    // With no screen open the function returns here, and the typed screen name stays as it is.
    if (b.editedPanel == nullptr)
        return;
    // A root box without children is not worth a backup, so an empty new screen leaves no file
    // behind.
    if (backup && b.editedRoot != nullptr && b.editedRoot->firstChild != nullptr) {
        // Backups go to the person's own folder: the game folder is only read.
        const std::string folder = personalDataSubfolder(kBackupFolder);
        makePersonalFolder(folder);
        const std::string name = "AUTOBACKUP-" + b.screenName;
        if (failed(saveScreenDefinition(b.editedPanel, name.c_str(), folder.c_str())))
            writeLog(gAppWindow, "Builder: the backup %s could not be written\n", name.c_str());
        else
            noticeFile("screen backup", folder + name + ".HAPX");
    }
    // The pressed widget, hover and focus may refer to widgets of the edited tree, so they are
    // released before the tree is destroyed.
    releasePressedWidget();
    releaseHoverWidget();
    releaseKeyboardFocus();
    if (b.editedRoot != nullptr) {
        // The tree is detached from the work area and from its panel before it is destroyed, so
        // neither is left pointing at deleted widgets.
        detach(b.editedRoot);
        b.editedPanel->root = nullptr;
        destroyWidget(b.editedRoot);
    }
    delete b.editedPanel;
    b.editedPanel = nullptr;
    b.editedRoot = nullptr;
    b.screenName.clear();
}

void newScreen()
{
    BuilderState& b = builderState();
    // Copied beforehand because closeEdited empties screenName when a screen is open.
    const std::string name = b.screenName;
    closeEdited(false);
    // The name is tested after the old screen has been closed, unlike in openScreen, where a
    // refused name leaves the open screen in place.
    if (!acceptableName(name)) {
        builderRefresh();
        return;
    }
    b.screenName = name;
    auto* p = new CHbuilderEdit();
    p->hapname = newRecordText(name);
    auto* root = new Cobbox();
    root->obStyle = 1;
    // obRect holds left, top, right and bottom; these two set the right and bottom edges of the
    // root box.
    root->obRect[2] = 224;
    root->obRect[3] = 125;
    root->obState |= wstate::kRedraw;
    root->owner = p;
    p->root = root;
    b.editedPanel = p;
    b.editedRoot = root;
    b.selected = root;
    showEdited();
    say("A new empty screen " + name + ": Save writes it as " + screenFile(name));
    builderRefresh();
}

// The name is taken by value on purpose: the open command passes screenName itself, which
// closeEdited clears before the name is used again.
void openScreen(std::string name)
{
    BuilderState& b = builderState();
    // Tested before anything is closed, so a refused name costs the user nothing.
    if (!acceptableName(name)) {
        builderRefresh();
        return;
    }
    closeEdited(false);
    b.screenName = name;
    // The file is read afresh even when a screen of that name runs in the program.
    CHap* read = loadScreenDefinition(name.c_str());
    // A file that gives no panel, or a panel without a root, is treated as a screen that does not
    // exist yet.
    if (read == nullptr || read->root == nullptr) {
        if (read != nullptr) {
            unregisterPanel(read);
            delete read;
        }
        // newScreen takes its name from screenName, set just above. Its own message is then
        // replaced, which is why a second refresh follows.
        newScreen();
        say("No screen " + name + " is in HAPSQV: this is a new empty screen of that name (Save writes it)");
        builderRefresh();
        return;
    }
    CHbuilderEdit* p = takeOver(read);
    b.editedPanel = p;
    b.editedRoot = p->root;
    b.selected = p->root;
    showEdited();
    say("Opened " + screenFile(name));
    builderRefresh();
}

void openNamedBy(const char* widgetName)
{
    // Reads the name from a text control of the builder screen. If that control is absent or not a
    // text type, the empty name goes on to openScreen, which refuses it with a message.
    Cobjects* w = findByName(builderPanel().root, widgetName, -1);
    const char* text = isText(w) ? static_cast<Cobstring*>(w)->text() : nullptr;
    openScreen(text != nullptr ? text : "");
}

// Creates a widget under the root of the edited screen and selects it. Id 0 repeats the type last
// added.
void addWidget(int32_t id)
{
    BuilderState& b = builderState();
    if (b.editedRoot == nullptr)
        return;
    const int32_t type = id != 0 ? id : b.lastNewType;
    Cobjects* w = widgetOf(createWidget(type));
    // A type that yields no widget leaves the screen, the selection and the remembered type
    // unchanged.
    if (w == nullptr)
        return;
    b.lastNewType = type;
    w->resolve();   // list widgets build their parts
    w->owner = b.editedPanel;
    w->obRect[2] = 32;
    w->obRect[3] = newWidgetHeight(type);
    // Runs after resolve, so the parts a list widget has just built are handed to the edited panel
    // too, where their owner allows it.
    adopt(w, b.editedPanel);
    addChild(w, b.editedRoot);
    b.selected = w;
    builderRefresh();
}

// Makes every widget of the edited tree visible and clickable, the root included, by changing the
// widgets' own flags. This is how a hidden widget can be selected again.
void showAll()
{
    BuilderState& b = builderState();
    if (b.editedRoot == nullptr)
        return;
    b.selected = nullptr;
    // A std::function is used because the lambda calls itself. Children are handled before their
    // parent, from last to first.
    std::function<void(Cobjects*)> visit = [&visit](Cobjects* w) {
        for (Cobjects* c = w->lastChild; c != nullptr; c = c->previous)
            visit(c);
        changeStateBits(w, wstate::kHidden, false, 0, 0, 0, 0, true);
        w->obFlags &= ~wflag::kIgnoreHits;
    };
    visit(b.editedRoot);
    builderRefresh();
}

// Rebuilds the parent's child list with this widget first and the siblings after it in their old
// order: A, B, C becomes C, A, B when C is moved.
void moveToFront(Cobjects* w)
{
    Cobjects* parent = w->parent;
    if (parent == nullptr)
        return;
    // The siblings are collected before any is detached, because the walk follows the next links
    // of the list.
    std::vector<Cobjects*> others;
    for (Cobjects* c = parent->firstChild; c != nullptr; c = c->next)
        if (c != w)
            others.push_back(c);
    detach(w);
    for (Cobjects* c : others)
        detach(c);
    addChild(w, parent);
    for (Cobjects* c : others)
        addChild(c, parent);
}

// Returns the place of the handle, so callers can both read and replace the text. Null means the
// code is no text property of the selection, and callers then try it as a number. Codes 46 to 48
// belong to the panel and work without a selected widget.
TextHandle* textProperty(int32_t code, Cobjects* w, CHap* p)
{
    switch (code) {
    case 7: return w != nullptr ? &w->obName : nullptr;
    case 8: return isText(w) ? &w->u.text.teText : nullptr;
    case 20: return w != nullptr ? &w->toolTip : nullptr;
    case 21: return w != nullptr ? &w->toolTipSel : nullptr;
    case 22: return w != nullptr ? &w->toolTipGrid : nullptr;
    case 46: return p != nullptr ? &p->buildnotes : nullptr;
    case 47: return p != nullptr ? &p->defaultparhap : nullptr;
    case 48: return p != nullptr ? &p->defaultparob : nullptr;
    case 49: return w != nullptr ? &w->obUdefxp : nullptr;
    case 56: return isText(w) ? &w->u.text.teTextSel : nullptr;
    // Type 19 is OBLISTBOX; the list part of the union is used for that type alone.
    case 62: return w != nullptr && w->type == 19 ? &w->u.list.headerhap : nullptr;
    default: return nullptr;
    }
}

// A number property of the selection; false when the code has none for it.
bool numberProperty(int32_t code, int32_t id, Cobjects* w, int32_t& v)
{
    // Without a selection no code has a number, so fillWidget shows an empty field.
    if (w == nullptr)
        return false;
    switch (code) {
    case 3: v = w->obData; return true;
    case 4: v = w->obAction; return true;
    case 5: v = w->obUdef; return true;
    case 6: v = w->obDatafmt; return true;
    case 23: v = w->obStyle; return true;
    case 25: if (!isText(w)) return false; v = w->u.text.teLen; return true;
    case 26: if (!isText(w)) return false; v = w->u.text.teJust; return true;
    case 27: if (!isEdit(w)) return false; v = int32_t(w->u.text.teEditFlags); return true;
    // Code 29 reads bitmapstyles[0] and code 30 reads bitmapstyles[1].
    case 29: case 30: if (w->type != 6) return false; v = w->u.picture.bitmapstyles[code - 29]; return true;
    case 40: v = w->obRect[0]; return true;
    case 41: v = w->obRect[1]; return true;
    // Width is not stored but derived: a left edge of 10 and a right edge of 42 give 32.
    case 42: v = w->obRect[2] - w->obRect[0]; return true;
    case 43: v = w->obRect[3] - w->obRect[1]; return true;
    case 44: if (!isText(w)) return false; v = w->u.text.teJust & 7; return true;
    // The result is 0 or 8, not 0 or 1, so a radio group for this code has to use the value 8.
    case 45: if (!isText(w)) return false; v = w->u.text.teJust & 8; return true;
    case 50: if (w->type != 19) return false; v = w->u.list.defaultstyle; return true;
    case 55: if (w->type != 6) return false; v = w->u.picture.currframe & 0xFFFF; return true;
    // The byte is read as signed: 0xFF shows as -1.
    case 61: if (id < 0 || id > 3) return false; v = int8_t(w->obUdefxc[id]); return true;
    default: return false;
    }
}

void setNumberProperty(int32_t code, int32_t id, Cobjects* w, int32_t v)
{
    if (w == nullptr)
        return;
    // The widget is updated before and after the change, so a move or resize is reported with the
    // old rectangle as well as the new one.
    w->update();
    switch (code) {
    case 3: w->obData = v; break;
    case 4: w->obAction = v; break;
    case 5: w->obUdef = v; break;
    case 6: w->obDatafmt = v; break;
    case 23: w->obStyle = v; break;
    case 25: if (isText(w)) w->u.text.teLen = v; break;
    case 26: if (isText(w)) w->u.text.teJust = v; break;
    case 27: if (isEdit(w)) w->u.text.teEditFlags = uint32_t(v); break;
    case 29: case 30: if (w->type == 6) w->u.picture.bitmapstyles[code - 29] = v; break;
    // Moving the left edge keeps the width. For edges 10 and 42 and a new left of 20, the right
    // edge becomes 52. The right edge is set first because it needs the old left.
    case 40: w->obRect[2] += v - w->obRect[0]; w->obRect[0] = v; break;
    case 41: w->obRect[3] += v - w->obRect[1]; w->obRect[1] = v; break;
    case 42: w->obRect[2] = w->obRect[0] + v; break;
    case 43: w->obRect[3] = w->obRect[1] + v; break;
    // Replaces the low three bits and keeps the rest: 13 with a value of 2 becomes 10. Code 45
    // does the same for bit 8.
    case 44: if (isText(w)) w->u.text.teJust = (w->u.text.teJust & ~7) | (v & 7); break;
    case 45: if (isText(w)) w->u.text.teJust = (w->u.text.teJust & ~8) | (v & 8); break;
    case 50: if (w->type == 19) w->u.list.defaultstyle = v > 255 ? 255 : v; break;
    // Only the low 16 bits of the frame word change; the upper half is kept.
    case 55: if (w->type == 6) w->u.picture.currframe = (w->u.picture.currframe & ~0xFFFF) | (v & 0xFFFF); break;
    case 61: if (id >= 0 && id <= 3) w->obUdefxc[id] = uint8_t(int8_t(v)); break;
    default: break;
    }
    w->update();
}

// Whether the code is a bit property; `on` is the bit, off with no widget (or panel, or edit
// widget) to hold it: the toggles of a bit show off while nothing is selected.
bool bitProperty(int32_t code, int32_t id, Cobjects* w, CHap* p, bool& on)
{
    // The result tells whether the code is known, not whether the bit is set. Codes 13 and 14 test
    // a fixed panel flag and ignore id.
    switch (code) {
    case 11: on = w != nullptr && bitOf(w->obFlags, id); return true;
    case 12: on = w != nullptr && bitOf(w->obState, id); return true;
    case 13: on = p != nullptr && (p->flags & pflag::kAutoRefresh) != 0; return true;
    case 14: on = p != nullptr && (p->flags & pflag::kPopupMenu) != 0; return true;
    case 52: on = isEdit(w) && bitOf(w->u.text.teEditFlags, id); return true;
    default: return false;
    }
}

void setBitProperty(int32_t code, int32_t id, Cobjects* w, CHap* p, bool on)
{
    // Counterpart of bitProperty. Codes without a case are ignored, so onWidgetChanged can pass on
    // whatever is left.
    switch (code) {
    case 11: if (w != nullptr) w->obFlags = withBit(w->obFlags, id, on), w->update(); break;
    case 12:
        // State bits go through setState instead of being written directly, unlike the plain flags
        // of code 11.
        if (w != nullptr)
            w->setState(withBit(w->obState, id, on), false, nullptr, 0, 0, 0, 0, false);
        break;
    case 13: if (p != nullptr) p->flags = on ? p->flags | pflag::kAutoRefresh : p->flags & ~pflag::kAutoRefresh; break;
    case 14: if (p != nullptr) p->flags = on ? p->flags | pflag::kPopupMenu : p->flags & ~pflag::kPopupMenu; break;
    case 52: if (isEdit(w)) w->u.text.teEditFlags = withBit(w->u.text.teEditFlags, id, on); break;
    default: break;
    }
}

// Why a typed number cannot be the property (not a number, a style the table does not have,
// a width or height below 1); empty when it can, with the number in `value`.
std::string numberRefused(int32_t code, const std::string& typed, int32_t& value)
{
    const std::string what = code == 23 ? "Style" : code == 42 ? "Width" : code == 43 ? "Height" : "The value";
    char* end = nullptr;
    const long v = std::strtol(typed.c_str(), &end, 10);
    // The empty text needs its own test, since strtol reports no stray characters for it. "12a"
    // fails because parsing stops at the letter, and so does a lone "-".
    if (typed.empty() || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
        return what + " \"" + typed + "\" is not a whole number: not taken";
    value = int32_t(v);
    if (code == 23)
        if (const std::string problem = styleNumberProblem(value); !problem.empty())
            return what + " " + typed + " is not taken: " + problem;
    // Applies to the size alone: a left or top edge may be 0 or negative.
    if ((code == 42 || code == 43) && value < 1)
        return what + " " + typed + " is not taken: a widget needs 1 or more";
    return {};
}

void showText(Cobjects* c, const char* text)
{
    // The cast is unchecked, so callers have to make sure that the control passes isText.
    auto* s = static_cast<Cobstring*>(c);
    // The control shows the whole property, however long.
    const size_t len = text != nullptr ? std::strlen(text) : 0;
    // A limit of 16 grows to 40 for a text of 40 characters and does not shrink again. A limit of
    // 0 or less is left as it is.
    if (s->u.text.teLen > 0 && len > size_t(s->u.text.teLen))
        s->u.text.teLen = int32_t(len);
    s->setText(text != nullptr ? text : "", false);
}

} // namespace

// The panel is built on first use, and every caller shares this one instance.
CHbuilder& builderPanel()
{
    static CHbuilder panel;
    return panel;
}

BuilderState& builderState()
{
    static BuilderState state;
    return state;
}

// Gives the keyword shown for property code 1. Types 7 to 15 have an empty entry and show as
// blank; no selection, or a type above 23, gives UNKNOWN.
const char* builderTypeKeyword(const Cobjects* w)
{
    if (w == nullptr || w->type > 23)
        return "UNKNOWN";
    static const char* const kNames[24] = {"OBNULL",   "OBBOX",   "OBTEXT",     "OBSTRING",   "OBBITMAP", "OBICON",
                                           "OBDDBITMAP", "",      "",           "",           "",         "",
                                           "",         "",        "",           "",           "OBANIM",   "OBEDIT",
                                           "OBEDITNUM", "OBLISTBOX", "OBSCROLLER", "OBSLIDEBAR", "OBVIDEO", "OBWORDLIST"};
    return kNames[w->type];
}

// The tests run in ascending order, and each relies on the earlier ones having failed: type 17
// passes the first four and gets 16, type 19 gets 64 and type 21 gets 12.
int32_t newWidgetHeight(int32_t type)
{
    if (type <= 1)
        return 32;
    if (type <= 3)
        return 16;
    if (type <= 6)
        return 28;
    if (type <= 16)
        return 32;
    if (type <= 18)
        return 16;
    if (type == 19)
        return 64;
    if (type <= 21)
        return 12;
    return 64;
}

// Puts a control in its neutral state: texts empty, toggles off. fillWidget later shows the values
// of the selection.
void CHbuilder::initWidget(Cobjects* c)
{
    if (!isControl(c))
        return;
    if (isText(c))
        showText(c, "");
    else if (c->obFlags & wflag::kToggle)
        c->obState &= ~wstate::kOn;
    c->obState &= ~0x8u;
}

// Shows the property named by the control's obData for the selected widget or the edited panel.
// For text controls the special codes come first, then text properties, then numbers; a code that
// fits none shows an empty field.
void CHbuilder::fillWidget(Cobjects* c)
{
    if (!isControl(c) || c->obData == 0)
        return;
    BuilderState& b = builderState();
    Cobjects* w = b.selected;
    const int32_t code = c->obData;
    if (isText(c)) {
        if (code == 1) {
            showText(c, builderTypeKeyword(w));
            return;
        }
        if (code == kBuilderMessageCode) {
            showText(c, b.message.c_str());
            return;
        }
        if (code == 28) {
            showText(c, b.screenName.c_str());
            return;
        }
        if (TextHandle* h = textProperty(code, w, b.editedPanel)) {
            showText(c, recordText(*h));
            return;
        }
        int32_t v = 0;
        if (numberProperty(code, c->obUdef, w, v))
            showText(c, std::to_string(v).c_str());
        else
            showText(c, "");
        return;
    }
    int32_t v = 0;
    // A radio group gets the number itself. If the selection lacks the property, control falls
    // through to the bit codes below.
    if ((c->obFlags & wflag::kRadioGroup) && numberProperty(code, c->obUdef, w, v)) {
        c->setOn(v, false);
        return;
    }
    bool on = false;
    // The state is set only when it differs, so a refresh leaves toggles that are already right
    // untouched.
    if (bitProperty(code, c->obUdef, w, b.editedPanel, on) && on != c->on())
        c->setState(on ? c->obState | wstate::kOn : c->obState & ~wstate::kOn, false, nullptr, 0, 0, 0, 0, false);
}

// Reverse of fillWidget: takes the edited value from the control and writes it to the selection or
// the panel, trying the codes in much the same order.
void CHbuilder::onWidgetChanged(Cobjects* c)
{
    if (!isControl(c) || c->obData == 0)
        return;
    BuilderState& b = builderState();
    Cobjects* w = b.selected;
    CHap* p = b.editedPanel;
    const int32_t code = c->obData;
    if (isText(c)) {
        const char* typed = static_cast<Cobstring*>(c)->text();
        const std::string text = typed != nullptr ? typed : "";
        if (code == 28) {
            // A name still being typed may be invalid for a moment, so it is refused without a
            // message and the last good name stays.
            if (!acceptableName(text, false))
                return;
            b.screenName = text;
            // The open panel is renamed along with screenName, which keeps the two the same when
            // the screen is saved.
            if (p != nullptr)
                replaceRecordText(p->hapname, text);
            return;
        }
        if (TextHandle* h = textProperty(code, w, p)) {
            // One place more than the text is reserved: with a limit of 20, a text of 20
            // characters raises it to 21. Code 8 has a handle only when a text widget is selected,
            // so w is not null here.
            if (code == 8 && int32_t(text.size()) >= w->u.text.teLen)
                w->u.text.teLen = int32_t(text.size()) + 1;   // a longer text gets room of its own
            replaceRecordText(*h, text);
            // The panel's own texts can be changed with nothing selected, hence the test.
            if (w != nullptr)
                w->update();
            return;
        }
        int32_t dummy = 0;
        // Called only to learn whether the selection has this property; the value read is not
        // used.
        if (numberProperty(code, c->obUdef, w, dummy)) {
            int32_t v = 0;
            // A refused value leaves the field as typed (the digits of a number to come) and
            // the property as it stands; the builder's line says why.
            const std::string why = numberRefused(code, text, v);
            // Also runs with an empty reason, which removes an earlier refusal from the line once
            // the number is accepted.
            say(why);
            showSaid();
            if (why.empty())
                setNumberProperty(code, c->obUdef, w, v);
        }
        return;
    }
    // These two codes change the order among siblings instead of a value: 15 adds the widget to
    // its parent anew, 16 puts it before the others.
    if (code == 15 || code == 16) {
        if (w != nullptr && w->parent != nullptr) {
            if (code == 15)
                addChild(w, w->parent);
            else
                moveToFront(w);
        }
        return;
    }
    int32_t v = 0;
    if ((c->obFlags & wflag::kRadioGroup) && numberProperty(code, c->obUdef, w, v)) {
        // Here the radio group hands over its chosen value, which skips the check made for typed
        // numbers.
        setNumberProperty(code, c->obUdef, w, c->getValue());
        return;
    }
    setBitProperty(code, c->obUdef, w, p, c->on());
}

// A control may carry both a property code and a command: this hook looks at the command,
// onWidgetChanged at the property.
void CHbuilder::activateWidget(Cobjects* c)
{
    if (c == nullptr || c->obAction == 0)
        return;
    builderCommand(c->obAction, c->obUdef, c->on());
}

// Runs one command of the builder. The id and on arguments matter to the add and bit commands; the
// others ignore them.
void builderCommand(int32_t action, int32_t id, bool on)
{
    BuilderState& b = builderState();
    Cobjects* w = b.selected;
    switch (action) {
    case buildcmd::kAdd: addWidget(id); break;
    // No panel is passed because code 11 concerns the widget alone; the same holds for 12 and 52
    // below.
    case buildcmd::kFlagBit: setBitProperty(11, id, w, nullptr, on); break;
    case buildcmd::kStateBit: setBitProperty(12, id, w, nullptr, on); break;
    case buildcmd::kNew: newScreen(); break;
    case buildcmd::kSave:
        if (b.editedPanel != nullptr) {
            // Saving also drops the selection, so the next refresh shows the controls without a
            // widget.
            b.selected = nullptr;
            if (failed(saveScreenDefinition(b.editedPanel, nullptr, nullptr))) {
                writeLog(gAppWindow, "Builder: %s could not be saved\n", b.screenName.c_str());
                say(screenFile(b.screenName) + " could not be written (the session log says why)");
            } else {
                // The bundled screens are made from readable sources: the next run of the maker
                // writes this file again from its source, which the builder does not change.
                const std::string source = std::string(screenFolder()) + "source\\" + b.screenName + ".screen";
                // The second line of the message appears only when a readable source of the same
                // name exists in the source folder.
                say("Saved " + screenFile(b.screenName) +
                    (plat::fileExists(source) ? "\nmake_screens writes it again from " +
                                                    screenFile(b.screenName, "source\\", ".screen") +
                                                    ": carry the change there"
                                              : ""));
            }
        } else {
            say("No screen is open: Open or New first");
        }
        // Needed on every branch, because say only stores the message.
        builderRefresh();
        break;
    case buildcmd::kShowAll: showAll(); break;
    case buildcmd::kQuit:
        // The backup is written before the quit hook and the close message, while the edited tree
        // still exists.
        closeEdited(true);
        if (b.quitProgram != nullptr)
            b.quitProgram();
        // Posted whether or not a quit hook was called.
        plat::postMessage(plat::WM_CLOSE);
        break;
    case buildcmd::kDeselect: builderSelect(nullptr); break;
    case buildcmd::kOpen: openScreen(b.screenName); break;
    case buildcmd::kReloadStyles: openDataFile(".CSV", "Styles"); break;
    case buildcmd::kEditFlagBit: setBitProperty(52, id, w, nullptr, on); break;
    case buildcmd::kOpenLoad2: openNamedBy("LOAD2"); break;
    case buildcmd::kOpenLoad3: openNamedBy("LOAD3"); break;
    case buildcmd::kOpenLoad4: openNamedBy("LOAD4"); break;
    default: break;
    }
}

// Stores a borrowed pointer and refills the controls; null means nothing is selected. Whoever
// deletes the widget has to clear the selection first, as closeEdited does.
void builderSelect(Cobjects* widget)
{
    builderState().selected = widget;
    builderRefresh();
}

void builderRefresh()
{
    CHbuilder& panel = builderPanel();
    // Until openBuilder has given the panel a root, a refresh does nothing, so commands may run
    // without the builder screen.
    if (panel.root != nullptr)
        panel.refreshContent();
}

void drawBuilderSelection()
{
    const BuilderState& b = builderState();
    // Nothing is drawn without a selection, an edited screen or a device, or when the selected
    // widget is hidden.
    if (b.selected == nullptr || b.editedRoot == nullptr || gDisplay.device == nullptr || b.selected->hidden())
        return;
    const plat::Rect r = absoluteRect(b.selected);
    constexpr uint32_t kMark = 0xFFFFD040u;
    constexpr int32_t t = 2;
    // Pending text is drawn first so that the frame ends up on top of it.
    flushAllText();
    // The four strips lie outside the widget. For a rectangle from (10, 10) to (42, 26), the top
    // strip runs from (8, 8) to (44, 10). Top and bottom include the corners, and the sides fit
    // between them without overlap.
    for (const plat::Rect& edge : {plat::Rect{r.left - t, r.top - t, r.right + t, r.top},
                                   plat::Rect{r.left - t, r.bottom, r.right + t, r.bottom + t},
                                   plat::Rect{r.left - t, r.top, r.left, r.bottom},
                                   plat::Rect{r.right, r.top, r.right + t, r.bottom}})
        fillRect(gDisplay, edge, kMark);
    flushAllBatches(gDisplay);
}

// Borrows the widget tree of the BUILDERX screen for the builder panel, so that its controls reach
// the hooks of CHbuilder. False means the screen could not be found or has no root.
bool openBuilder(Cobjects* parent)
{
    BuilderState& b = builderState();
    CHbuilder& panel = builderPanel();
    // When the builder is already open, the call succeeds without moving it to the new parent.
    if (panel.root != nullptr)
        return true;
    CHap* screen = findScreen("BUILDERX");
    if (screen == nullptr || screen->root == nullptr)
        return false;
    // Set before the walk, because the lambda compares each owner with it.
    gBuilderScreen = screen;
    walkTree(screen->root, -1, [&panel](Cobjects* w) {
        if (w->owner == gBuilderScreen)
            w->owner = &panel;
    });
    // The screen keeps its root pointer too, so the tree is shared and not moved. releaseBuilder
    // must not destroy it.
    panel.root = screen->root;
    // Without a widget of this name the builder still opens, but showEdited has nowhere to place
    // the edited screen.
    b.workArea = findByName(panel.root, "BLD_WORK", -1);
    if (parent != nullptr)
        addChild(panel.root, parent);
    // The controls are refreshed only after the tree has its owner, root and parent.
    panel.refreshState();
    panel.refreshContent();
    return true;
}

// Undoes openBuilder and can also be called when the builder is not open.
void releaseBuilder()
{
    BuilderState& b = builderState();
    // The edited screen goes first, since it hangs in the work area of the tree given back below.
    // No backup is written here.
    closeEdited(false);
    CHbuilder& panel = builderPanel();
    if (panel.root != nullptr) {
        // Widgets that openBuilder took over return to the screen they were read into, and the
        // tree is detached, not destroyed. A later openBuilder can then take it again.
        walkTree(panel.root, -1, [&panel](Cobjects* w) {
            if (w->owner == &panel)
                w->owner = gBuilderScreen;
        });
        detach(panel.root);
        panel.root = nullptr;
    }
    b.workArea = nullptr;
    gBuilderScreen = nullptr;
}
