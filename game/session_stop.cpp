// Leaving a game.
#include "game/session_stop.h"

#include <algorithm>

#include <cstring>
#include <memory>

#include "ai/ai_state.h"
#include "ai/ai_thread.h"
#include "core/app_window.h"
#include "world/commands.h"
#include "game/sys_commands.h"
#include "world/dataload.h"
#include "world/game_setup.h"
#include "core/log.h"
#include "world/settings.h"
#include "world/scenario.h"
#include "game/startup.h"
#include "world/map_markers.h"
#include "world/world.h"
#include "display/imagery_tiles.h"
#include "display/display.h"
#include "display/popups.h"
#include "mapview/effects_layer.h"
#include "military/order_types.h"
#include "military/spotting.h"
#include "military/training.h"
#include "military/unit_meshes.h"
#include "nation/cabinet.h"
#include "nation/hex_maps.h"
#include "world/loans.h"
#include "nation/news.h"
#include "world/technology.h"
#include "nation/treaty_kinds.h"
#include "nation/world_ranking.h"
#include "net/chat.h"
#include "net/net_stage.h"
#include "net/network_commands.h"
#include "platform/messages.h"
#include "screens/game_app.h"
#include "screens/screen_state.h"
#include "screens/shell_screens.h"
#include "display/panel.h"
#include "display/widget.h"
#include "sound/sound_cues.h"

namespace {

// Waits until the thread has ended, logging each time another wait runs out, then frees it.
void joinSessionThread(std::unique_ptr<plat::Thread>& thread, const char* what, int index) {
    if (!thread) return;
    uint32_t waited = 0;
    while (!thread->waitFor(kThreadStopWaitMs)) {
        waited += kThreadStopWaitMs;
        debugTrace("The %s thread %d has not ended after %u ms; still waiting\n", what, index, waited);
        writeLog(gAppWindow, "Thread %s %d still running after %u ms\n", what, index, waited);
    }
    thread->join();
    thread.reset();
}

// Notices the computer players had not taken when they stopped.
void dropRegionNotices() {
    for (int region = 0; region < kComputerPlayerSlots; ++region) {
        RegionNotice* notice = takeRegionNotices(region);
        while (notice != nullptr) {
            RegionNotice* next = notice->next;
            delete notice;
            notice = next;
        }
    }
}

} // namespace

void clearTimerSubscribers(GameApp& app) { clearList(app.timerSubscribers); }

void stopSession(World& world, GameApp& app, bool keepPeers) {
    // A row that leaves the game holds the world lock that the threads waited for below may
    // be waiting for.
    const PanelPassRelease unlocked;
    AppWindow& window = gAppWindow;
    const uint32_t networkActive = app.networkActive;
    app.networkActive = 0;
    if (app.mode == kAppGameRunning) app.mode = kAppMenus;
    if (window.shellStage == 1) window.shellStage = 3;
    closeMusicStream();
    killWindowTimer(kShellTimerId);
    releasePressedWidget();
    releaseHoverWidget();
    releaseKeyboardFocus();

    // Computer players first, then the simulation, then the imagery loader.
    withdrawComputerPlayers();
    if (app.simQuit) app.simQuit->set();
    joinSessionThread(app.simThread, "simulation", 0);
    joinSessionThread(app.imageryThread, "imagery", 0);
    imageryTiles().clear(gDisplay);
    app.simQuit.reset();
    app.simRun.reset();
    releaseScreenGraphics();
    clearTimerSubscribers(app);

    {
        const plat::Lock hold(world.chatLock);
        CChatMsg::clearList();
    }
    releaseHotspots();
    clearTimerSubscribers(app);
    closeLogFile(window);
    window.logEnabled = 0;
    // The network object is made afresh for the next session, and the session's network
    // commands forget their checksum tables and the saves they made.
    if (keepPeers) {
        app.networkActive = networkActive;
    } else if (gNetStage.hasPeerOrSession()) {
        gNetStage.close();
        gNetStage.init(0);
    }
    resetNetworkCommands();
    // The map's effects belong to the game that ended.
    clearMapEffects();
    resetSessionTables();
    clearStatusLineList();
    dropRegionNotices();
    releaseAiState();
    // The simulation has stopped: nothing runs the queued commands any more.
    clearCommandQueue(world);
    clearSystemCommandQueue(world);
}

void releaseGameTables(World& world) {
    // The screens' hold on news items that are about to be freed.
    delete gNewsScreen.composing;
    gNewsScreen = NewsScreenItems{};
    {
        const plat::Lock hold(world.loansLock);
        clearList(world.loans);
    }
    world.offerLoanCounter = 0;
    std::fill(std::begin(world.sentOffers), std::end(world.sentOffers), SentOffer{});
    world.sentOfferNext = 0;
    world.freeKindNames();
    // Regions, market, units, news, research, events, queued commands, lookup caches and
    // the world state.
    world.freeSlots();
    world.freeHexes();
    world.cursorHex = nullptr;
    world.previousCursorHex = nullptr;
    world.hoverHex = nullptr;
    world.freePersons();
    world.freeTypeTables();
    std::memset(world.effects, 0, sizeof world.effects);
    std::memset(world.technologyFlags, 0, sizeof world.technologyFlags);
    world.terrainFingerprint = world.technologyFingerprint = world.unitTypeFingerprint = 0;
    world.peopleFingerprint = world.gamePartFingerprint = world.sessionFingerprint = 0;

    // The tables the scenario and the rule files it includes fill.
    releaseScenarioTables();
    releaseRawProduction();
    clearNewsTemplates();
    releaseTreatyKinds();
    releaseCabinetTables();
    releaseOrderTypes();
    releaseTrainingLevels();
    releaseMeshRecords();
    std::memset(gSpotting, 0, sizeof gSpotting);
    // The tutorials are the menus' (their list reads them); a tutorial's game keeps them.

    // What the simulation built for this game only.
    lineOfSightMap().clear();
    worldSupport() = WorldSupportTables{};
    clearStatusLineList();
    dropRegionNotices();
    releaseAiState();
}

