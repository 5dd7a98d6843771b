// Saved games. The reader arrives with the saved-game format; until then none loads.
#include "world/saved_game.h"

HRESULT loadSavedGame(World&, const char*, const char*, int)
{
    return E_FAIL;
}

HRESULT loadMultiplayerSave(World&, const char*)
{
    return E_FAIL;
}
