// Game-screen services: the game screen restored at game start and the interaction state.
#include "screens/game_screen.h"

#include "display/panel.h"
#include "screens/screen_state.h"
#include "screens/shell_screens.h"
#include "screens/tutorial.h"
#include "world/game_options.h"
#include "world/session_files.h"
#include "world/world.h"

void restoreGameScreen()
{
    showScreenIn("TITLEBAR", kKeepShowValue, desktop().gameTitle);
    layoutMapScreen();
    selectDepartmentPage(screenState().department, true);
}

bool continueTurn(World& world)
{
    WorldState& state = world.state;
    if (state.gameState != 1 || (state.stateFlags & kStateFlagRunning))
        return false;
    // A failed save is logged by the save; the turn runs all the same.
    saveSessionAs("TurnSave");
    // A turn of no minutes would never end (the countdown is tested for reaching 0): such a
    // set-up plays turns of the options' default length, a day.
    const int32_t length = world.setup.head.turnlength;
    state.turnCountdown = length > 0 ? length : 1440;
    state.stateFlags |= kStateFlagRunning;
    if (state.savedSpeedLevel == 0)
        state.savedSpeedLevel = 2;
    setGameSpeed(world, state.savedSpeedLevel, false, gGameOptions);
    return true;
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
