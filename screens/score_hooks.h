// The end of a game as the screens show it, and playing on after it.
#pragma once
#include <string>

class World;

// The end-of-game message of the world's outcome (the popup's text).
std::string endOfGameText(World& world, bool network);

// Playing on after the game is decided (outside network games, while the local player is
// still in the game): the game is undecided again, with no victory condition, no game length
// and no victory date, so that no later day ends it again. False when it may not play on.
bool playOnAfterTheEnd(World& world, bool network);
