// The unit lists of the hexes.
#pragma once

class World;
class CUnitList;

// Links the unit into the unit list of the hex it stands on.
void linkUnitIntoHex(World& world, CUnitList& unit);
