// Game-screen services: the game screen restored at game start and the interaction state.
#include "screens/game_screen.h"

#include "display/panel.h"
#include "screens/screen_state.h"
#include "screens/shell_screens.h"

void restoreGameScreen()
{
    showScreenIn("TITLEBAR", kKeepShowValue, desktop().gameTitle);
    layoutMapScreen();
    selectDepartment(screenState().department);
}

ScreenInteraction& screenInteraction()
{
    static ScreenInteraction state;
    return state;
}

// clearUnitSelection, clearMapClickState and clearPendingOrder: screens/map_orders.cpp.

// Leaving a game is the session's work; the screens end the tutorial that asked for it.
void returnToMenu()
{
    screenInteraction().tutorialRunning = false;
    screenInteraction().tutorialStep = nullptr;
}
