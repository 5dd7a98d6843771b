// The panel: a named owner of one widget tree, with the operations that put the tree on
// screen, take it off and fill it, and the hooks through which its widgets report. Every
// panel of a screen file is a plain CHap; the game screens give the hooks their meaning.
// All panels are chained in one registry where screens are found by name.
#pragma once
#include <cstdint>
#include <string>

#include "display/screen_defs.h"
#include "platform/threads.h"
#include "platform/types.h"

class Cobjects;

// Panel flags.
namespace pflag {
constexpr uint32_t kAutoRefresh = 0x1;
constexpr uint32_t kTransient = 0x4;
constexpr uint32_t kPopupMenu = 0x8;
constexpr uint32_t kStatePassDue = 0x10;
constexpr uint32_t kRebuilding = 0x20;
} // namespace pflag

constexpr int32_t kKeepShowValue = 0x7FFFFFFF;

// Notify kinds the toolkit sends.
constexpr int32_t kNotifyEditAbandoned = 2, kNotifyPopupClosed = 3, kNotifySortCleared = 4, kNotifyInRow = 99;

#include "core/lists.h"

class CHap : public ScreenDef {
public:
    CHap();
    CHap(const CHap&) = delete;
    CHap& operator=(const CHap&) = delete;
    virtual ~CHap();

    virtual int show(int32_t value, Cobjects* parent);
    virtual void rebuild(Cobjects* parent);
    virtual int refreshState();
    virtual int refreshContent();
    virtual int openPopup(int32_t value, const CLListHead* entries);
    virtual void closePopup(bool noReturn);
    virtual int onMessage(uint32_t state, uint32_t state2, int32_t id, int32_t message, uint32_t wParam, int32_t lParam,
                          int32_t extra, Cobjects* widget, int32_t zero);
    virtual void slot8() {}
    virtual void slot9() {}
    virtual void resolveDefaultParent();
    virtual void initWidget(Cobjects* widget);
    virtual void fillWidget(Cobjects* widget);
    virtual void activateWidget(Cobjects* widget);
    virtual void onWidgetRightClick(Cobjects*) {}
    virtual void onWidgetChanged(Cobjects* widget);
    virtual void onWidgetDoubleClick(Cobjects* widget);
    virtual void drawWidget(Cobjects* widget);
    virtual void onWidgetPressed(Cobjects*) {}
    virtual void onWidgetReleased(Cobjects* widget);
    virtual void onHoverEntered(Cobjects*) {}
    virtual void onHoverLeft(Cobjects*) {}
    virtual void notify(int32_t kind, int32_t value);
    virtual void onTimer(int32_t) {}

    Cobjects* root = nullptr;
    Cobjects* defaultParent = nullptr;
    Cobjects* currentParent = nullptr;
    CHap* nextPanel = nullptr;
    int32_t showValue = 0;
    int32_t colourIndex = 0;
    CLListHead* entryList = nullptr;
    CHap* replacedPopup = nullptr;

    const char* name() const { return recordText(hapname); }
};

// Panels inside show's rebuild step now.
int panelsRebuilding();

// The registry: newest panel first.
CHap* firstPanel();
void registerPanel(CHap* panel);
// Removes the panel from the registry (does not delete it).
void unregisterPanel(CHap* panel);
// Deletes every panel made from the screen files, with their trees.
void releasePanels();

// Game-screen hooks that the panels' base slots call; empty until the game screens fill them.
struct PanelHooks {
    void (*init)(CHap&, Cobjects&) = nullptr;
    void (*fill)(CHap&, Cobjects&) = nullptr;
    void (*activate)(CHap&, Cobjects&) = nullptr;
    void (*changed)(CHap&, Cobjects&) = nullptr;
    void (*doubleClick)(CHap&, Cobjects&) = nullptr;
    void (*ownerDraw)(CHap&, Cobjects&) = nullptr;
    void (*released)(CHap&, Cobjects&) = nullptr;
    void (*notify)(CHap&, int32_t kind, int32_t value) = nullptr;
    // The lock the content and state passes run under (the game screens name the world
    // lock): every row of a pass reads the model as one moment while the simulation waits.
    plat::CriticalSection* passLock = nullptr;
};
PanelHooks& panelHooks();

// Holds the pass lock, when one is named, for as long as it lives; re-entrant, so a pass
// may run inside another (a row that shows a screen). The content and state passes run
// under it, and so does every action row (activate, value-changed, double-click, release):
// a row reads and writes the screens' view of the model as one moment.
class PanelPassScope {
public:
    PanelPassScope();
    ~PanelPassScope();
    PanelPassScope(const PanelPassScope&) = delete;
    PanelPassScope& operator=(const PanelPassScope&) = delete;

private:
    plat::CriticalSection* lock_;
};

// Lets go of the pass lock the scopes on this thread hold, for as long as it lives, and takes
// it back as often as they had it: for a row that waits for a thread which may itself be
// waiting for that lock (stopping a session's threads, closing the peer session).
class PanelPassRelease {
public:
    PanelPassRelease();
    ~PanelPassRelease();
    PanelPassRelease(const PanelPassRelease&) = delete;
    PanelPassRelease& operator=(const PanelPassRelease&) = delete;

private:
    plat::CriticalSection* lock_;
    int held_;
};

// Screen files.
// The game folder's folder of screen files ("HAPSQV\\" unless the settings name another).
const char* screenFolder();
CHap* findScreen(const char* name);
// Reads the screen file of that name, every panel it holds (a screen cache holds several);
// false when there is no such file to read. A file whose text does not parse as a screen file
// (cut short, or no screen file at all) is still read as far as it goes, and said to be
// damaged: in the session log, or while none is open where the program tells such lines (the
// game program: on standard error), as the loader's other complaints.
bool readScreenFile(const char* name);
// Reads the screen file of that name and returns its panel of the same name.
CHap* loadScreenDefinition(const char* name);
// Why the screen file of that name was damaged when it was last read (its first line that
// does not parse, "line N: ..."); "" when it read whole or was not read.
std::string screenFileDamage(const char* name);
// Writes the panel and its tree to folder + name + ".HAPX" (the panel's name when no name is
// given; the screen folder when no folder is given). E_FAIL when nothing was written.
HRESULT saveScreenDefinition(CHap* panel, const char* name, const char* folder);
// Writes several panels, each with its tree, into one file (a screen cache): a panel that
// hosts another comes first, so that the reader finds it when it resolves the second.
HRESULT saveScreenDefinitions(CHap* const* panels, size_t count, const char* name, const char* folder);
// The text the writer would save (for the builder and tests).
std::string screenDefinitionText(CHap* panel);
CHap* showScreen(const char* name, int32_t value, Cobjects* parent);
CHap* refreshScreenContent(const char* name);

// The widgets the screen-file reader made (for the reader, the release and tests).
void noteReadWidget(Cobjects* widget);
void forgetReadWidget(Cobjects* widget);
size_t readWidgetCount();
Cobjects* readWidgetAt(size_t i);
// Puts every widget the reader made that is not in the tree of `shown` (the desktop) back in
// the looks its screen file gave it: on or off, hidden, disabled, barred, pulsing; a choice
// group chooses nothing again. A screen shown next looks as at its first showing, whatever
// the player or the rows left lit on it before.
void restoreReadLooks(const Cobjects* shown);
