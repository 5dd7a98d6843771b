// The game window of a tool that draws (the smoke and benchmark programs): the settings of a
// windowed game at the given size, then the display's start-up.
#pragma once
#include <cstdint>

#include "core/app_window.h"
#include "display/display.h"
#include "game/startup.h"
#include "world/settings.h"

// 0, or E_FAIL with the reason in gDisplay.startError. With hiresSheets the interface sheets
// load at full resolution.
inline HRESULT openToolWindow(int32_t width, int32_t height, bool hiresSheets)
{
    initAppWindow(gAppWindow, 0, kApplicationId);
    RegistrySettings& settings = gRegistrySettings;
    NetworkSettings network;
    loadRegistrySettings(nullptr, settings, network);
    settings.set(settings_flag::KeyExisted, true);
    settings.set(settings_flag::UseWindowed, true);
    if (hiresSheets)
        settings.set(settings_flag::DKBitshires, true);
    settings.gamerezX = width;
    settings.gamerezY = height;
    gAppWindow.displayWidth = width;
    gAppWindow.displayHeight = height;
    return gDisplay.startup(false);
}
