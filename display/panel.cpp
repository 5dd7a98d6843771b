// Panels, the screen registry and the screen definition files.
#include "display/panel.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/app_window.h"
#include "core/log.h"
#include "core/schema.h"
#include "core/textdb.h"
#include "display/popups.h"
#include "display/widget.h"
#include "platform/files.h"
#include "world/dataload.h"
#include "world/settings.h"

namespace {
// Head of a list linked through nextPanel, newest registration first.
CHap* gFirstPanel = nullptr;
// A count instead of a flag, since a hook run while one panel is being shown may show another.
int gRebuilding = 0;

// Widgets the screen-file reader made, until they are deleted.
std::vector<Cobjects*>& readWidgets()
{
    static std::vector<Cobjects*> list;
    return list;
}

} // namespace

const char* screenFolder()
{
    // The pointer may belong to the settings string, so it is good only until that setting
    // changes.
    return gRegistrySettings.hapsDirectory.empty() ? "HAPSQV\\" : gRegistrySettings.hapsDirectory.c_str();
}

PanelHooks& panelHooks()
{
    static PanelHooks hooks;
    return hooks;
}

namespace {
// How many times the pass scopes on this thread hold the pass lock.
thread_local int tPassDepth = 0;
} // namespace

// Keeps its own copy of the lock pointer, so the destructor unlocks the same lock even if the hook
// is changed meanwhile. Scopes nest on one thread, for instance when a hook refreshes another
// panel, so the lock must accept repeated locking by its holder.
PanelPassScope::PanelPassScope() : lock_(panelHooks().passLock)
{
    if (lock_ != nullptr) {
        lock_->lock();
        ++tPassDepth;
    }
}

PanelPassScope::~PanelPassScope()
{
    if (lock_ != nullptr) {
        --tPassDepth;
        lock_->unlock();
    }
}

// Gives up all levels this thread holds, since a lock taken twice is free for others only after
// two unlocks. With a depth of 2 it unlocks twice and sets the depth to 0; the destructor locks
// twice and puts 2 back.
PanelPassRelease::PanelPassRelease() : lock_(panelHooks().passLock), held_(tPassDepth)
{
    if (lock_ == nullptr)
        return;
    for (int i = 0; i < held_; ++i)
        lock_->unlock();
    // Scopes opened while the lock is given up count from zero, so they must be closed again
    // before this object is destroyed.
    tPassDepth = 0;
}

PanelPassRelease::~PanelPassRelease()
{
    if (lock_ == nullptr)
        return;
    for (int i = 0; i < held_; ++i)
        lock_->lock();
    tPassDepth = held_;
}

CHap::CHap()
{
    hapname = 0;
    flags = 0;
    defaultparhap = 0;
    defaultparob = 0;
    buildnotes = 0;
}

CHap::~CHap()
{
    // Taken off the list first, so that no search by name finds a panel that is being torn down.
    unregisterPanel(this);
    for (TextHandle* h : {&hapname, &defaultparhap, &defaultparob, &buildnotes})
        freeRecordText(*h);
    if (entryList != nullptr) {
        clearList(*entryList);
        delete entryList;
        entryList = nullptr;
    }
    if (root != nullptr) {
        // The member is cleared before the tree is destroyed, so that code reached from there
        // finds no root on this panel.
        Cobjects* r = root;
        root = nullptr;
        destroyWidget(r);
    }
}

int CHap::show(int32_t value, Cobjects* parent)
{
    if (value != kKeepShowValue)
        showValue = value;
    bool rebuilt = false;
    // Without a parent the panel is always placed anew; with one, only if its root does not
    // already sit there. Otherwise the call just fills the content again.
    if (parent == nullptr || root == nullptr || root->parent != parent) {
        flags |= pflag::kRebuilding;
        ++gRebuilding;
        rebuilt = true;
        rebuild(parent);
        refreshState();
    }
    // Runs before the flag and the count are taken back, so hooks of the content pass can still
    // tell that the panel is being rebuilt.
    const int result = refreshContent();
    if (rebuilt) {
        --gRebuilding;
        flags &= ~pflag::kRebuilding;
    }
    return result;
}

