// The game application object of the interface: the session state with the frame, the
// input handlers and the timer subscribers of the user-interface thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/lists.h"
#include "display/interaction.h"
#include "platform/threads.h"
#include "world/game_options.h"
#include "world/session_state.h"

class CHap;
class Cobjects;
class Texture;

// A panel that hears the 250 ms timer: its timer hook gets the argument on every tick. A
// dead item is unlinked and deleted by the next tick.
class TimerSubscriber : public CLListItem {
public:
    CHap* target = nullptr;
    int32_t argument = 0;
    uint32_t dead = 0;
};

// Where the frame reads the mouse and the clock, and which keys are held; the platform's by
// default, a test's own otherwise.
struct InputSource {
    // Cursor position in client coordinates and the mouse-state bits (bit 0 the left button).
    void (*mouse)(int32_t& x, int32_t& y, uint32_t& buttons) = nullptr;
    uint32_t (*tick)() = nullptr;
    // True while the key (16 Shift, 17 Ctrl, 18 Alt) is held.
    bool (*keyHeld)(uint32_t key) = nullptr;
};

// The interface's game application object: the session state with the frame and input of
// the user-interface thread.
struct GameApp : SessionState, InteractionState {
    GameApp();
    ~GameApp() override;

    uintptr_t lastWParam = 0;                // of the last window message
    bool timerLatch = false;                 // set by the timer work, cleared by the frame
    CLListHead timerSubscribers;
    InputSource input;                       // empty members use the platform
    Texture* background = nullptr;           // copied whole onto the frame when present
    uint32_t lastFlashAlpha = 0;             // alpha of the screen flash drawn last
    CHap* mapTooltipPanel = nullptr;         // the screen "TOOLTIPMAP" of the map
    plat::Image* capture = nullptr;          // when set, the next frame is copied here before it is shown
    // The key now down ran a hot key: its character types nothing (the key that opens a
    // popup with a line to type in does not land in that line).
    bool hotkeyTookKey = false;

    // Frame and input, run on the user-interface thread.
    void runFrame();   // draws and presents one frame; clears the timer latch
    intptr_t onKeyDown(uint32_t key);
    intptr_t onKeyUp(uint32_t key);
    intptr_t onMouseButton(uint32_t message, uintptr_t wParam, int16_t x, int16_t y);
    // Ends the holds (a slider's on the cursor, the map's drags) of the buttons that are up;
    // buttons: the MK_ bits of those still down.
    void endReleasedHolds(uint32_t buttons);
    intptr_t onMouseWheel(uintptr_t wParam, int16_t x, int16_t y);
    intptr_t onChar(uint32_t character);
    int updateMouse(uint32_t buttons, int32_t x, int32_t y);
    void resetHover();
    // Takes the tooltip off the screen (what it covered is drawn again).
    void hideTooltip();
    void drawFrameOverlays();
    // Two content passes over the tree under root: list boxes (type 19) first, then the rest;
    // ends the full-refresh request.
    void refreshScreensOnTimer(Cobjects* root, bool force);
    void refreshScreenTree(Cobjects* widget, bool force, int32_t onlyType, int32_t exceptType);
    void tickTimerSubscribers();
    // Closes every open popup; the panel of the first one closed, or none. The flag is kept
    // for the callers and has no meaning of its own.
    CHap* closeTransientPopups(int flag = 0);

    uint32_t tick() const;
    bool keyHeld(uint32_t key) const;

private:
    // A button message to the widget that takes it (the press's widget for a release).
    intptr_t routeMouseButton(uint32_t message, uintptr_t wParam, int16_t x, int16_t y);
};

extern GameApp gGameApp;

// A plain-text tooltip's box sized to its label's text (one line, no wider than maxWidth).
void fitTooltipToText(Cobjects& root, Cobjects& label, int32_t maxWidth);
// The tooltip's box placed below the widget it describes (above when there is no room), from
// the pointer's column, inside the client area; a tall widget is kept clear around the pointer.
void placeTooltip(Cobjects& root, const plat::Rect& widget, int32_t mouseX, int32_t mouseY, const plat::Rect& client);

// Mode index of the hot-key table for a program mode: 0 a game, 1 the map editor, 2 menus.
int hotkeyModeIndex(uint32_t mode);
// Modifier index: 4 Shift and Ctrl, else 3 Alt, else 2 Shift, else 1 Ctrl, else 0.
int hotkeyModifierIndex(bool shift, bool control, bool alt);
// The panel and the widget that carry a hot key to the game screens.
CHap& hotkeyPanel();
Cobjects& hotkeyWidget();
