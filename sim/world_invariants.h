// Consistency checks of the model that hold at every quiet point between two minutes: the
// schedule tables, the unit links, the pools and loads, and the view copies.
#pragma once
#include <string>
#include <vector>

class World;

// Checks the world and returns the number of faults found; the first `keep` descriptions go
// into `faults` (when given). Call it under the world lock, between two minutes.
int checkWorldInvariants(World& world, std::vector<std::string>* faults = nullptr, size_t keep = 20);
