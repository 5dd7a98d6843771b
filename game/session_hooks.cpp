// The screens' rows that reach the session (set-up lists, start, leaving the game).
#include "game/session_hooks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_window.h"
#include "core/log.h"
#include "display/display.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "game/game_files.h"
#include "game/game_start.h"
#include "game/session.h"
#include "game/session_stop.h"
#include "net/net_stage.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/screen_helpers.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/tutorial.h"
#include "sound/sound_cues.h"
#include "world/game_options.h"
#include "world/region.h"
#include "world/sys_commands.h"
#include "world/world.h"
#include "nation/region_ops.h"

namespace {

// The scenario folders by source, and by game type for the other types.
constexpr const char* kScenarioSources[3] = {"SCENARIOQV\\", "SCENARIO\\", "CUSTOM\\"};

// The rows of the scenario list as last filled: row value - 1 indexes them.
struct ScenarioRow {
    std::string name;   // bare file name without the extension
    uint8_t source = 0;
};
std::vector<ScenarioRow>& scenarioRows()
{
    static std::vector<ScenarioRow> rows;
    return rows;
}

const char* scenarioFolder(uint32_t gameType, int source)
{
    if (gameType == 1)
        return "CAMPAIGNQV\\";
    if (gameType >= 2)
        return "MULTIPLAYERQV\\";
    return kScenarioSources[std::clamp(source, 0, 2)];
}

// Applies the chosen scenario when it is not the one applied already. The name comes from a
// folder listing, but it becomes part of a path: only a bare file name is taken.
void chooseScenario(const ScenarioRow& row)
{
    World& world = theWorld();
    SessionOptions& options = world.sessionOptions;
    if (row.name == options.name && options.source == row.source && (options.flags & kSessionApplied))
        return;
    if (!plat::isPlainFileName(row.name, sizeof options.name - 1)) {
        writeLog(gAppWindow, "Scenario refused (not a plain file name): %s\n", row.name.c_str());
        return;
    }
    if (failed(applyGameSetup(world, options, row.name.c_str(), false, row.source)))
        writeLog(gAppWindow, "Scenario %s could not be read\n", row.name.c_str());
    else
        previewRegionLeaders(world, world.networkSession);
    screenState().selection.selectedRegion = int32_t(world.state.localRegion);
}

const ScenarioRow* rowOf(int32_t value)
{
    const auto& rows = scenarioRows();
    return value >= 1 && size_t(value) <= rows.size() ? &rows[size_t(value) - 1] : nullptr;
}

// Content 1534: the scenario files of the game type's folder (single scenarios: of the first
// source), the one applied lit; the first row is chosen until the player picks one.
void scenarioList(HookCall& c)
{
    if (c.list == nullptr)
        return;
    Coblistbox& list = *c.list;
    const GameApp& app = gGameApp;
    list.saveSelection();
    list.clearRows(true);
    auto& rows = scenarioRows();
    rows.clear();
    const int source = app.gameType == 0 ? std::clamp<int>(theWorld().sessionOptions.source, 0, 2) : 0;
    std::vector<FileListRow> files;
    fillFileList(scenarioFolder(app.gameType, source), files, "", ".SCENARIO", true);
    // The worlds made to be played first, the map editor's empty world (nothing in it is
    // ever built or fought) last: the first row is the one a new game starts on.
    std::stable_partition(files.begin(), files.end(), [](const FileListRow& f) { return f.data != kEditorScenario; });
    for (const FileListRow& f : files) {
        rows.push_back(ScenarioRow{f.data, uint8_t(source)});
        list.addTextRowCopy(f.text.c_str(), int32_t(rows.size()), int32_t(rows.size()), false);
    }
    list.layoutRows();
    list.restoreSelection(false);
    // A network lobby going on with a saved game has no scenario picked.
    const SessionOptions& options = theWorld().sessionOptions;
    if (theWorld().networkSession && (options.flags & kSessionSavedGame) && (options.flags & kSessionApplied)) {
        list.deselectAll();
        return;
    }
    // The lit row is the scenario applied, whoever applied it.
    if ((options.flags & kSessionApplied) && !(options.flags & kSessionSavedGame))
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == options.name && rows[i].source == options.source) {
                lightChosenRow(list, int32_t(i) + 1);
                return;
            }
    if (list.selected == nullptr && !rows.empty()) {
        list.selectRowById(1, false, true, false);
        if (const ScenarioRow* row = rowOf(list.getValue()))
            chooseScenario(*row);
    }
}

void scenarioChosen(HookCall& c)
{
    if (c.list != nullptr)
        if (const ScenarioRow* row = rowOf(c.list->getValue()))
            chooseScenario(*row);
}

void chooseRegion(int index)
{
    World& world = theWorld();
    if (world.region(index) == nullptr)
        return;
    screenState().selection.selectedRegion = index;
    if (!world.networkSession)
        world.state.localRegion = uint32_t(index);
}

