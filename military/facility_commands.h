// Facility and hex-improvement commands on a hex the commanding region owns, and hex names.
#pragma once
#include <cstdint>

class World;
struct Region;
struct Hex;

// Tests (flag 0) or carries out (flag 1) building a facility type in the hex.
void placeFacility(World& world, Hex& hex, int flag, uint32_t commandId, uint32_t a0, uint32_t a1);
// Starts or cancels a link improvement from the hex.
void startHexImprovement(World& world, Hex& hex, int flag, uint32_t commandId, uint32_t a0, uint32_t a1);
void commandSetFacilityOrderB(World& world, Region& region, Hex& hex, int flag, uint32_t a1);
void commandSetFacilityOrderA(World& world, Region& region, Hex& hex, int flag, uint32_t a1);
void commandToggleFacilityActive(World& world, Region& region, Hex& hex, int flag, uint32_t a1);
void commandSetFacilityHoldFlag(World& world, Region& region, Hex& hex, int flag, uint32_t a1);
void commandSetFacilityHoldFlagB(World& world, Region& region, Hex& hex, int flag, uint32_t a1);
void commandMarkHexImprovements(World& world, Region& region, Hex& hex, int flag);
void commandRepairHexImprovements(World& world, Region& region, Hex& hex, int flag);
void commandBaseFacilityRequest(World& world, Region& region, Hex& hex, int flag, uint32_t a0, uint32_t a1);
void setHexFacilityOrderValue(World& world, Region& region, Hex& hex, int flag, uint32_t a0);
void commandAdjustBaseLevel(World& world, Region& region, Hex& hex, int flag, uint32_t a0);

// Gives the hex its own name (a copy), under the hex-name lock.
void renameHex(World& world, Hex& hex, const char* name);
// Adds delta to the place counter of the hex's base facility (kept within 0..255) and
// returns the new count. Bases come with the facilities: until then there is none and 0
// is returned.
int adjustHexBaseCounter(World& world, Hex& hex, int delta);
