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

// The region's unit of the given movement kind nearest to the unit; none when it has none.
CUnitList* findNearestUnitOfKind(World& world, const CUnitList& unit, int region, int movementKind);
