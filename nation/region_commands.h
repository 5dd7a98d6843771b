// Region-level commands: moving the capital (the region record's own command handlers are
// members of Region), and the key-hex search that the session start shares with
// Region::keyHex.
#pragma once
#include <cstdint>

class World;
struct Region;
struct UnitType;
class CUnitList;

// Command 0x12A: moves the capital of the run's block to the hex (packed, x in the map).
// A hex the region does not own, or one that cannot hold a city, is refused: the
// simulated run then restores the immediate copy.
void moveCapitalCommand(World& world, Region& region, int flag, uint32_t hex);

// The settlement size a placed settlement unit takes from its hex: the capital on its
// owner's capital, else the largest city size whose threshold the hex's population meets.
void retypeSettlement(World& world, CUnitList& unit);

// The key-hex kind 0..2 of a unit type, or -1 for a type that holds no key hex.
int keyHexKind(const UnitType& type);
// The hex distance a key structure is measured by from the capital.
int keyHexDistance(const World& world, int ux, int uy, int cx, int cy);
// The region's key structure of the kind nearest its simulated capital (the first found
// without a capital); none found: the capital for kind 0, else 0.
uint32_t searchKeyHex(World& world, const Region& region, int kind);
