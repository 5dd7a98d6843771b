// A network session's tests on one machine: the world they play and this program hosting the
// session on the loopback.
#pragma once
#include <cstdint>

#include "net/net_stage.h"
#include "tests/test_world.h"
#include "world/game_options.h"
#include "world/settings.h"
#include "world/world.h"

// The world of a network session's tests: an empty map with regions 1 to 3, the usual command
// lead and the default options.
inline void giveNetworkWorld()
{
    World& w = theWorld();
    giveEmptyMap(w, 10, 6);
    for (int id = 1; id <= 3; ++id) w.obtainRegion(id);
    w.rebuildRegionIndex();
    w.state.commandLead = 25;
    w.networkSession = true;
    gGameOptions.setDefaults();
}

// This program hosts a session at the port as the player "Host", without a password; the
// first failing step's result, else S_OK.
inline HRESULT hostOnLoopback(uint16_t port)
{
    gNetworkSettings.port = port;
    gNetworkSettings.playerName = "Host";
    gNetworkSettings.sessionPassword.clear();
    gNetStage.reset();
    if (const HRESULT r = gNetStage.init(0); failed(r)) return r;
    if (const HRESULT r = gNetStage.prepare(); failed(r)) return r;
    return gNetStage.host();
}
