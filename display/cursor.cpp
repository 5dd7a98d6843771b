// The device cursor and the mouse state.
#include "display/cursor.h"

#include "core/app_window.h"
#include "display/display.h"
#include "platform/window.h"

// Shows the mouse pointer either as a device cursor cut from a picture strip or as the system
// arrow, confines it to a rectangle, and packs buttons and modifier keys into one set of bits.
// AppWindow::deviceCursor chooses between the two kinds of pointer. The display's cursorFrame
// keeps the chosen frame while the cursor is hidden, and gCursorHeld pairs holdCursorIn with
// releaseHeldCursor.
void cursorHotSpot(int32_t frame, int32_t& x, int32_t& y) {
    x = y = (frame >= 4 && frame <= 7) ? 15 : 0;
}

plat::Image cursorFramePicture(const plat::Image& strip, int32_t frame) {
    plat::Image out;
    // The frame's bottom edge is worked out in 64 bits, so a huge frame number cannot wrap round
    // and pass. In a strip 256 high, frame 7 ends at 7 * 32 + 32 = 256 and is cut; frame 8 would
    // end at 288 and gives the empty picture.
    if (frame < 0 || strip.width < 32 || int64_t(frame) * 32 + 32 > strip.height) return out;
    out.width = out.height = 32;
    out.pixels.resize(32 * 32);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) out.pixels[size_t(y) * 32 + size_t(x)] = strip.at(x, frame * 32 + y);
    return out;
}

HRESULT setHardwareCursorImage(int32_t frame, Display& d) {
    // Stored before the checks, so a frame chosen while there is no device or picture is still the
    // one showDeviceCursor applies later.
    d.cursorFrame = frame;
    if (!d.hasCursorPicture || d.device == nullptr) return E_FAIL;
    const plat::Image picture = cursorFramePicture(d.cursorPicture, frame);
    if (picture.empty()) return E_FAIL;
    int32_t hx, hy;
    cursorHotSpot(frame, hx, hy);
    return d.device->setCursorImage(picture, hx, hy) ? S_OK : E_FAIL;
}

void setHardwareCursorImage() { setHardwareCursorImage(gDisplay.cursorFrame, gDisplay); }

void hideDeviceCursor() {
    Display& d = gDisplay;
    if (d.device != nullptr) d.device->showCursor(false);
    d.cursorRun.reset();
}

void showDeviceCursor() {
    Display& d = gDisplay;
    setHardwareCursorImage(d.cursorFrame, d);
    if (d.device != nullptr) d.device->showCursor(true);
    d.cursorRun.set();
}

void restoreCursor(AppWindow& app) {
    if (app.deviceCursor != 0) {
        gDisplay.cursorFrame = 0;
        showDeviceCursor();
        return;
    }
    app.currentCursor = kCursorArrow;
    plat::setArrowCursor();
}

plat::Rect clientClipRect(const AppWindow& app, const plat::Rect& r) {
    const int32_t ox = app.clientRect[0], oy = app.clientRect[1];
    return plat::Rect{r.left + ox, r.top + oy, r.right + ox, r.bottom + oy};
}

void clipCursorToClient(AppWindow& app, const plat::Rect* clientRect) {
    if (clientRect == nullptr) {
        const plat::Rect window{app.windowRect[0], app.windowRect[1], app.windowRect[2], app.windowRect[3]};
        plat::clipCursor(&window);
        return;
    }
    const plat::Rect screen = clientClipRect(app, *clientRect);
    plat::clipCursor(&screen);
}

// With swapped buttons, the physical left button and Shift give 2 | 4 = 6.
uint32_t mouseStateBits(bool left, bool right, bool middle, bool shift, bool control, bool swapped) {
    uint32_t bits = 0;
    if (left) bits |= swapped ? kMouseRight : kMouseLeft;
    if (right) bits |= swapped ? kMouseLeft : kMouseRight;
    if (shift) bits |= kMouseShift;
    if (control) bits |= kMouseControl;
    if (middle) bits |= kMouseMiddle;
    return bits;
}

uint32_t readMouseButtons() {
    // Asked once, at the first call; a later change of the system setting is not seen until the
    // program restarts.
    static const bool swapped = plat::mouseButtonsSwapped();
    const plat::InputState s = plat::inputState();
    return mouseStateBits(s.leftButton, s.rightButton, s.middleButton, s.shift, s.control, swapped);
}

namespace {
bool gCursorHeld = false;
} // namespace

void holdCursorIn(const plat::Rect& r) {
    AppWindow& app = gAppWindow;
    gCursorHeld = true;
    clipCursorToClient(app, &r);
    if (app.deviceCursor != 0) {
        gDisplay.cursorRun.reset();
        if (gDisplay.device != nullptr) gDisplay.device->showCursor(false);
    } else {
        plat::setSystemCursorVisible(false);
    }
}

void releaseHeldCursor() {
    // Without this test a stray release would show a cursor hidden by hideDeviceCursor and replace
    // the current confinement.
    if (!gCursorHeld) return;
    gCursorHeld = false;
    AppWindow& app = gAppWindow;
    // The window's client area as the window system has it: the size asked for in the
    // settings may be smaller than the window (a screen with no mode of that size shows the
    // game at its own size), and a pointer kept inside it could not reach the rest.
    const plat::Rect client = plat::clientRect();
    clipCursorToClient(app, &client);
    if (app.deviceCursor != 0) showDeviceCursor();
    else plat::setSystemCursorVisible(true);
}

bool cursorHeld() { return gCursorHeld; }
