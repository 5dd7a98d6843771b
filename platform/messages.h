// The window-message queue: any thread posts (message, wParam, lParam); the user-interface
// thread takes posted messages and window-system events and hands both to the window
// procedure. Message numbers keep the game's values.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_NCHITTEST = 0x0084;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_XBUTTONDOWN = 0x020B;   // the high word of wParam: the button, 1 or 2
constexpr uint32_t WM_XBUTTONUP = 0x020C;
constexpr uint32_t WM_XBUTTONDBLCLK = 0x020D;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_APP = 0x8000;

struct Message {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

using WindowProc = intptr_t (*)(uint32_t message, uintptr_t wParam, intptr_t lParam);

// The procedure that dispatchMessage hands messages to (none: messages are dropped).
void setWindowProc(WindowProc proc);

// How a posted message waits. Ordinary messages share a bounded room: a poster that finds
// it full has its message dropped, never waits. A notice that carries state (a player who
// left, the end of a session or a game, a button's release, the window's close) has a room of
// its own and is never dropped, whatever floods the ordinary room; its posters are few or
// post once. A notice that only says "look again" is posted once: while an equal one
// (message, wParam, lParam) waits, another is not queued.
enum class Delivery : uint8_t {
    ordinary,
    kept,
    once,   // kept, and not queued again while an equal one waits
};

// The most ordinary messages that wait at once.
constexpr size_t kMaxQueuedMessages = 8192;

// From any thread. False when the message was dropped (an ordinary one, the room full); an
// equal waiting notice counts as posted. The messages of the window that carry state (quit,
// close, destroy, activation, a key's or a button's release) are kept however posted.
bool postMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0, Delivery how = Delivery::ordinary);
void postQuitMessage(int exitCode);

// A source of window-system events (the display adds one); it is polled by peek and get
// and turns its events into messages it posts.
using EventPump = void (*)();
void setEventPump(EventPump pump);

// True when a message waits; it is copied into msg, and taken off the queue with remove.
bool peekMessage(Message& msg, bool remove);
// Waits for the next message; false when it is WM_QUIT.
bool getMessage(Message& msg);
// Waits up to ms for a message to arrive; true when one waits.
bool waitMessage(uint32_t ms);
intptr_t dispatchMessage(const Message& msg);
// Drops every waiting message (between tests, at shutdown).
void clearMessages();

} // namespace plat
