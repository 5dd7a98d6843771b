// The escape menu's rows: its pages, saving under a typed name, the saved-game list and
// loading from it, the multiplayer save, and leaving the game through the quit popup.
#include "game/escape_hooks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_window.h"
#include "core/log.h"
#include "core/record_text.h"
#include "core/text_chars.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "game/game_files.h"
#include "game/game_start.h"
#include "game/notice.h"
#include "game/session.h"
#include "game/session_stop.h"
#include "net/chat.h"
#include "net/net_stage.h"
#include "platform/files.h"
#include "screens/game_app.h"
#include "screens/screen_helpers.h"
#include "screens/screen_hooks.h"
#include "screens/status_lines.h"
#include "world/commands.h"
#include "world/game_options.h"
#include "world/game_outcome.h"
#include "world/game_setup.h"
#include "world/peer_session.h"
#include "world/saved_game.h"
#include "world/sys_commands.h"
#include "world/scenario.h"
#include "world/session_files.h"
#include "world/user_files.h"
#include "world/world.h"

namespace {

constexpr const char* kEscapePages[4] = {"ESC_B1", "ESC_B2", "ESC_B3", "ESC_B4"};

// What the saved-game list shows and what was picked in it.
struct SaveListState {
    std::vector<FileListRow> rows;
    std::string chosen;        // the picked saved game (empty: none)
    std::string remembered;    // the name to select at the next fill (the one just saved)
    int panelState = 0;        // 1 after a multiplayer save, 2 after the page was left
    std::string notice;        // why Load did nothing (shown in the picked name's place)
};
SaveListState& saveList()
{
    static SaveListState state;
    return state;
}

bool networkGame() { return theWorld().networkSession || peerSession().sessionActive; }

bool inNetworkLobby() { return gGameApp.mode == kAppMenus && networkGame(); }

std::string savedGameFolder()
{
    std::string folder = saveGameFolder();
    if (networkGame())
        folder += "Multiplayer/";
    return folder;
}

// The name a save is made under: the session options' name, which the save-name edit fills.
std::string typedName()
{
    const SessionOptions& options = theWorld().sessionOptions;
    return std::string(options.name, strnlen(options.name, sizeof options.name));
}

void setSessionName(const std::string& name)
{
    SessionOptions& options = theWorld().sessionOptions;
    std::memset(options.name, 0, sizeof options.name);
    std::memcpy(options.name, name.data(), wholeCharsWithin(name, kSaveNameMax));
}

// Content 1427: the page of the escape menu inside the widget; the first page when none of
// them is shown there yet (the page buttons show the others through their screen lists).
void escapePage(HookCall& c)
{
    for (const char* name : kEscapePages)
        if (CHap* page = findScreen(name); page != nullptr && page->root != nullptr && page->root->parent == &c.widget)
            return;
    showScreen(kEscapePages[std::clamp(c.N, 0, 3)], 0, &c.widget);
}

// The row of the listed saved game of that name (its file name without the extension), 0
// for none.
int32_t savedGameRow(const std::string& name)
{
    const SaveListState& s = saveList();
    for (const FileListRow& row : s.rows)
        if (!name.empty() && row.data == name)
            return row.value;
    return 0;
}

// Content 1523: the saved games of the saved-game folder (its network sub-folder during a
// network game). The lit row is the game chosen, by its name, whoever chose it: in the network
// lobby the saved game the host goes on with (none while it goes on with a scenario); on the
// save page the game the typed name saves over; on a load page the one just saved, else the
// one picked, else the first.
void savedGameList(HookCall& c)
{
    if (c.list == nullptr)
        return;
    Coblistbox& list = *c.list;
    SaveListState& s = saveList();
    list.saveSelection();
    list.clearRows(true);
    fillFileList(savedGameFolder().c_str(), s.rows, "", ".SAV", true);
    for (const FileListRow& row : s.rows)
        list.addTextRowWithin(row.text.c_str(), row.value, row.value);
    list.layoutRows();
    list.restoreSelection(false);
    if (c.widget.obAction != 1523) {
        // Picking one takes its name (739): the lit row is the one that name saves over.
        lightChosenRow(list, savedGameRow(sessionSaveName(typedName().c_str())));
        return;
    }
    const SessionOptions& options = theWorld().sessionOptions;
    std::string wanted = s.chosen;
    if (inNetworkLobby())
        wanted = (options.flags & kSessionSavedGame) ? typedName() : std::string();
    else if (!s.remembered.empty())
        wanted = s.remembered;
    s.remembered.clear();
    int32_t row = savedGameRow(wanted);
    if (row == 0 && !s.rows.empty() && !inNetworkLobby())
        row = s.rows.front().value;
    lightChosenRow(list, row);
    const int32_t value = list.getValue();
    s.chosen = value >= 1 && size_t(value) <= s.rows.size() ? s.rows[size_t(value) - 1].data : std::string();
}

// The saved game the host picked is not in this machine's network saves, or does not read.
void sayUnreadable(World& world, const std::string& name)
{
    addChatLine("The saved game %s cannot be read (%s)", {name.c_str(), savedGamePath(world, name.c_str()).c_str()});
}

// The host of a network lobby goes on with a saved network game: every peer reads its own
// copy of it (saved for all under one name) and the players take their regions from it.
void chooseSessionSave(const std::string& name)
{
    World& world = theWorld();
    SessionOptions& options = world.sessionOptions;
    if (name == options.name && (options.flags & kSessionSavedGame) && (options.flags & kSessionApplied))
        return;
    const SessionOptions before = options;
    // Read, it lights the region the host led in it (startScenarioOrGame).
    if (failed(applyGameSetup(world, options, name.c_str(), true, 0))) {
        // Nothing was read: the lobby goes on with the game it had, which its lists light again.
        options = before;
        gGameApp.scenarioSource = before.source;
        sayUnreadable(world, name);
    }
}

// Value-changed 1523: the picked saved game; in the host's network lobby, the game to go on with.
void savedGamePicked(HookCall& c)
{
    SaveListState& s = saveList();
    s.notice.clear();
    const int32_t value = c.list != nullptr ? c.list->getValue() : 0;
    s.chosen = value >= 1 && size_t(value) <= s.rows.size() ? s.rows[size_t(value) - 1].data : std::string();
    if (inNetworkLobby() && gNetStage.isHost && !s.chosen.empty())
        chooseSessionSave(s.chosen);
}

// Content 1507: the picked file's display name (a long one cut to the widget, whole in its tip).
void chosenFileName(HookCall& c)
{
    const SaveListState& s = saveList();
    c.setTextWithin(s.chosen.empty() && !s.notice.empty() ? s.notice : lookupFileListName(s.chosen));
}

// Value-changed 1424: the typed save name.
void saveNameTyped(HookCall& c)
{
    if (c.text == nullptr)
        return;
    const char* text = textOf(c.text);
    setSessionName(text != nullptr ? text : "");
}

// Activate 588 and 1424: saves the game under the typed name and says where it went.
void saveTyped(HookCall& c)
{
    const std::string name = typedName();
    if (name.empty())
        return;
    // A picked saved game's name, "-QV" and all, is saved over as it stands: what is asked of
    // a typed name is asked of what comes before its "-QV".
    const bool whole = sessionSaveName(name.c_str()) == name;
    if (const std::string problem = saveNameProblem(whole ? name.substr(0, name.size() - 3) : name); !problem.empty()) {
        addChatLine("Not saved: %s", {problem.c_str()});
        c.keepOpen = true;
        return;
    }
    if (failed(saveSessionAs(name.c_str())))
        return;   // the save told the chat and the status lines why
    saveList().remembered = sessionSaveName(name.c_str());
    addChatLine("Game saved as %s", {saveList().remembered.c_str()});
    postScreenStatusLine("Game saved as " + saveList().remembered);
    if (c.widget.obAction == 1424)
        closeTransientPopups();
}

// In a running network game the host takes every player to the saved game: the order
// carries its name and every peer loads its own copy (saved for all under that name), the
// session and the players' regions staying as they are. A joiner's Load says who loads.
void loadForSession(const std::string& name)
{
    World& world = theWorld();
    if (!gNetStage.isHost) {
        addChatLine("In a network game the host loads a saved game for everyone", {});
        postScreenStatusLine("In a network game the host loads a saved game for everyone");
        return;
    }
    // The host's own copy is read first: one it cannot load would take every player out of
    // the game.
    if (failed(checkSavedGame(name.c_str(), ""))) {
        showSavedGameRefused(name);
        return;
    }
    // The players' word that they loaded the last one tells a message of the game it left
    // from one of the next: a second Load waits for it.
    if (gNetStage.resumeAwaited()) {
        addChatLine("The players are still loading the last saved game", {});
        postScreenStatusLine("The players are still loading the last saved game");
        return;
    }
    SysCommand start{};
    initSysCommandHeader(world, start, kSysStartGame);
    start.value = gGameApp.gameType;
    // The Load begins under the world lock: a peer's command or system command that waits for
    // it is asked again there whether it belongs to the game left (and is queued before the
    // order, or not at all).
    const plat::Lock hold(world.worldLock);
    gNetStage.beginResume();
    postSystemCommand(world, start, true, CommandData(name.begin(), name.end()));
}

// Loads a saved game; a running game is paused and its session stopped first, so that no
// thread of it works on the world the load replaces.
void loadNamed(const std::string& name)
{
    World& world = theWorld();
    GameApp& app = gGameApp;
    if (app.mode == kAppGameRunning && world.networkSession && peerSession().sessionActive) {
        loadForSession(name);
        return;
    }
    // A running game is ended only for a saved game that loads: of one that does not, a
    // notice over the game says why, and the game goes on.
    if (app.mode == kAppGameRunning && failed(checkSavedGame(name.c_str(), ""))) {
        showSavedGameRefused(name);
        return;
    }
    if (app.mode == kAppGameRunning) {
        setGameSpeed(world, 0, true, gGameOptions);
        stopSession(world, app);
        releaseWorldTables(world);
    }
    setSessionName(name);
    world.sessionOptions.flags |= kSessionSavedGame;
    if (failed(loadAndStartGame(world, "")) && app.mode != kAppGameRunning) {
        // The load that failed has left the player at the main menu: a notice over it says why.
        showSavedGameRefused(name);
    }
}

// Activate 1521: loads the picked saved game. With none picked the page stays open and says
// so (loading an empty name would only fail after closing it).
void loadChosen(HookCall& c)
{
    if (saveList().chosen.empty()) {
        saveList().notice = "Pick a saved game in the list first";
        addChatLine("%s", {saveList().notice.c_str()});
        postScreenStatusLine(saveList().notice);
        c.keepOpen = true;
        return;
    }
    saveList().notice.clear();
    closeTransientPopups();
    loadNamed(saveList().chosen);
}

// Activate 589 and double-click 1523: starts the named saved game. A typed name loads what
// a save under it wrote beside it (588 adds "-QV"): the file of the name as typed when there
// is one, else the name with its "-QV", from the folder the saves go to.
void startByName(HookCall& c)
{
    if (c.widget.obAction == 1523) {
        if (networkGame() || saveList().chosen.empty())
            return;
        closeTransientPopups();
        loadNamed(saveList().chosen);
        return;
    }
    const std::string name = typedName();
    if (name.empty())
        return;
    // The game menu goes as the Load page's load takes it away: the game loaded (or the
    // notice of one that does not load) shows without it.
    closeTransientPopups();
    loadNamed(savedGameToLoad(savedGameFolder(), name));
}

// Activate 1428: every peer saves the network game at the command's minute.
void multiplayerSave(HookCall&)
{
    World& world = theWorld();
    if (networkGame()) {
        GameCommand command{};
        initCommandHeader(world, command, kCmdAutosave);
        issueCommand(world, command, true);
        closeTransientPopups();
    }
    saveList().panelState = 1;
}

void savePanelLeft(HookCall&) { saveList().panelState = 2; }

void shownOutsideNetworkGames(HookCall& c) { c.shown = !networkGame(); }

// State 1424: the save name's edit takes the keyboard when its panel opens.
void saveNameFocus(HookCall& c)
{
    if (c.widget.type == 17 && !(c.widget.obState & wstate::kFocus))
        focusWidget(static_cast<Cobedit*>(&c.widget), 0, 0, 0);
}

// State 1427: the escape menu opens with its save panel closed.
void escapeMenuOpened(HookCall&) { saveList().panelState = 0; }

// Value-changed 739: the picked saved game's name becomes the name the game is saved under
// (its file name, not the display text a file-text table may give it).
void saveNamePicked(HookCall& c)
{
    const SaveListState& s = saveList();
    const int32_t value = c.list != nullptr ? c.list->getValue() : 0;
    if (value >= 1 && size_t(value) <= s.rows.size())
        setSessionName(s.rows[size_t(value) - 1].data);
}

void closePopups(HookCall&) { closeTransientPopups(); }
void closeOwnPanel(HookCall& c) { c.panel.closePopup(false); }

// Activate 12: the screen the widget's list names, as a popup with the slot's subject.
void openNamedPopup(HookCall& c)
{
    const char* name = recordText(c.widget.obUdefxp);
    if (name != nullptr && *name != '\0' && (c.widget.sysFlags & kSysOwnsExtraText))
        openScreenPopup(name, c.S);
}

// Activate 1935: the quit popup over a paused game.
void askToQuit(HookCall&)
{
    closeTransientPopups();
    World& world = theWorld();
    if (gGameApp.mode == kAppGameRunning)
        setGameSpeed(world, 0, true, gGameOptions);
    openScreenPopup("POP_QUIT", kPopupCentred);
}

void quitEditor(HookCall&) { quitWithBackup(theWorld()); }

} // namespace