// Content 1520 and 1676: the regions of the scenario, by name. The lit row is the chosen
// region, whoever chose it: the person in this list, or the scenario or saved game picked
// beside it, which gives the region it leads. In a network game that is the region picked for
// a player's slot (the selected region), otherwise the region the game starts the player on
// (the local region, which the selected region follows). Until a region is chosen the region
// list chooses the one the game would give the local player (the local region, else the first
// region in play by number). Each region is named with the leader the start will give it,
// which follows the region picked and the leaning chosen for it. The world page's list of
// every region (no action code) only shows the choice: its rows take no click.
void regionList(HookCall& c)
{
    if (c.list == nullptr)
        return;
    World& world = theWorld();
    Coblistbox& list = *c.list;
    if (gGameApp.mode == kAppMenus)
        refreshRegionLeaderPreview(world);
    showRegionLeaderList(world, list, c.widget.obData == 1520);
    const bool picks = c.widget.obAction == 1520;
    if (!picks)
        for (Cobjects* row = list.rows != nullptr ? list.rows->firstChild : nullptr; row != nullptr; row = row->next)
            row->obFlags &= ~(wflag::kToggle | wflag::kHoverLook);
    const int32_t chosen =
        world.networkSession ? screenState().selection.selectedRegion : int32_t(world.state.localRegion);
    if (lightChosenRow(list, chosen) == nullptr) {
        if (!picks || list.rows == nullptr || list.rows->firstChild == nullptr)
            return;
        int32_t first = 0;
        for (Cobjects* row = list.rows->firstChild; row != nullptr; row = row->next)
            if (row->obUdef > 0 && (first == 0 || row->obUdef < first))
                first = row->obUdef;
        if (world.state.localRegion == 0 || lightChosenRow(list, int32_t(world.state.localRegion)) == nullptr)
            lightChosenRow(list, first);
    }
    if (picks && list.getValue() != screenState().selection.selectedRegion)
        chooseRegion(list.getValue());
}

void regionChosen(HookCall& c)
{
    if (c.list != nullptr && c.list->selected != nullptr)
        chooseRegion(c.list->getValue());
}

// The game's name: the scenario's, or the saved game's a person named (a long one cut to its
// text widget, whole in its tip; an edit scrolls).
void scenarioTitle(HookCall& c) { c.setTextWithin(theWorld().sessionOptions.name); }

// The flag badge of the region player slot N leads: 1551 for any slot with a region, 1473 (the
// lobby's picked player) only for a slot a person plays.
void slotRegionFlag(HookCall& c)
{
    World& world = theWorld();
    const PlayerSlot* slot = c.N >= 0 && c.N < kPlayerSlotCount ? &world.playerSlots[c.N] : nullptr;
    const Region* r = slot != nullptr && slot->region != 0 ? world.region(slot->region) : nullptr;
    c.shown = r != nullptr && (c.widget.obData != 1473 || slot->state == kSlotPerson);
    if (c.shown)
        showRegionBadge(c, *r);
}

// Leaving the program: the widget hides, one more frame shows it, then the window closes.
void leaveProgram(HookCall& c)
{
    setStateBits(&c.widget, wstate::kHidden, true);
    gGameApp.runFrame();
    closeMusicStream();
    plat::postMessage(plat::WM_CLOSE);
}

void quitByMode(HookCall&)
{
    GameApp& app = gGameApp;
    if (app.mode == kAppMenus) {
        closeMusicStream();
        plat::postMessage(plat::WM_CLOSE);
    } else if (app.mode == kAppMapEditor) {
        quitWithBackup(theWorld());
    } else {
        endGameAndRestart(theWorld(), app, false);
    }
}

void endGame(HookCall&) { endGameAndRestart(theWorld(), gGameApp, false); }

// The host (or the single player) starts the game: the set-up goes to the peers, then the
// start order, which every machine runs. In a network game the order carries the players the
// host seated: every machine links the regions to them, whoever has left by the time it starts.
void startGame(HookCall&)
{
    World& world = theWorld();
    CommandData seats;
    if (world.networkSession && gNetStage.sessionActive) {
        // A player who cannot load the game may say so as soon as the order reaches it.
        gNetStage.beginStart();
        PlayerSlot table[kPlayerSlotCount];
        if (gNetStage.startSeats(table)) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(table);
            seats.assign(bytes, bytes + sizeof table);
        }
        gNetStage.sendTo(&world.setup.head, 0, false, 0, nullptr);
    }
    SysCommand start{};
    initSysCommandHeader(world, start, kSysStartGame);
    start.value = gGameApp.gameType;
    postSystemCommand(world, start, true, std::move(seats));
}

void menuScreens(HookCall& c) { showMenuScreens(theWorld(), gGameApp, uint32_t(std::clamp(c.widget.obUdef, 0, 3))); }

void newScenario(HookCall& c)
{
    if (c.S != 0)
        startNewScenario(theWorld(), c.S);
}