void CHap::rebuild(Cobjects* parent)
{
    // The host is the given parent, else the default one, else the one used last. Without any of
    // them nothing is placed.
    Cobjects* host = parent != nullptr ? parent : defaultParent;
    if (host != nullptr)
        currentParent = host;
    if (currentParent == nullptr)
        return;
    // Empties the host, so that one panel at a time is shown in it. The widgets are taken out of
    // the tree, not deleted, and can be shown again.
    while (currentParent->firstChild != nullptr)
        detach(currentParent->firstChild);
    if (root != nullptr) {
        currentParent->update();
        root->obState |= wstate::kRedraw;
        addChild(root, currentParent);
    }
    currentParent->update();
}

int CHap::refreshState()
{
    if (root == nullptr)
        return 0;
    const PanelPassScope pass;
    // The state pass calls the init hook for the widgets of the tree, with the pass lock held
    // throughout.
    walkTree(root, -1, [this](Cobjects* w) { initWidget(w); });
    return 1;
}

namespace {
// The content pass: the widget's own hook first (it may hide the widget or rebuild its
// children), then, unless it is hidden now, each child this panel owns.
void fillTree(CHap& panel, Cobjects* w)
{
    panel.fillWidget(w);
    if (w->hidden())
        return;
    // Collected after the widget's own hook, so children made by it are filled too. The walk goes
    // over a copy because a child's hook may change the sibling links. Children without an owner
    // are included.
    std::vector<Cobjects*> children;
    for (Cobjects* c = w->firstChild; c != nullptr; c = c->next)
        if (c->owner == &panel || c->owner == nullptr)
            children.push_back(c);
    for (Cobjects* c : children)
        fillTree(panel, c);
}
} // namespace

int CHap::refreshContent()
{
    if (root == nullptr)
        return 0;
    const PanelPassScope pass;
    fillTree(*this, root);
    return 1;
}

int CHap::openPopup(int32_t value, const CLListHead* entries)
{
    if (value < kKeepShowValue)
        showValue = value;
    // No entries means an empty list. Passing the panel's own list keeps it as it is; another list
    // is copied, so the caller keeps its own.
    if (entries == nullptr) {
        if (entryList != nullptr)
            clearList(*entryList);
    } else if (entries != entryList) {
        if (entryList == nullptr)
            entryList = new CLListHead;
        copyEntryList(*entryList, *entries);
    }
    // The root is opened before the two passes, which then work on the popup in its place.
    openPopupRoot(this, (flags & pflag::kPopupMenu) != 0);
    refreshState();
    return refreshContent();
}

void CHap::closePopup(bool noReturn)
{
    // The root is closed before the notification, so the hook sees the popup already gone.
    closePopupRoot(this, noReturn);
    notify(kNotifyPopupClosed, 0);
}

int CHap::onMessage(uint32_t, uint32_t, int32_t, int32_t, uint32_t, int32_t, int32_t, Cobjects*, int32_t)
{
    return 0;
}

void CHap::resolveDefaultParent()
{
    const char* hostName = recordText(defaultparhap);
    if (hostName == nullptr || *hostName == '\0')
        return;
    // A panel hosted by itself would only be found again here.
    if (recordText(hapname) != nullptr && std::string_view(hostName) == recordText(hapname))
        return;
    // May read the host's file, if that screen is not registered yet. Without a host or a widget
    // name both parent pointers stay as they were.
    CHap* host = findScreen(hostName);
    const char* widgetName = recordText(defaultparob);
    if (host != nullptr && widgetName != nullptr && *widgetName != '\0') {
        defaultParent = findByName(host->root, widgetName, -1);
        currentParent = defaultParent;
    }
}

// Takes no lock itself: refreshState() holds it for the whole pass, as refreshContent() does for
// fillWidget().
void CHap::initWidget(Cobjects* w)
{
    if (w != nullptr && panelHooks().init != nullptr)
        panelHooks().init(*this, *w);
}

