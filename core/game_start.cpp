// Starting a game. Loading and starting a session are not built yet: both fail.
#include "core/game_start.h"

HRESULT startScenarioOrGame(World&) { return E_FAIL; }
HRESULT loadAndStartGame(World&, const char*) { return E_FAIL; }
