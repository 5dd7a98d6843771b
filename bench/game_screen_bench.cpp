// One frame of the game screen with the terrain drawn (1024 x 768 on the offscreen driver):
// every widget redrawn, and only the widgets that changed. The game is reached the way a
// player reaches it, by the scripted steps from the main menu through the set-up page.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/app_window.h"
#include "display/widget.h"
#include "game/command_line.h"
#include "game/script_runner.h"
#include "game/session_stop.h"
#include "game/startup.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "screens/game_app.h"
#include "world/settings.h"
#include "world/world.h"

#include <cstdlib>

namespace {

// Starts the program's shell in the bundled game folder and plays the steps to the game screen.
bool reachGameScreen()
{
    static const bool reached = [] {
        plat::setGameFolder(DUNMARK_DATA_DIR);
        initAppWindow(gAppWindow, 0, kApplicationId);
        loadRegistrySettings(nullptr, gRegistrySettings, gNetworkSettings);
        gRegistrySettings.gamerezX = 1024;
        gRegistrySettings.gamerezY = 768;
        if (failed(initShell(gRegistrySettings)))
            return false;
        // The game's threads end before the program's objects go.
        std::atexit([] { stopSession(theWorld(), gGameApp); });
        const std::string script = "/tmp/dunmark-bench-" + std::to_string(::getpid()) + ".script";
        std::ofstream(script) << "wait-screen MNU_MAIN\nclick MNU_MAIN/NEWGAME\nwait-screen LOB_SCN\nframes 3\n"
                                 "click LOB_SCN/START\nwait-screen GAM_MAIN 60\nframes 10\n";
        const bool loaded = loadScript(script);
        std::remove(script.c_str());
        if (!loaded)
            return false;
        LaunchOptions launch;
        launch.scriptFile = script;
        startShell(gRegistrySettings, launch);
        // The main loop until the script has run (it ends with the quit message).
        for (;;) {
            pollWindowTimer();
            plat::Message msg;
            while (plat::peekMessage(msg, true)) {
                if (msg.message == plat::WM_QUIT)
                    return gGameApp.mode == kAppGameRunning;
                plat::dispatchMessage(msg);
            }
            gGameApp.runFrame();
            runScriptSteps();
        }
    }();
    return reached;
}

void BM_GameScreenFrame(benchmark::State& state)
{
    if (!reachGameScreen()) {
        state.SkipWithError("the game screen could not be reached (no display?)");
        return;
    }
    setForceFullRedraw(state.range(0) != 0);
    for (auto _ : state)
        gGameApp.runFrame();
    setForceFullRedraw(false);
}

} // namespace

BENCHMARK(BM_GameScreenFrame)->ArgName("whole")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