void CHap::fillWidget(Cobjects* w)
{
    if (w != nullptr && panelHooks().fill != nullptr)
        panelHooks().fill(*this, *w);
}

// Does not run inside a pass of this class, so it takes the pass lock itself; the changed,
// double-click and released handlers do the same.
void CHap::activateWidget(Cobjects* w)
{
    if (w == nullptr || panelHooks().activate == nullptr)
        return;
    const PanelPassScope pass;
    panelHooks().activate(*this, *w);
}

void CHap::onWidgetChanged(Cobjects* w)
{
    if (w == nullptr || panelHooks().changed == nullptr)
        return;
    const PanelPassScope pass;
    panelHooks().changed(*this, *w);
}

void CHap::onWidgetDoubleClick(Cobjects* w)
{
    if (w == nullptr || panelHooks().doubleClick == nullptr)
        return;
    const PanelPassScope pass;
    panelHooks().doubleClick(*this, *w);
}

void CHap::drawWidget(Cobjects* w)
{
    if (w != nullptr && panelHooks().ownerDraw != nullptr)
        panelHooks().ownerDraw(*this, *w);
}

void CHap::onWidgetReleased(Cobjects* w)
{
    if (w == nullptr || panelHooks().released == nullptr)
        return;
    const PanelPassScope pass;
    panelHooks().released(*this, *w);
}

void CHap::notify(int32_t kind, int32_t value)
{
    if (panelHooks().notify != nullptr)
        panelHooks().notify(*this, kind, value);
}

int panelsRebuilding() { return gRebuilding; }

CHap* firstPanel() { return gFirstPanel; }

void registerPanel(CHap* panel)
{
    if (panel == nullptr)
        return;
    // Taken out first, so that registering a panel twice moves it to the front instead of linking
    // the list into a ring.
    unregisterPanel(panel);
    panel->nextPanel = gFirstPanel;
    gFirstPanel = panel;
}

void unregisterPanel(CHap* panel)
{
    // Walks the links themselves, so removing the head needs no case of its own. A panel that is
    // not listed changes nothing.
    for (CHap** p = &gFirstPanel; *p != nullptr; p = &(*p)->nextPanel) {
        if (*p == panel) {
            *p = panel->nextPanel;
            panel->nextPanel = nullptr;
            return;
        }
    }
}

void releasePanels()
{
    // Copied first, because each delete below unlinks its panel from the list being walked.
    std::vector<CHap*> panels;
    for (CHap* p = gFirstPanel; p != nullptr; p = p->nextPanel)
        panels.push_back(p);
    // A panel's root may sit in another panel's tree: take every root out first.
    for (CHap* p : panels) {
        detach(p->root);
        // These may point to widgets of other panels, which are about to be deleted.
        p->defaultParent = p->currentParent = nullptr;
    }
    for (CHap* p : panels)
        delete p;
    auto& read = readWidgets();
    // The last entry is fetched afresh each round, since one delete may remove several entries.
    while (!read.empty()) {
        Cobjects* w = read.back();
        detach(w);
        delete w;   // erases itself and its children from the list
    }
}

void noteReadWidget(Cobjects* w) { readWidgets().push_back(w); }

void forgetReadWidget(Cobjects* w)
{
    auto& read = readWidgets();
    // A widget that was not read from a file is not in the list, and the call then does nothing.
    const auto it = std::find(read.begin(), read.end(), w);
    if (it != read.end())
        read.erase(it);
}

size_t readWidgetCount() { return readWidgets().size(); }

// Puts the four look bits of each read widget back to what the file gave and leaves its other
// state bits alone. Widgets in the tree topped by shown are passed over; with null none are.
void restoreReadLooks(const Cobjects* shown)
{
    constexpr uint32_t kLooks = wstate::kOn | wstate::kPulse | wstate::kInactive | wstate::kHidden;
    for (Cobjects* w : readWidgets()) {
        const Cobjects* top = w;
        while (top->parent != nullptr)
            top = top->parent;
        if (shown != nullptr && top == shown)
            continue;
        const uint32_t state = (w->obState & ~kLooks) | (w->readState & kLooks);
        // A redraw is asked for only where a look really changed.
        if (state != w->obState)
            w->obState = state | wstate::kRedraw;
        if (w->obFlags & wflag::kRadioGroup)
            w->groupValue = 0;
    }
}
Cobjects* readWidgetAt(size_t i) { return i < readWidgets().size() ? readWidgets()[i] : nullptr; }

