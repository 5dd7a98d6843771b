// The main window and the machine behind it: the video system, the screen and its modes,
// the window's placement, the OpenGL device made on it, the system cursor and the mouse
// and modifier state. Window-system events become posted window messages (messages.h).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gpu.h"

namespace plat {

// Starts the video system; false (with the reason) when there is no display to open.
bool startVideo(std::string& error);
void stopVideo();
// Shows the text in a message box with an OK button and waits until it is closed, where the
// window system's display is there to show it on (a program started from a desktop has no
// terminal to read). A termination or an interrupt of the program while it shows closes it.
// False when no box was shown, or it was closed so.
bool showMessageBox(const char* title, const std::string& text);

struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
    PixelFormat format = kFormatUnknown;
};

int32_t adapterCount();
// The current mode of an adapter; false for one that does not exist.
bool adapterDisplayMode(int32_t adapter, DisplayMode& mode);
// Whether the adapter's display can switch to a mode of this size. A display that lists a
// mode of no size (one with no screen of its own, the offscreen driver's) takes every size.
bool adapterHasModeSize(int32_t adapter, int32_t width, int32_t height);
// Total physical memory in bytes.
uint64_t physicalMemory();

// Whether the device takes this back-buffer format (windowed or full screen) on the
// adapter, and a depth-stencil format with it.
bool checkBackBufferFormat(int32_t adapter, PixelFormat format, bool windowed);
bool checkDepthFormat(int32_t adapter, PixelFormat backBuffer, PixelFormat depth);

// The main window (hidden until shown). False with the reason when it cannot be made.
bool createWindow(const char* title, int32_t width, int32_t height, std::string& error);
void destroyWindow();
bool windowExists();
void showWindow();
bool windowMinimised();
void maximiseWindow();
void raiseWindow();
// Full screen on the window's display, or a window placed in screen coordinates with or
// without a frame (caption and border).
void placeWindowFullScreen(int32_t width, int32_t height, int32_t refreshRate);
void placeWindow(int32_t left, int32_t top, int32_t width, int32_t height, bool framed);
// Size of the client area, and where its origin lies on the screen.
Rect clientRect();
void clientOrigin(int32_t& x, int32_t& y);
// How far a frame reaches beyond the client area (left, top, right, bottom).
Rect frameBorders();

struct DeviceRequest {
    int32_t adapter = 0;
    int32_t width = 0;
    int32_t height = 0;
    PixelFormat colour = kFormatX8R8G8B8;
    PixelFormat depth = kFormatUnknown;   // none: no depth buffer
    int32_t multisample = 0;
    bool fullScreen = false;
    int32_t refreshRate = 0;
    bool hardwareVertex = false;
};

// The OpenGL device on the main window; null with the reason when it cannot be made.
std::unique_ptr<GpuDevice> createDevice(const DeviceRequest& request, std::string& error);

// Where the pointer is, as the window's motion, button and wheel events (and a warp) left
// it: in client coordinates, and in screen coordinates (client plus the client origin).
void pointerPosition(int32_t& x, int32_t& y);
void cursorPosition(int32_t& x, int32_t& y);
// The virtual-key code of a key by its SDL name ("Escape", "Left", "A"); 0 for none.
uint32_t virtualKeyFromName(const char* name);
// Confines the system cursor to a screen rectangle; none releases it.
void clipCursor(const Rect* screenRect);
// The rectangle the pointer is confined to now, in client coordinates; false when it is free.
bool cursorClip(Rect& clientRect);
// Puts the cursor at a point of the client area.
void moveCursorTo(int32_t x, int32_t y);
// The system cursor: shown or hidden, or back to the arrow.
void setSystemCursorVisible(bool visible);
void setArrowCursor();

// The mouse buttons and modifier keys held now: MK_ bits (1 left, 2 right, 4 Shift,
// 8 Ctrl, 16 middle) as the physical buttons give them; the buttons as the window's
// events left them.
struct InputState {
    bool leftButton = false;
    bool rightButton = false;
    bool middleButton = false;
    bool shift = false;
    bool control = false;
    bool alt = false;
};
InputState inputState();
bool mouseButtonsSwapped();

// Makes double clicks out of presses: a press of the same button within 500 ms of the last
// one and at most 2 pixels from it either way is a double click; the press after a double
// click starts a new pair.
class DoubleClickTracker {
public:
    static constexpr uint32_t kTimeMs = 500;
    static constexpr int32_t kDistance = 2;
    bool press(int button, int32_t x, int32_t y, uint32_t tick);

private:
    int button_ = -1;
    int32_t x_ = 0, y_ = 0;
    uint32_t tick_ = 0;
};

// Turns waiting window-system events into posted window messages (the event pump). Mouse
// messages carry client coordinates, the wheel 120 per notch in the high word of wParam.
void pumpWindowEvents();

} // namespace plat