// A double click on the tutorial list starts the row's tutorial.
void tutorialOpened(HookCall& c)
{
    const int32_t choice = c.list != nullptr && c.list->selected != nullptr ? c.list->selected->obUdef : c.S;
    if (choice != 0)
        startNewScenario(theWorld(), choice);
}

void leaveGame() { endGameAndRestart(theWorld(), gGameApp, false); }

void leaveNetwork() { leaveMenuNetworkSession(theWorld(), gGameApp); }

} // namespace

std::string lobbyLeaderName(World& world, const Region& region)
{
    // In a network lobby a region a player took is that player's, as the slot table says
    // (every machine has the table; the region's own link to the slot is the host's). Any
    // other region is its computer leader's: a saved game's regions keep the slots of the
    // session they were saved in, whose numbers name other players, or none, in this one.
    if (world.networkSession && gGameApp.mode == kAppMenus) {
        {
            const plat::Lock hold(gNetStage.tableLock());
            for (int slot = 1; slot < kPlayerSlotCount; ++slot) {
                const PlayerSlot& row = world.playerSlots[slot];
                if (row.state == kSlotPerson && row.region == region.index && region.index != 0)
                    return std::string(row.name, strnlen(row.name, sizeof row.name));
            }
        }
        // A saved game's lobby reads the file's regions but not its persons: the persons this
        // machine holds are those of whatever it read before (a scenario it showed, or none), so
        // a leader named from them would be another game's, and differ between machines. The
        // start reads the file's own and names them.
        if (world.sessionOptions.flags & kSessionSavedGame)
            return "AI";
        return region.computerLeaderName(world);
    }
    const char* leader = region.leaderName(world);
    return leader != nullptr ? leader : "";
}

void showRegionLeaderList(World& world, Coblistbox& list, bool withLeader)
{
    list.saveSelection();
    list.clearRows(true);
    // The regions a person may lead, by name: the region picker's rows.
    RegionList regions;
    fillRegionLeaderList(world, RegionListState{kRegionListPlayableOnly, 0, RegionSortKey::Name, 0}, regions);
    for (const RegionListRow& row : regions.rows) {
        const Region* r = row.header ? nullptr : world.region(row.region);
        if (r == nullptr)
            continue;
        const int i = row.region;
        std::string text = r->displayName();
        if (withLeader) {
            const std::string leader = lobbyLeaderName(world, *r);
            if (!leader.empty())
                text += " - " + leader;
        }
        list.addTextRowCopy(text.c_str(), i, i, false);
    }
    list.layoutRows();
    list.restoreSelection(false);
}

bool scenarioChosen(const World& world)
{
    const SessionOptions& options = world.sessionOptions;
    if (options.flags & kSessionSavedGame)
        return false;
    const std::string name(options.name, strnlen(options.name, sizeof options.name));
    return std::any_of(scenarioRows().begin(), scenarioRows().end(), [&](const ScenarioRow& row) {
        return !name.empty() && row.name == name && row.source == options.source;
    });
}

void startNewScenario(World& world, int choice)
{
    // A choice without steps would start a game with nothing to teach.
    if (!tutorialExists(choice))
        return;
    GameApp& app = gGameApp;
    app.loading = 1;
    SessionOptions& options = world.sessionOptions;
    options.flags |= kSessionSavedGame;
    std::memset(options.name, 0, sizeof options.name);
    std::strncpy(options.name, kTutorialGame, sizeof options.name - 2);
    if (failed(loadAndStartGame(world, "CacheQV\\")))
        return;
    // The tutorial's panel takes the place of the popups of a game's start (the tip of the
    // day): a popup's blocker would take the clicks the tutorial asks for.
    gGameApp.closeTransientPopups();
    startTutorial(choice);
}

void registerSessionHooks()
{
    addScreenHook(HookKind::Content, 1534, scenarioList);
    addScreenHook(HookKind::Changed, 1534, scenarioChosen);
    addScreenHooks(HookKind::Content, {1520, 1676}, regionList);
    addScreenHook(HookKind::Changed, 1520, regionChosen);
    addScreenHooks(HookKind::Content, {1424, 1426, 1544}, scenarioTitle);
    addScreenHooks(HookKind::Content, {1473, 1551}, slotRegionFlag);
    addScreenHooks(HookKind::Activate, {3, 49}, leaveProgram);
    addScreenHook(HookKind::Activate, 13, quitByMode);
    addScreenHooks(HookKind::Activate, {587, 1392}, endGame);
    addScreenHook(HookKind::Activate, 1518, startGame);
    addScreenHook(HookKind::Activate, 1789, menuScreens);
    addScreenHook(HookKind::Activate, 1606, newScenario);
    addScreenHook(HookKind::DoubleClick, 1605, tutorialOpened);
    setLeaveGameOutlet(leaveGame);
    setLeaveMenuSessionOutlet(leaveNetwork);
    addHardWiredScreen("POP_TUT");
    addHardWiredScreen("VICTORY");
    addHardWiredScreen("POP_NOTICE");
    addHardWiredScreen("POP_SEARCH");
}
