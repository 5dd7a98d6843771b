// Leaving a game.
#include "core/session_stop.h"

#include <memory>

#include "core/app_window.h"
#include "core/commands.h"
#include "core/sys_commands.h"
#include "core/dataload.h"
#include "core/game_setup.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/world.h"
#include "display/display.h"
#include "display/popups.h"
#include "platform/messages.h"
#include "screens/game_app.h"
#include "sound/sound_system.h"

namespace {

// Waits until the thread has ended, logging each time another wait runs out, then frees it.
void joinSessionThread(std::unique_ptr<plat::Thread>& thread, const char* what, int index) {
    // An empty slot is left alone, so stopSession can pass every slot whether or not a thread was
    // started in it.
    if (!thread) return;
    uint32_t waited = 0;
    // There is no upper limit: the loop ends only when the thread has, so what the caller frees
    // afterwards is no longer in that thread's use. Each wait that runs out adds kThreadStopWaitMs
    // to the logged total.
    while (!thread->waitFor(kThreadStopWaitMs)) {
        waited += kThreadStopWaitMs;
        debugTrace("The %s thread %d has not ended after %u ms; still waiting\n", what, index, waited);
        writeLog(gAppWindow, "Thread %s %d still running after %u ms\n", what, index, waited);
    }
    thread->join();
    thread.reset();
}

} // namespace

void clearTimerSubscribers(GameApp& app) { clearList(app.timerSubscribers); }

void stopSession(World& world, GameApp& app) {
    AppWindow& window = gAppWindow;
    app.networkActive = 0;
    if (app.mode == kAppGameRunning) app.mode = kAppMenus;
    if (window.shellStage == 1) window.shellStage = 3;
    closeMusicStream();
    killWindowTimer(kShellTimerId);

    // Computer players first, then the simulation, then the imagery loader.
    if (app.aiStop) app.aiStop->set();
    // One stop event serves all the slots, so it is set before the first join, and the two events
    // are freed only after the last.
    for (int i = 0; i < kAiThreadSlots; ++i) joinSessionThread(app.aiThreads[i], "computer player", i);
    app.aiStop.reset();
    app.aiRun.reset();
    if (app.simQuit) app.simQuit->set();
    joinSessionThread(app.simThread, "simulation", 0);
    joinSessionThread(app.imageryThread, "imagery", 0);
    app.simQuit.reset();
    app.simRun.reset();

    clearTimerSubscribers(app);
    // The log closes after the joins because joinSessionThread still writes to it.
    closeLogFile(window);
    window.logEnabled = 0;
    // The simulation has stopped: nothing runs the queued commands any more.
    clearCommandQueue(world);
    clearSystemCommandQueue(world);
}

void releaseWorldTables(World& world) {
    world.freeSlots();
    world.hexes.clear();
    // Clearing keeps the capacity; this asks for the memory back.
    world.hexes.shrink_to_fit();
    world.freePersons();
    world.unitTypes.clear();
    world.technologies.clear();
    world.freeTileTable();
    resetGameSetup(world.setup, gGameOptions, world.networkSession);
}

void endGameAndRestart(World& world, GameApp& app, bool showVictory) {
    AppWindow& window = gAppWindow;
    app.closeTransientPopups(1);
    setGameSpeed(world, 0, true, gGameOptions);
    app.setSessionThreadsRunning(false);
    app.runFrame();
    // Stage 0 keeps stopSession from moving stage 1 on to 3; the stage becomes 3 below, once the
    // interface textures are loaded.
    window.shellStage = 0;
    stopSession(world, app);
    if (!app.mapEditor) writeOptionsIni(gGameOptions, gRegistrySettings.optionsFile.c_str());
    window.skipFlag = 0;
    loadInterfaceTextures();
    if (!showVictory && !app.mapEditor) playIntroMusic();
    window.shellStage = 3;
    if (window.deviceCursor != 0) {
        setHardwareCursorImage();
        showDeviceCursor();
    }
    app.mode = kAppMenus;
    // stopSession killed this timer, so the menus need it set again.
    setWindowTimer(kShellTimerId, kShellTimerMs);
    // The victory path returns before releaseWorldTables, so the world's tables outlast this call.
    if (showVictory) {
        openScreenPopup("VICTORY", kPopupCentred);
        return;
    }
    releaseWorldTables(world);
    // A run started to host, to join or to edit maps ends with its game.
    if (app.networkMode != kNetworkNone || app.mapEditor) {
        // playIntroMusic may have opened a stream again after stopSession closed the first.
        closeMusicStream();
        plat::postMessage(plat::WM_CLOSE);
    }
}
