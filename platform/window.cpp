// The main window over SDL2: video start, screen modes, placement, cursor, input state
// and the translation of SDL events into window messages.
#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/messages.h"
#include "platform/process_group.h"
#include "platform/sdl_window.h"

#include <string_view>

namespace plat {

namespace {

SDL_Window* gWindow = nullptr;
bool gVideo = false;
SDL_Cursor* gArrow = nullptr;

// The pointer as the window's own motion, button and wheel events leave it: client
// coordinates and the buttons held (SDL button bits). The screen-wide pointer state is not
// kept by every window system, nor moved by input that reaches the window alone; the
// cursor thread reads these too.
std::atomic<int32_t> gPointerX{0};
std::atomic<int32_t> gPointerY{0};
std::atomic<uint32_t> gPointerButtons{0};

void notePointer(int32_t x, int32_t y)
{
    gPointerX.store(x, std::memory_order_relaxed);
    gPointerY.store(y, std::memory_order_relaxed);
}

PixelFormat formatOf(uint32_t sdlFormat) {
    switch (SDL_BITSPERPIXEL(sdlFormat)) {
    case 15: return kFormatX1R5G5B5;
    case 16: return kFormatR5G6B5;
    case 24: return SDL_BYTESPERPIXEL(sdlFormat) == 3 ? kFormatR8G8B8 : kFormatX8R8G8B8;
    default: return kFormatX8R8G8B8;
    }
}

// Virtual-key codes of the keys the game uses.
uint32_t virtualKey(SDL_Keycode key) {
    if (key >= 'a' && key <= 'z') return uint32_t(key - 'a' + 'A');
    if (key >= '0' && key <= '9') return uint32_t(key);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + uint32_t(key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + uint32_t(key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
    case SDLK_LALT: case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_KP_0: return 0x60;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_DIVIDE: return 0x6F;
    case SDLK_MINUS: return 0xBD;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_PERIOD: return 0xBE;
    default: return 0;
    }
}

intptr_t packPoint(int32_t x, int32_t y) {
    return intptr_t(uint32_t(uint16_t(int16_t(x))) | (uint32_t(uint16_t(int16_t(y))) << 16));
}

uintptr_t buttonWord() {
    const InputState s = inputState();
    return uintptr_t((s.leftButton ? 1 : 0) | (s.rightButton ? 2 : 0) | (s.shift ? 4 : 0) |
                     (s.control ? 8 : 0) | (s.middleButton ? 16 : 0));
}

} // namespace

SDL_Window* sdlMainWindow() { return gWindow; }

namespace {

bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

} // namespace

bool startVideo(std::string& error) {
    if (gVideo) return true;
    // Without a display server the video library falls back to drawing off screen, and the
    // game would run where nobody sees it. Off-screen drawing is used only when asked for.
    const bool driverChosen = environmentSet("SDL_VIDEODRIVER");
    if (!driverChosen && !environmentSet("DISPLAY") && !environmentSet("WAYLAND_DISPLAY")) {
        error = "there is no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverChosen && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "the display cannot be reached (DISPLAY or WAYLAND_DISPLAY names no running display)";
        return false;
    }
    gVideo = true;
    return true;
}

bool showMessageBox(const char* title, const std::string& text) {
    // A box only where a person sees it: on the window system's display, not on a driver
    // chosen to draw off screen (the tests, the scripted runs).
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool windowSystem = driver == nullptr || driver[0] == '\0' || std::strcmp(driver, "x11") == 0 ||
                              std::strcmp(driver, "wayland") == 0;
    if (!windowSystem || (!environmentSet("DISPLAY") && !environmentSet("WAYLAND_DISPLAY"))) return false;
    // The library shows the box from a process of its own: it runs in a group that ends with
    // the program, so that a termination or an interrupt (Ctrl+C) while the box shows closes
    // it, as the person's click would, instead of leaving it behind. Shown so, the box belongs
    // to no window of this process.
    return runInOwnProcessGroup([&] {
               return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text.c_str(), nullptr) == 0 ? 0 : 1;
           }) == 0;
}

void stopVideo() {
    destroyWindow();
    if (gArrow != nullptr) {
        SDL_FreeCursor(gArrow);
        gArrow = nullptr;
    }
    if (gVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gVideo = false;
}


int32_t adapterCount() { return gVideo ? SDL_GetNumVideoDisplays() : 0; }

bool adapterDisplayMode(int32_t adapter, DisplayMode& mode) {
    if (adapter < 0 || adapter >= adapterCount()) return false;
    SDL_DisplayMode m;
    if (SDL_GetCurrentDisplayMode(adapter, &m) != 0) return false;
    mode.width = m.w;
    mode.height = m.h;
    mode.refreshRate = m.refresh_rate;
    mode.format = formatOf(m.format);
    return true;
}

bool adapterHasModeSize(int32_t adapter, int32_t width, int32_t height) {
    if (adapter < 0 || adapter >= adapterCount()) return false;
    const int count = SDL_GetNumDisplayModes(adapter);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(adapter, i, &m) != 0) continue;
        if ((m.w == 0 && m.h == 0) || (m.w == width && m.h == height)) return true;
    }
    return false;
}

