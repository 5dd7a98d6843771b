// Game-screen services the session and the input handlers call: restoring the game screen
// at game start, and the screens' interaction state (unit selection, pending map click and
// order, the popup bar, the tutorial) with the operations that clear it.
#pragma once
#include <cstdint>

class TutorialStep;

// Shows the title bar, lays out the map screen and selects the current department again.
void restoreGameScreen();

class World;
// The next turn of a game played in turns, while none runs: the game is saved as
// "TurnSave", the turn's countdown starts from the set-up's turn length, the turn is marked
// running and the game goes on at the chosen speed level (2 when none was chosen). Returns
// false when it does nothing (not a turn game, or a turn runs).
bool continueTurn(World& world);

// The game screens' interaction state; the map interaction and the unit panels set it.
struct ScreenInteraction {
    bool unitSelection = false;    // units are selected
    bool mapClickPending = false;  // a map click action waits for its target
    bool orderPending = false;     // an order waits for its target
    uint8_t popupBar = 0;          // not 0: popups are barred
    int32_t hoverItem = 0;         // the item the mouse rests on
    bool tutorialRunning = false;
    TutorialStep* tutorialStep = nullptr;   // the step whose click is awaited
};
ScreenInteraction& screenInteraction();

void clearUnitSelection();
void clearMapClickState();
void clearPendingOrder();
// Ends the running tutorial; with `next` 0 the game is left for the menus, otherwise the
// next tutorial starts on the same game.
void returnToMenu(int next = 0);
// How the screens leave the running game (filled by the session, which ends games); returns
// the outlet it replaces.
using LeaveGameOutlet = void (*)();
LeaveGameOutlet setLeaveGameOutlet(LeaveGameOutlet leave);
// How the menus leave a network session or host search before showing another page (filled
// by the session, which owns the network session); returns the outlet it replaces.
using LeaveMenuSessionOutlet = void (*)();
LeaveMenuSessionOutlet setLeaveMenuSessionOutlet(LeaveMenuSessionOutlet leave);
void leaveMenuSession();
