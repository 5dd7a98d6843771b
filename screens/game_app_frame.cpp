// The frame and input operations of the game application object: one rendered frame,
// keyboard and mouse input, the timer subscribers and the screen-tree refresh.
#include "display/popups.h"
#include "screens/game_app.h"

void GameApp::runFrame() {
    // Drawing and presenting come with the device; the frame ends the timer latch.
    timerLatch = false;
}

intptr_t GameApp::onKeyDown(uint32_t) { return 0; }
intptr_t GameApp::onKeyUp(uint32_t) { return 0; }
intptr_t GameApp::onMouseButton(uint32_t, uintptr_t, int16_t, int16_t) { return 0; }
intptr_t GameApp::onMouseWheel(uintptr_t, int16_t, int16_t) { return 0; }

void GameApp::refreshScreensOnTimer() { fullRefresh = false; }

void GameApp::tickTimerSubscribers() {}

int GameApp::closeTransientPopups(int) { return closeAllPopups(); }