uint64_t physicalMemory() { return uint64_t(SDL_GetSystemRAM()) * 1024u * 1024u; }

bool checkBackBufferFormat(int32_t adapter, PixelFormat format, bool windowed) {
    if (adapter < 0 || adapter >= adapterCount()) return false;
    switch (format) {
    case kFormatR5G6B5:
    case kFormatX1R5G5B5:
    case kFormatX8R8G8B8:
    case kFormatA8R8G8B8:
    case kFormatR8G8B8:
        return true;
    default:
        return false;
    }
}

bool checkDepthFormat(int32_t adapter, PixelFormat, PixelFormat depth) {
    if (adapter < 0 || adapter >= adapterCount()) return false;
    // The GL framebuffers offer 24-bit depth with or without 8 bits of stencil, and 16-bit depth.
    return depth == kFormatD24X8 || depth == kFormatD24S8 || depth == kFormatD16;
}

bool createWindow(const char* title, int32_t width, int32_t height, std::string& error) {
    if (!startVideo(error)) return false;
    if (gWindow != nullptr) return true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    gWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width > 0 ? width : 1024,
                               height > 0 ? height : 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (gWindow == nullptr) {
        error = SDL_GetError();
        return false;
    }
    setEventPump(&pumpWindowEvents);
    return true;
}

void destroyWindow() {
    if (gWindow == nullptr) return;
    setEventPump(nullptr);
    SDL_SetWindowGrab(gWindow, SDL_FALSE);
    SDL_DestroyWindow(gWindow);
    gWindow = nullptr;
}

bool windowExists() { return gWindow != nullptr; }

void showWindow() {
    if (gWindow == nullptr) return;
    SDL_ShowWindow(gWindow);
    // A window shown with no window manager to give it the focus (the offscreen driver, a bare
    // display) is the active one all the same; a window manager's focus events follow.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::string_view(driver) == "offscreen") postMessage(WM_ACTIVATE, 1);
}

bool windowMinimised() { return gWindow != nullptr && (SDL_GetWindowFlags(gWindow) & SDL_WINDOW_MINIMIZED) != 0; }

void maximiseWindow() {
    if (gWindow != nullptr) SDL_RestoreWindow(gWindow);
}

void raiseWindow() {
    if (gWindow != nullptr) SDL_RaiseWindow(gWindow);
}

void placeWindowFullScreen(int32_t width, int32_t height, int32_t refreshRate) {
    if (gWindow == nullptr) return;
    SDL_DisplayMode want{};
    want.w = width;
    want.h = height;
    want.refresh_rate = refreshRate;
    SDL_DisplayMode got;
    const int display = std::max(SDL_GetWindowDisplayIndex(gWindow), 0);
    if (SDL_GetClosestDisplayMode(display, &want, &got) != nullptr)
        SDL_SetWindowDisplayMode(gWindow, &got);
    SDL_SetWindowSize(gWindow, width, height);
    // At the display's top left corner: with no window manager to place a full-screen window,
    // it would stay where it was made, centred at the size it was made with.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) == 0)
        SDL_SetWindowPosition(gWindow, bounds.x, bounds.y);
    SDL_SetWindowFullscreen(gWindow, SDL_WINDOW_FULLSCREEN);
}

