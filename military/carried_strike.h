// Strikes launched by carried units (aircraft and stock missiles aboard a carrier or base).
#pragma once

class World;
class CUnitList;

// Launches up to `size` items of the carried striker at its (or its carrier's) target as a
// new sortie unit routed to the target hex. Returns the number of items launched; 0 when
// nothing left (the reason may also have reset the striker's order).
int carriedUnitStrike(World& world, CUnitList& striker, int size);
