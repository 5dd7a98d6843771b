// Resuming a game saved during a network session: every peer wrote its own copy at the
// same minute, but each held a different share of the commands still in flight, and its own
// region's copies for the screens ran ahead of the simulation. The resumed game starts from
// what every copy holds alike.
#pragma once
#include <cstddef>
#include <cstdint>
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

// True for the host's order of its Load in a running network game (a start of the game
// that carries the saved game's name); the lobby's start carries none.
bool isResumeOrder(uint32_t code, size_t nameLength);

// In a running network game, every peer leaves the game it plays for the saved game `name`
// (the host's order, carrying the name; the order's receipt, or the host's Load, began the
// resume: NetStage::beginResume): the game's threads stop, the peer session and the slots
// stay, and the game is loaded from this machine's own copy in the session's saved-game
// folder and settled under the world lock. Once it is started, this machine says it has
// loaded it (its first minute waits for every player's word) and the game messages that
// waited run. A machine that cannot load the save says so to every player and leaves the
// session for the menus (its region passes to a computer player on the host); E_FAIL then.
HRESULT resumeSaveForSession(World& world, GameApp& app, const std::string& name);

// True while resumeSaveForSession loads and starts the saved game.
bool resumingForSession();

// The hand-over of the regions in a game resumed by the host's Load: every player the slot
// table held when the Load came is seated, also one that has left since (the table then
// differs from machine to machine by when each learnt of it; its region passes to a computer
// player by the host's commands, at one minute on every machine).
void seatResumedPlayers(World& world);