std::string saveNameProblem(const std::string& name)
{
    if (name.empty())
        return "the name is empty";
    if (name.size() > kTypedSaveNameMax)
        return "the name is longer than " + std::to_string(kTypedSaveNameMax) + " characters";
    if (!plat::isPlainFileName(name, kTypedSaveNameMax) || name.find("..") != std::string::npos)
        return "\"" + name + "\" is not a plain file name";
    return {};
}

void registerEscapeHooks()
{
    addScreenHook(HookKind::Content, 1427, escapePage);
    addScreenHook(HookKind::Content, 1523, savedGameList);
    addScreenHook(HookKind::Content, 1507, chosenFileName);
    addScreenHook(HookKind::Content, 1429, shownOutsideNetworkGames);
    addScreenHook(HookKind::Changed, 1523, savedGamePicked);
    addScreenHook(HookKind::Changed, 1424, saveNameTyped);
    addScreenHook(HookKind::State, 1424, saveNameFocus);
    addScreenHook(HookKind::State, 1427, escapeMenuOpened);
    addScreenHook(HookKind::Changed, 739, saveNamePicked);
    addScreenHook(HookKind::DoubleClick, 1523, startByName);
    addScreenHooks(HookKind::Activate, {588, 1424}, saveTyped);
    addScreenHook(HookKind::Activate, 1521, loadChosen);
    addScreenHook(HookKind::Activate, 589, startByName);
    addScreenHook(HookKind::Activate, 1428, multiplayerSave);
    addScreenHook(HookKind::Activate, 1429, savePanelLeft);
    addScreenHook(HookKind::Activate, 12, openNamedPopup);
    addScreenHook(HookKind::Activate, 14, closePopups);
    addScreenHook(HookKind::Activate, 1683, closeOwnPanel);
    addScreenHook(HookKind::Activate, 1935, askToQuit);
    addScreenHook(HookKind::Activate, 36, quitEditor);
    for (const char* name : {"POP_ESC", "POP_QUIT", "ESC_B1", "ESC_B2", "ESC_B3", "ESC_B4", "POP_PLAYERS"})
        addHardWiredScreen(name);
}
