// The facility and hex commands on a hex the commanding region owns, and hex names. Each
// handler runs twice: flag 0 the immediate run (view copies), flag 1 the simulated run.
#pragma once
#include <cstddef>
#include <cstdint>

class World;
struct Region;
struct Hex;

void commandSetFacilityOrderB(World& world, Region& region, Hex& hex, int flag, uint32_t slot, uint32_t a1);
void commandSetFacilityOrderA(World& world, Region& region, Hex& hex, int flag, uint32_t slot);
void commandToggleFacilityActive(World& world, Region& region, Hex& hex, int flag, uint32_t slot, uint32_t off);
void commandSetFacilityHoldFlag(World& world, Region& region, Hex& hex, int flag, uint32_t slot, uint32_t a1);
void commandSetFacilityHoldFlagB(World& world, Region& region, Hex& hex, int flag, uint32_t slot, uint32_t a1);
void commandMarkHexImprovements(World& world, Region& region, Hex& hex, int flag);
void commandRepairHexImprovements(World& world, Region& region, Hex& hex, int flag);
void commandBaseFacilityRequest(World& world, Region& region, Hex& hex, int flag, uint32_t slot, uint32_t set);
void setHexFacilityOrderValue(World& world, Hex& hex, int flag, uint32_t slot, uint32_t packedHex);
// The map marker standing on the hex, or none.
struct CHotspot;
CHotspot* findHotspotAtHex(World& world, const Hex& hex);
void commandAdjustBaseLevel(World& world, Region& region, Hex& hex, int flag, uint32_t raise);

// The longest hex name a command may give (characters, without the terminator).
constexpr size_t kMaxHexNameLength = 63;
// Gives the hex its own name (a copy; none clears it), under the hex-name lock. A name that
// comes from the map file is kept.
void renameHex(World& world, Hex& hex, const char* name);
