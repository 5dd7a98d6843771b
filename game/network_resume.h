// Resuming a game saved during a network session: every peer wrote its own copy at the
// same minute, but each held a different share of the commands still in flight, and its own
// region's copies for the screens ran ahead of the simulation. The resumed game starts from
// what every copy holds alike.
#pragma once
#include <string>

#include "platform/types.h"

class World;
struct GameApp;

// True when the game last loaded was saved during a network session (its game part's flag
// word says so).
bool savedInNetworkSession(const World& world);

// Settles a game loaded from a network save: the queued commands are dropped (a command in
// flight reached some peers and not others, and none is sent again), every region's and
// unit's copy for the screens becomes its simulated copy with no edits in flight, a research
// project's immediate flags its simulated ones, and units made at issue by a dropped command
// are taken off the map and marked removed. Returns how many queued commands were dropped.
int settleNetworkSave(World& world);

// In a running network game, every peer leaves the game it plays for the saved game `name`
// (the host's order, carrying the name): the game's threads stop, the peer session and the
// slots stay, every player's acknowledged minute is forgotten (the lag wait holds until each
// has reported from the loaded game), and the game is loaded from this machine's own copy
// in the session's saved-game folder. E_FAIL when the name is not a plain file name or the
// file is not there (the running game goes on).
HRESULT resumeSaveForSession(World& world, GameApp& app, const std::string& name);
