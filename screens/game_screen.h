// Game-screen services the session calls: restoring the game screen at game start.
#pragma once

// Shows the title bar, lays out the map screen and selects the current department again.
void restoreGameScreen();
