// Game-screen services (the screen work is filled in with the game screens).
#include "screens/game_screen.h"

void restoreGameScreen() {}
