// The start of a game on the local player's side: the view, the tip of the day and the
// opening news.
#pragma once

class World;
struct GameOptions;

// The start-of-game set-up of the local player's view; 0 when a campaign has no region
// led by a person, else 1.
int startOfGameSetup(World& world, GameOptions& options);