// Returns the most recently registered panel of exactly that name. If there is none, it reads the
// screen's file, so a lookup can register new panels, and a name that fails is tried again on each
// call.
CHap* findScreen(const char* name)
{
    if (name == nullptr || *name == '\0')
        return nullptr;
    for (CHap* p = gFirstPanel; p != nullptr; p = p->nextPanel) {
        const char* n = p->name();
        if (n != nullptr && std::string_view(n) == name)
            return p;
    }
    return loadScreenDefinition(name);
}

namespace {
// The damaged screen files read, by name, with the first line of each that does not parse.
std::map<std::string, std::string>& damagedScreenFiles()
{
    static std::map<std::string, std::string> files;
    return files;
}
} // namespace

std::string screenFileDamage(const char* name)
{
    // An empty result means that no damage is on record, which also holds for a file that was not
    // read.
    const auto found = damagedScreenFiles().find(name != nullptr ? name : "");
    return found != damagedScreenFiles().end() ? found->second : std::string();
}

bool readScreenFile(const char* name)
{
    if (name == nullptr)
        return false;
    if (!plat::isPlainFileName(name)) {
        writeLogOrTell(gAppWindow, "Screens: screen file name refused: %s\n", name);
        return false;
    }
    // A file that names a screen it is itself loading is read once.
    static std::vector<std::string> loading;
    // If screen A names B as its host and B names A, the inner request for A ends here instead of
    // recursing without end.
    if (std::find(loading.begin(), loading.end(), name) != loading.end())
        return false;
    TextDbReader reader;
    if (failed(openTextDb(reader, name, screenFolder(), ".HAPX")))
        return false;
    // What the reader would pass over quietly (a file cut short, one of random bytes) is said.
    const std::vector<std::string> damage =
        screenFileSyntaxProblems(std::string(reader.buffer.get(), reader.size > 0 ? reader.size - 1 : 0));
    // The old entry goes first, so a file that was mended and read again no longer counts as
    // damaged.
    damagedScreenFiles().erase(name);
    // Damage is noted and logged, but reading goes on with what the file still holds.
    if (!damage.empty()) {
        damagedScreenFiles()[name] = damage.front();
        std::string folder = screenFolder();
        std::replace(folder.begin(), folder.end(), '\\', '/');
        writeLogOrTell(gAppWindow, "Screens: %s%s.HAPX is damaged (%s)\n", folder.c_str(), name,
                         damage.front().c_str());
    }
    reader.conditionMask = 0;
    // The name is listed only while the sections are read, when further screens may be loaded.
    // Nothing may return between this and the pop, or the file could not be read again.
    loading.emplace_back(name);
    readDataSections(reader, 0);
    loading.pop_back();
    return true;
}

CHap* loadScreenDefinition(const char* name)
{
    if (!readScreenFile(name))
        return nullptr;
    // Searches the list directly, because findScreen() would load the file again if the name is
    // absent. A file may define several screens; only the one asked for is translated and marked
    // here.
    for (CHap* p = gFirstPanel; p != nullptr; p = p->nextPanel) {
        const char* n = p->name();
        if (n == nullptr || std::string_view(n) != name)
            continue;
        if (guiTranslationsLoaded() && p->root != nullptr)
            walkTree(p->root, -1, [](Cobjects* w) { translateWidgetTexts(*w); });
        p->flags |= pflag::kStatePassDue;
        return p;
    }
    writeLogOrTell(gAppWindow, "Screens: %s.HAPX defines no screen of that name\n", name);
    return nullptr;
}

