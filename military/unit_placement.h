// Setting a unit down on a hex, and finding units for the game screens' placement of units.
#pragma once
#include <cstdint>

class World;
class CUnitList;
struct Hex;

// Sets the unit down on the packed hex with what follows from its being there: its
// embarked units come along, spotting under fog of war and, while a game runs, its
// entrenchment delay, bases that stop it, crowding, captures, notices to the hex owner's
// computer player and the victory hex. `carried` 1: it travels as cargo of a carrier being
// placed. Returns the hex, or none when a stock item was lost there.
Hex* placeUnitOnHex(World& world, CUnitList& unit, uint32_t hex, int carried);

// The region's active unit on the map of the given movement kind (0 land, 1 air, 2 sea, 3
// missiles) nearest to its capital (the first in the unit list without a capital); none when
// it has none. Units a scenario gives no position join it.
CUnitList* findNearestUnitOfKind(World& world, int region, int movementKind);