void placeWindow(int32_t left, int32_t top, int32_t width, int32_t height, bool framed) {
    if (gWindow == nullptr) return;
    SDL_SetWindowFullscreen(gWindow, 0);
    SDL_SetWindowBordered(gWindow, framed ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(gWindow, SDL_FALSE);
    SDL_SetWindowSize(gWindow, width, height);
    SDL_SetWindowPosition(gWindow, left, top);
}

Rect clientRect() {
    Rect r;
    if (gWindow != nullptr) SDL_GetWindowSize(gWindow, &r.right, &r.bottom);
    return r;
}

void clientOrigin(int32_t& x, int32_t& y) {
    x = y = 0;
    if (gWindow != nullptr) SDL_GetWindowPosition(gWindow, &x, &y);
}

Rect frameBorders() {
    Rect r;
    if (gWindow != nullptr) SDL_GetWindowBordersSize(gWindow, &r.top, &r.left, &r.bottom, &r.right);
    return r;
}

void pointerPosition(int32_t& x, int32_t& y) {
    x = gPointerX.load(std::memory_order_relaxed);
    y = gPointerY.load(std::memory_order_relaxed);
}

void cursorPosition(int32_t& x, int32_t& y) {
    int32_t ox = 0, oy = 0;
    pointerPosition(x, y);
    clientOrigin(ox, oy);
    x += ox;
    y += oy;
}

void clipCursor(const Rect* screenRect) {
    if (gWindow == nullptr) return;
    if (screenRect == nullptr) {
        SDL_SetWindowMouseRect(gWindow, nullptr);
        return;
    }
    int32_t ox = 0, oy = 0;
    clientOrigin(ox, oy);
    // The window system confines within the client area, in client coordinates.
    SDL_Rect r{screenRect->left - ox, screenRect->top - oy, screenRect->width(), screenRect->height()};
    SDL_SetWindowMouseRect(gWindow, &r);
}

bool cursorClip(Rect& clientRect) {
    if (gWindow == nullptr) return false;
    const SDL_Rect* r = SDL_GetWindowMouseRect(gWindow);
    if (r == nullptr) return false;
    clientRect = Rect{r->x, r->y, r->x + r->w, r->y + r->h};
    return true;
}

void setSystemCursorVisible(bool visible) {
    if (gVideo) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void moveCursorTo(int32_t x, int32_t y) {
    if (gWindow == nullptr) return;
    SDL_WarpMouseInWindow(gWindow, x, y);
    notePointer(x, y);
}

void setArrowCursor() {
    if (!gVideo) return;
    if (gArrow == nullptr) gArrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (gArrow != nullptr) SDL_SetCursor(gArrow);
    SDL_ShowCursor(SDL_ENABLE);
}

InputState inputState() {
    InputState s;
    if (!gVideo) return s;
    const uint32_t buttons = gPointerButtons.load(std::memory_order_relaxed);
    s.leftButton = (buttons & SDL_BUTTON_LMASK) != 0;
    s.rightButton = (buttons & SDL_BUTTON_RMASK) != 0;
    s.middleButton = (buttons & SDL_BUTTON_MMASK) != 0;
    const SDL_Keymod mod = SDL_GetModState();
    s.shift = (mod & KMOD_SHIFT) != 0;
    s.control = (mod & KMOD_CTRL) != 0;
    s.alt = (mod & KMOD_ALT) != 0;
    return s;
}

bool DoubleClickTracker::press(int button, int32_t x, int32_t y, uint32_t tick) {
    const bool twice = button == button_ && tick - tick_ <= kTimeMs && std::abs(x - x_) <= kDistance &&
                       std::abs(y - y_) <= kDistance;
    if (twice) {
        button_ = -1;
        return true;
    }
    button_ = button;
    x_ = x;
    y_ = y;
    tick_ = tick;
    return false;
}

// SDL reports the buttons as the user set them up already.
bool mouseButtonsSwapped() { return false; }

void pumpWindowEvents() {
    if (!gVideo) return;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
        case SDL_QUIT:
            postMessage(WM_CLOSE);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) postMessage(WM_ACTIVATE, 1);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) postMessage(WM_ACTIVATE, 0);
            else if (e.window.event == SDL_WINDOWEVENT_MOVED) postMessage(WM_MOVE, 0, packPoint(e.window.data1, e.window.data2));
            else if (e.window.event == SDL_WINDOWEVENT_CLOSE) postMessage(WM_CLOSE);
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) postMessage(WM_PAINT);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (const uint32_t vk = virtualKey(e.key.keysym.sym))
                postMessage(e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, vk, e.key.repeat != 0 ? 0x40000001 : 1);
            if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_BACKSPACE || e.key.keysym.sym == SDLK_RETURN ||
                                          e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_TAB))
                postMessage(WM_CHAR, uintptr_t(e.key.keysym.sym == SDLK_RETURN ? 13 : e.key.keysym.sym), 1);
            break;
        case SDL_TEXTINPUT:
            // Characters of the Latin-1 range reach the widgets as single bytes.
            for (const unsigned char* p = reinterpret_cast<const unsigned char*>(e.text.text); *p != 0; ++p) {
                uint32_t c = *p;
                if (c >= 0xC0 && c <= 0xC3 && (p[1] & 0xC0) == 0x80) {
                    c = ((c & 0x1F) << 6) | (p[1] & 0x3F);
                    ++p;
                } else if (c >= 0x80) {
                    continue;
                }
                postMessage(WM_CHAR, c, 1);
            }
            break;
        case SDL_MOUSEMOTION:
            notePointer(e.motion.x, e.motion.y);
            gPointerButtons.store(e.motion.state, std::memory_order_relaxed);
            postMessage(WM_MOUSEMOVE, buttonWord(), packPoint(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            notePointer(e.button.x, e.button.y);
            if (down)
                gPointerButtons.fetch_or(SDL_BUTTON(e.button.button), std::memory_order_relaxed);
            else
                gPointerButtons.fetch_and(~uint32_t(SDL_BUTTON(e.button.button)), std::memory_order_relaxed);
            static DoubleClickTracker clicks;
            const bool twice = down && clicks.press(e.button.button, e.button.x, e.button.y, e.button.timestamp);
            uint32_t msg = 0;
            if (e.button.button == SDL_BUTTON_LEFT)
                msg = down ? (twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
            else if (e.button.button == SDL_BUTTON_RIGHT)
                msg = down ? (twice ? WM_RBUTTONDOWN + 2 : WM_RBUTTONDOWN) : WM_RBUTTONUP;
            else if (e.button.button == SDL_BUTTON_MIDDLE)
                msg = down ? (twice ? WM_MBUTTONDBLCLK : WM_MBUTTONDBLCLK - 2) : WM_MBUTTONUP;
            uintptr_t word = buttonWord();
            if (e.button.button == SDL_BUTTON_X1 || e.button.button == SDL_BUTTON_X2) {
                // The side buttons: which one in the high word.
                msg = down ? (twice ? WM_XBUTTONDBLCLK : WM_XBUTTONDOWN) : WM_XBUTTONUP;
                word |= uintptr_t(e.button.button == SDL_BUTTON_X1 ? 1 : 2) << 16;
            }
            if (msg != 0) postMessage(msg, word, packPoint(e.button.x, e.button.y));
            break;
        }
        case SDL_MOUSEWHEEL: {
            int32_t x = 0, y = 0;
            pointerPosition(x, y);
            const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            const int16_t delta = int16_t(notches * 120);
            postMessage(WM_MOUSEWHEEL, (uintptr_t(uint16_t(delta)) << 16) | buttonWord(), packPoint(x, y));
            break;
        }
        default:
            break;
        }
    }
}

uint32_t virtualKeyFromName(const char* name) {
    const SDL_Keycode key = name != nullptr ? SDL_GetKeyFromName(name) : SDLK_UNKNOWN;
    return key == SDLK_UNKNOWN ? 0 : virtualKey(key);
}

} // namespace plat
