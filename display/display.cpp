// The display: start and stop, the device cursor and the texture loads.
#include "display/display.h"

#include "game/startup.h"

Display gDisplay;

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
