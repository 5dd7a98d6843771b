// The display: start and stop, the device cursor and the texture loads.
#include "display/display.h"

#include "core/app_window.h"

Display gDisplay;

uint32_t createMainWindow() {
    AppWindow& app = gAppWindow;
    app.windowStyle = 0x90000000u;     // popup, visible
    app.windowExStyle = 0x00040008u;   // application window, topmost
    app.windowRect[0] = 0;
    app.windowRect[1] = 0;
    app.windowRect[2] = app.displayWidth;
    app.windowRect[3] = app.displayHeight;
    app.window = 1;
    return app.window;
}

int Display::startup(bool fullScreenMode) {
    fullScreen = fullScreenMode;
    if (createMainWindow() == 0) return -1;
    return 0;
}

void Display::shutdown() { cursorRun.reset(); }

int Display::resetDevice() { return 0; }

void showDeviceCursor() { gDisplay.cursorRun.set(); }

void hideDeviceCursor() { gDisplay.cursorRun.reset(); }

void setHardwareCursorImage() {}

void loadInterfaceTextures() {}

void loadGameTextures() {}

void clearBackBuffer() {}
