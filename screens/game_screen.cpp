// Game-screen services: the game screen restored at game start and the interaction state.
#include "screens/game_screen.h"

#include "display/panel.h"
#include "screens/screen_state.h"
#include "screens/shell_screens.h"
#include "screens/tutorial.h"

void restoreGameScreen()
{
    showScreenIn("TITLEBAR", kKeepShowValue, desktop().gameTitle);
    layoutMapScreen();
    selectDepartmentPage(screenState().department, true);
}

ScreenInteraction& screenInteraction()
{
    static ScreenInteraction state;
    return state;
}

// clearUnitSelection, clearMapClickState and clearPendingOrder: screens/map_orders.cpp.

namespace {
LeaveGameOutlet gLeaveGame = nullptr;
LeaveMenuSessionOutlet gLeaveMenuSession = nullptr;
}

LeaveMenuSessionOutlet setLeaveMenuSessionOutlet(LeaveMenuSessionOutlet leave)
{
    const LeaveMenuSessionOutlet before = gLeaveMenuSession;
    gLeaveMenuSession = leave;
    return before;
}

void leaveMenuSession()
{
    if (gLeaveMenuSession != nullptr)
        gLeaveMenuSession();
}

LeaveGameOutlet setLeaveGameOutlet(LeaveGameOutlet leave)
{
    const LeaveGameOutlet before = gLeaveGame;
    gLeaveGame = leave;
    return before;
}

// Leaving a game is the session's work; the screens end the tutorial that asked for it.
void returnToMenu(int next)
{
    if (next != 0) {
        nextTutorial();
        return;
    }
    endTutorial();
    if (gLeaveGame != nullptr)
        gLeaveGame();
}
