// The game application object.
#include "screens/game_app.h"

GameApp gGameApp;
// The simulation reaches the interface's session state through its own layer.
static const bool gInstalled = (installSessionState(&gGameApp), true);
