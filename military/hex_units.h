// The unit lists of the hexes (ordered by unit id), the hex's presence and feature bits, a
// unit's strength, and switching a unit on and off, clearing its order and its item counts.
#pragma once
#include <cstdint>
#include <vector>

#include "world/world.h"

class World;
class CUnitList;
struct Hex;

// Marks the unit's presence on its hex and links it into the hex's list (by id) under the
// hex-list lock. Membership is tracked on the unit, so a list's tail is known as linked.
void linkUnitIntoHex(World& world, CUnitList& unit);
void linkUnitIntoHex(World& world, CUnitList& unit, Hex& hex);
// Unlinks the unit from the hex's list: 1 when it was there. The unit's next link is cleared
// either way unless the hex has no units.
int unlinkUnitFromHex(World& world, Hex& hex, CUnitList& unit);
// Keeps the world's hex occupancy bit of the hex in step with its list head (hex-list lock
// held by the caller).
void noteHexOccupancy(World& world, const Hex& hex);
// The world's occupancy bits (bit i: hex i holds a unit list), rebuilt from the hexes when
// stale, with the owner summaries. Simulation thread.
const std::vector<uint64_t>& hexOccupancyBits(World& world);
// The owners of the units on the hex's list (rebuilt first when stale; `mixed` for a hex
// outside the map). Simulation thread.
const World::HexOwners& hexOwners(World& world, const Hex& hex);
// Whether the units on the hex may include one whose owner `wanted` takes: false when the
// hex holds no unit list, or when its owner summary names one or two owners and `wanted`
// takes neither; true otherwise (three owners or more, a hex outside the map). Answered from
// the occupancy bits and the summary (rebuilt first when stale) without reading the hex.
// Simulation thread.
template <class Wanted>
bool hexMayHoldOwner(World& world, const Hex& hex, Wanted wanted)
{
    const std::vector<uint64_t>& occupied = hexOccupancyBits(world);
    const World::HexOwners* summaries = world.hexOccupancy.owners.data();
    const Hex* first = world.hexes.data();
    if (&hex < first || &hex >= first + world.hexOccupancy.owners.size())
        return true;
    const size_t i = size_t(&hex - first);
    if (!((occupied[i >> 6] >> (i & 63)) & 1))
        return false;
    const World::HexOwners& s = summaries[i];
    if (s.mixed)
        return true;
    for (int k = 0; k < 2; ++k)
        if (s.count[k] != 0 && wanted(int(s.owner[k])))
            return true;
    return false;
}
// Starts fetching the hex's owner summary when it is kept.
inline void prefetchHexOwners(const World& world, const Hex& hex)
{
    const World::HexOccupancy& map = world.hexOccupancy;
    const size_t i = size_t(&hex - world.hexes.data());
    if (map.valid && i < map.owners.size())
        __builtin_prefetch(&map.owners[i]);
}
// Gives the unit a new owner and keeps the owner summary of the hex whose list holds it.
void setUnitOwner(World& world, CUnitList& unit, int owner);
// Hex feature bits 0x08, 0x10 and 0x20 from the live units on the hex.
void recomputeHexFeatureBits(World& world, Hex& hex);
// Takes the unit off the list of the hex it stands on; the hex's feature bits follow the units
// left there (all cleared when none is left). Nothing for a unit off the map.
void leaveHexList(World& world, CUnitList& unit);
// strength and strength2 from the unit's items and usage values.
void recomputeUnitStrength(CUnitList& unit);
// The order clear shared by the operations below (four counter steps on the chosen copy).
void clearUnitOrder(World& world, CUnitList& unit, bool simulated);
void resetUnitOrder(World& world, CUnitList& unit, bool simulated, bool request);
void setUnitActive(World& world, CUnitList& unit, bool simulated, bool keepOrder, bool off);
void resetOrderFlags2(World& world, CUnitList& unit, bool simulated, bool set, bool flag);
void setOrderHoldFlag(World& world, CUnitList& unit, bool simulated, bool set);
void setUnitCount(World& world, CUnitList& unit, float count);
void setUnitFullCount(World& world, CUnitList& unit, float full);

// The hex's base facility: the first unit of its list that is a facility in slot 6, not
// removed, typed and not excluded; none when there is none.
const CUnitList* hexBaseFacility(const World& world, const Hex& hex);
// The first unit of the hex's list.
CUnitList* firstUnitInHex(const World& world, const Hex& hex);
// The hex a unit stands on, none off the map.
Hex* unitHex(World& world, const CUnitList& unit);
