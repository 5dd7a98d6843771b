// The game application object.
#include "screens/game_app.h"

GameApp gGameApp;
GameOptions gGameOptions{};

void GameApp::setSessionThreadsRunning(bool run) {
    for (plat::Event* event : {simRun.get(), aiRun.get()}) {
        if (event == nullptr) continue;
        if (run)
            event->set();
        else
            event->reset();
    }
}