void releaseWorldTables(World& world) {
    releaseGameTables(world);
    resetGameSetup(world.setup, gGameOptions, world.networkSession);
    std::memset(world.regionSettings, 0, sizeof world.regionSettings);
    // The scenario the set-up page applied is gone with the world: the page applies it again
    // (its regions and its rules) when it next lists it, even under the same name.
    world.sessionOptions.flags &= ~kSessionApplied;
}

void endGameAndRestart(World& world, GameApp& app, bool showVictory) {
    AppWindow& window = gAppWindow;
    app.closeTransientPopups(1);
    resetScreenState();
    setGameSpeed(world, 0, true, gGameOptions);
    app.setSessionThreadsRunning(false);
    app.runFrame();
    window.shellStage = 0;
    stopSession(world, app);
    if (!app.mapEditor) writeOptionsFiles(gGameOptions, gRegistrySettings.optionsFile.c_str());
    window.skipFlag = 0;
    loadInterfaceTextures();
    if (!showVictory && !app.mapEditor) playIntroMusic();
    window.shellStage = 3;
    if (window.deviceCursor != 0) {
        setHardwareCursorImage();
        showDeviceCursor();
    }
    app.mode = kAppMenus;
    clearDesktop();
    // The screens are shown again as their files give them: no tab or switch the game left
    // lit stays lit in the menus or the next game.
    restoreReadLooks(desktop().root);
    buildScreenCache();
    setWindowTimer(kShellTimerId, kShellTimerMs);
    if (showVictory) {
        makeCurrentScreen(desktop().lobby);
        showScreenIn("FRAME", 0, desktop().lobby);
        openScreenPopup("VICTORY", kPopupCentred);
        return;
    }
    releaseWorldTables(world);
    // A network game ends for the main menu like any other ("Main menu" shows it, whether
    // the game was hosted or joined from the menus or from the command line); the menus
    // are a single player's again. Only the map editor's run ends with its map.
    app.networkMode = kNetworkNone;
    app.gameType = 0;
    world.networkSessionValue = false;
    world.networkSession = false;
    gNetStage.stateFlags = 0;
    showStartScreen();
    if (app.mapEditor) {
        closeMusicStream();
        plat::postMessage(plat::WM_CLOSE);
    }
}

void leaveMenuNetworkSession(World& world, GameApp& app) {
    NetStage& net = gNetStage;
    if (app.mode != kAppMenus) return;
    if (app.networkActive == 0 && app.networkMode == kNetworkNone && !net.sessionActive && !net.enumerating()) return;
    writeLog(gAppWindow, "Left the network session for the main menu\n");
    // Closing the session waits for the network thread, which may wait for the world lock
    // the row that got here holds.
    const PanelPassRelease unlocked;
    net.stopHostEnumeration();
    net.close();
    net.init(0);
    net.stateFlags = 0;
    net.resetPlayerSlots(world.playerSlots, 0);
    app.networkActive = 0;
    app.networkMode = kNetworkNone;
    app.gameType = 0;
    world.networkSessionValue = false;
    world.networkSession = false;
    resetGameSetup(world.setup, gGameOptions, false);
    {
        const plat::Lock hold(world.chatLock);
        CChatMsg::clearList();
    }
}

void showMenuScreens(World& world, GameApp& app, uint32_t state) {
    AppWindow& window = gAppWindow;
    app.networkActive = state > 1 ? 1 : 0;
    // The lobby of a network game already shares the world's set-up and system commands.
    world.networkSessionValue = app.networkActive != 0;
    world.networkSession = world.networkSessionValue;
    app.gameType = state;
    window.shellStage = 0;
    app.loading = 0;
    {
        // A peer session's messages write the set-up and the session options on the network
        // worker, under the world lock: so are they cleared.
        const plat::Lock hold(world.worldLock);
        world.state.highestRegionIndex = 0;
        world.state.clearedOnReset1280 = 0;
        resetGameSetup(world.setup, gGameOptions, world.networkSession);
        releaseLoaderTables(scenarioTables().strings);
        std::memset(&world.sessionOptions, 0, sizeof world.sessionOptions);
        initSessionOptions(world.sessionOptions);
        std::memset(world.regionSettings, 0, sizeof world.regionSettings);
    }
    closeMusicStream();
    playMusicLoop("Sounds\\MENU.MP3");
    // A client waits in the lobby for the host's set-up, which arrives with the peer session.
    window.shellStage = 3;
    DesktopBoxes& boxes = desktop();
    if (state <= 1 || app.networkActive != 0) {
        clearDesktop();
        makeCurrentScreen(boxes.lobby);
        showScreenIn("FRAME", 0, boxes.lobby);
        showScreenIn(state > 1 ? "LOB_MUL1" : "LOB_SCN", kKeepShowValue, boxes.lobby);
    }
}
