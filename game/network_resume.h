// Resuming a game saved during a network session: every peer wrote its own copy at the
// same minute, but each held a different share of the commands still in flight, and its own
// region's copies for the screens ran ahead of the simulation. The resumed game starts from
// what every copy holds alike.
#pragma once

class World;

// True when the loaded game was saved during a network session (the game part's flag word).
bool savedInNetworkSession(const World& world);

// Settles a game loaded from a network save: the queued commands are dropped (a command in
// flight reached some peers and not others, and none is sent again), every region's and
// unit's copy for the screens becomes its simulated copy with no edits in flight, a research
// project's immediate flags its simulated ones, and units made at issue by a dropped command
// are taken off the map and marked removed. Returns how many queued commands were dropped.
int settleNetworkSave(World& world);
