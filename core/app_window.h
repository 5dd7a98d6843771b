// The application window record: one global, zero-filled before start-up.
#pragma once
#include <cstdint>

#include "platform/files.h"

struct AppWindow {
    uint32_t active = 0;        // 1 while the window is active and the device usable
    uint32_t shellStage = 0;    // 0 starting, 1 game or map editor, 3 menus and lobby
    uint32_t skipFlag = 0;      // a key press or click while starting ends the splash waits
    uint32_t restart = 0;

    // Session log state.
    uint32_t logEnabled = 0;
    uint32_t logStartFresh = 0;
    plat::WriteFile logFile;
    char logFileName[260] = {};
};

extern AppWindow gAppWindow;
