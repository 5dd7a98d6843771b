// Game-screen services (the screen work is filled in with the game screens).
#include "screens/game_screen.h"

void restoreGameScreen() {}

ScreenInteraction& screenInteraction()
{
    static ScreenInteraction state;
    return state;
}

void clearUnitSelection() { screenInteraction().unitSelection = false; }
void clearMapClickState() { screenInteraction().mapClickPending = false; }
void clearPendingOrder() { screenInteraction().orderPending = false; }

// Leaving a game is the session's work; the screens end the tutorial that asked for it.
void returnToMenu()
{
    screenInteraction().tutorialRunning = false;
    screenInteraction().tutorialStep = nullptr;
}
