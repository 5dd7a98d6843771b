// The game application object of the interface: the session state with the frame, the
// input handlers and the timer subscribers of the user-interface thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/lists.h"
#include "platform/threads.h"
#include "world/game_options.h"
#include "world/session_state.h"

// The interface's game application object: the session state with the frame and input of
// the user-interface thread.
struct GameApp : SessionState {
    uintptr_t lastWParam = 0;                // of the last window message
    bool timerLatch = false;                 // set by the timer work, cleared by the frame

    CLListHead timerSubscribers;

    // Frame and input, run on the user-interface thread.
    void runFrame();   // draws and presents one frame; clears the timer latch
    intptr_t onKeyDown(uint32_t key);
    intptr_t onKeyUp(uint32_t key);
    intptr_t onMouseButton(uint32_t message, uintptr_t wParam, int16_t x, int16_t y);
    intptr_t onMouseWheel(uintptr_t wParam, int16_t x, int16_t y);
    void refreshScreensOnTimer();   // refreshes the screen tree, ends the full-refresh request
    void tickTimerSubscribers();
    int closeTransientPopups(int flag);
};

extern GameApp gGameApp;
