// The program's own mouse cursor shown by the device (a strip of 32 x 32 frames), the
// cursor thread's work, showing, hiding and restoring, confining, and the mouse state.
#pragma once
#include <cstdint>

#include "platform/gpu.h"
#include "platform/types.h"

class Display;
struct AppWindow;

// Mouse state bits.
constexpr uint32_t kMouseLeft = 1;
constexpr uint32_t kMouseRight = 2;
constexpr uint32_t kMouseShift = 4;
constexpr uint32_t kMouseControl = 8;
constexpr uint32_t kMouseMiddle = 16;

// Hot spot of a cursor frame: frames 0..3 point from the corner, 4..7 from the centre.
void cursorHotSpot(int32_t frame, int32_t& x, int32_t& y);
// The frame's 32 x 32 picture cut from the strip; empty when the strip does not hold it.
plat::Image cursorFramePicture(const plat::Image& strip, int32_t frame);

HRESULT setHardwareCursorImage(int32_t frame, Display& display);
void setHardwareCursorImage();   // the frame last set, on the display
void hideDeviceCursor();
void showDeviceCursor();
void restoreCursor(AppWindow& app);
// Confines the cursor to a client rectangle (moved to the screen), or to the window.
void clipCursorToClient(AppWindow& app, const plat::Rect* clientRect);
// The screen rectangle clipCursorToClient confines to.
plat::Rect clientClipRect(const AppWindow& app, const plat::Rect& clientRect);
uint32_t readMouseButtons();
// While a slider is dragged the cursor is confined to its rectangle (client coordinates)
// and hidden; the release confines it to the window's whole client area again and shows
// it. A release without a hold does nothing.
void holdCursorIn(const plat::Rect& clientRect);
void releaseHeldCursor();
bool cursorHeld();
// The mouse-state bits for a set of physical buttons and keys.
uint32_t mouseStateBits(bool left, bool right, bool middle, bool shift, bool control, bool swapped);
