// The display: window and 3-D device start and stop, the device cursor and the interface
// and game texture loads. Until the device exists the start succeeds with no device.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/threads.h"

class Display {
public:
    // Creates the window (createMainWindow) and the device; 0, or a negative code when
    // either cannot be made.
    int startup(bool fullScreenMode);
    // Releases the device and its resources and stops the cursor thread.
    void shutdown();
    // Resets a lost device; negative while it cannot be reset yet.
    int resetDevice();

    bool fullScreen = false;
    // The cursor thread's run event: reset when the window loses activation.
    plat::Event cursorRun{true, false};
};

extern Display gDisplay;

// The pointer drawn by the device: shown (and the cursor thread's run event set) or hidden.
void showDeviceCursor();
void hideDeviceCursor();
void setHardwareCursorImage();

// Pictures of the interface (menus) and of a running game.
void loadInterfaceTextures();
void loadGameTextures();

// Flushes pending text and sprite batches and clears the back buffer to black.
void clearBackBuffer();

// Makes the main window (the session installs the window procedure before); the window
// id, 0 on failure.
uint32_t createMainWindow();
