// The interaction state of the user-interface thread that the toolkit shares with the game
// application object: the desktop (the root every shown screen, popup and blocker hangs
// under), the hover and tooltip fields, the popup requests and anchor, the screen flash,
// and the outlets through which the popup layer reaches the input handlers above it.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/gpu.h"

class CHap;
class Cobjects;

struct InteractionState {
    Cobjects* currentScreen = nullptr;   // the desktop
    CHap* tooltipPanel = nullptr;        // the screen "TOOLTIP"
    Cobjects* tooltipRoot = nullptr;     // root of the tooltip shown now
    Cobjects* tooltipWidget = nullptr;   // the widget whose tooltip is shown
    // The widget the pointer last moved over or pressed: only it shows a tip. A widget that
    // comes under a pointer at rest (a page opened by the click) shows none until it moves.
    // Cleared when the widget goes.
    const Cobjects* pointedWidget = nullptr;
    bool pointerMoved = false;           // the pointer moved since the last frame
    Cobjects* mapAreaWidget = nullptr;   // the box over the map; the wheel falls to it

    uint32_t frameFlags = 0;             // bit 0: the map was edge-scrolled in this frame
    bool tooltipShowing = false;
    bool closePopupsRequest = false;
    bool edgeScrollLock = false;
    bool skipCloseOnce = false;          // the next popup opens without closing the others
    int32_t hoveredValue = 0;            // id of the widget (or list row) under the mouse
    uint32_t lastMouseMoveTime = 0;
    uint32_t now = 0;                    // tick count at the start of the frame
    std::atomic<uint32_t> flashStart{0};     // written by the simulation thread
    std::atomic<uint32_t> flashDuration{0};
    int32_t lastMouseX = -1, lastMouseY = -1;
    int32_t popupAnchorX = 0, popupAnchorY = 0;

    // Outlets filled by the game application object.
    // The button handler (clicks beside a popup are handed back to it).
    intptr_t (*mouseButton)(uint32_t message, uintptr_t wParam, int16_t x, int16_t y) = nullptr;
    // True while the game screens bar popups.
    bool (*popupsBarred)() = nullptr;
    // Asks the map view to let the next click through.
    void (*mapPassThrough)() = nullptr;
    // The game screens' hover item is cleared on any input.
    void (*clearHoverItem)() = nullptr;
};

// The state in force: the game application object once it installed itself, else one of
// the toolkit's own.
InteractionState& interaction();
void installInteraction(InteractionState* state);

// The client rectangle: left and top 0, right and bottom the client area's size.
plat::Rect clientArea();

// Popup bytes of a widget's popup word: the count of open popups (on the desktop) and the
// popup flags.
inline uint8_t& popupCount(Cobjects& w);
inline uint8_t& popupFlags(Cobjects& w);

namespace popflag {
constexpr uint8_t kModal = 0x2;
constexpr uint8_t kExclusive = 0x4;
constexpr uint8_t kMenu = 0x80;
} // namespace popflag

#include "display/widget.h"

inline uint8_t& popupCount(Cobjects& w) { return w.popupWord[2]; }
inline uint8_t& popupFlags(Cobjects& w) { return w.popupWord[3]; }