namespace {
// Appends the panel's record and its tree's widget records, numbering the widgets.
void appendScreenRecords(std::string& out, CHap* panel)
{
    SectionContext ctx;
    ctx.out = &out;
    ctx.section = kSecHaps;
    ctx.headerValue = 0;
    // Narrows the panel to its record part, so the address and size below cover the stored fields
    // only.
    ScreenDef& def = *panel;
    ctx.record = reinterpret_cast<uint8_t*>(&def);
    ctx.recordSize = sizeof def;
    writeSection(ctx);
    int16_t number = 0;
    const char* panelName = panel->name();
    // Goes depth first, so a parent's record always comes before those of its children. A root
    // with children A and C, where A has a child B, is numbered root 1, A 2, B 3, C 4, with parent
    // numbers 0, 1, 2, 1.
    std::function<void(Cobjects*, int16_t)> write = [&](Cobjects* w, int16_t parentNumber) {
        w->obSysuse = ++number;
        w->obSyspar = parentNumber;
        // The numbers and the panel name are written into the live widgets, so saving changes
        // them.
        replaceRecordText(w->hapname, panelName != nullptr ? panelName : "");
        writeLineEnd(out);
        SectionContext wc;
        wc.out = &out;
        wc.section = kSecHapob;
        wc.headerValue = w->type;
        // Works on a copy, so that the reduced flags go to the file while the widget keeps its
        // own.
        WidgetDef record = *w;   // written as the file holds it
        record.obFlags = w->persistedFlags();
        wc.record = reinterpret_cast<uint8_t*>(&record);
        wc.recordSize = sizeof record;
        writeSection(wc);
        const int16_t mine = w->obSysuse;
        for (Cobjects* c = w->firstChild; c != nullptr; c = c->next) {
            // Rows and clones made by code are not part of the screen.
            if (!(c->sysFlags & kSysMadeByCode))
                write(c, mine);
        }
    };
    if (panel->root != nullptr)
        write(panel->root, 0);
}
} // namespace

std::string screenDefinitionText(CHap* panel)
{
    std::string out;
    if (panel == nullptr)
        return out;
    appendScreenRecords(out, panel);
    writeFileEnd(out);
    return out;
}

HRESULT saveScreenDefinition(CHap* panel, const char* name, const char* folder)
{
    if (panel == nullptr)
        return E_FAIL;
    // Without a name the panel's own is used, and without a folder the screen folder. The name is
    // checked before a path is built from it.
    const char* file = name != nullptr && *name != '\0' ? name : panel->name();
    if (file == nullptr || !plat::isPlainFileName(file)) {
        writeLog(gAppWindow, "Screens: screen file name refused: %s\n", file != nullptr ? file : "");
        return E_FAIL;
    }
    return writeTextDbFile(screenDefinitionText(panel), file, folder != nullptr ? folder : screenFolder(), ".HAPX");
}

HRESULT saveScreenDefinitions(CHap* const* panels, size_t count, const char* name, const char* folder)
{
    if (panels == nullptr || count == 0 || name == nullptr || !plat::isPlainFileName(name)) {
        writeLog(gAppWindow, "Screens: screen file name refused: %s\n", name != nullptr ? name : "");
        return E_FAIL;
    }
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        // The text is written only after all panels are appended, so a null among them leaves the
        // file untouched.
        if (panels[i] == nullptr)
            return E_FAIL;
        appendScreenRecords(out, panels[i]);
    }
    writeFileEnd(out);
    return writeTextDbFile(out, name, folder != nullptr ? folder : screenFolder(), ".HAPX");
}

CHap* showScreen(const char* name, int32_t value, Cobjects* parent)
{
    // The panel may be loaded from its file here; null means that it was neither registered nor
    // loadable.
    CHap* p = findScreen(name);
    if (p != nullptr)
        p->show(value, parent);
    return p;
}

CHap* refreshScreenContent(const char* name)
{
    // May load the screen as well, but does not place it under a parent as show() does.
    CHap* p = findScreen(name);
    if (p != nullptr)
        p->refreshContent();
    return p;
}
