// The game application object.
#include "screens/game_app.h"

GameApp gGameApp;
