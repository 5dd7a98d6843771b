// Unit routes and one-hex moves: hex distance, passage rights, sight and relations, starting
// a route, planning a range-limited leg, the next-hex entry check, retreat and the step ahead.
#pragma once
#include <cstdint>

#include "world/unit_record.h"   // unitSeenBy

class World;
class CUnitList;
struct Region;
struct RegionSet;

// Distance in hexes from the unit's hex a to hex b (east-west wrap taken the short way).
// The odd-column rule is not symmetric: pass the unit's own hex first.
int hexDistance(const World& world, uint32_t a, uint32_t b);

// The movement cost of a hex for a unit type: the terrain's cost for its movement class (the
// cap column for types that use it), lowered by the hex's base, road and improvements; 0 when
// the type cannot enter the hex.
struct UnitType;
int hexMoveCost(World& world, const UnitType& type, uint32_t hex);

// The region's policy flag word (simulated block): 0x20 passage by agreement, 0x100 and 0x400
// unowned hexes, 0x800 landing on any owner's hex.
uint32_t regionFlagsOf(const Region& region);
void setRegionFlagsOf(Region& region, uint32_t flags);
// The region's product policy mask (simulated block): one bit per product it guards.
uint32_t productPolicyMaskOf(const Region& region);
void setProductPolicyMaskOf(Region& region, uint32_t mask);
// The region's passage set for a movement kind (0 land, 1 air, 2 sea, 3 any).
const RegionSet& passageSetOf(const Region& region, int kind);
// The owners whose hexes the region's movers of a kind (0 land, 1 air, 2 sea) may enter, by
// its policy: the passage set (0x20), the regions it is at war with (0x80), every other region
// (0x40), less the blocked set; its own hexes always; unowned hexes by 0x100 (0x400 closes
// them to sea movers).
void rebuildEntryRights(const Region& region, int kind, RegionSet& row);
// Whether a region's units may pass an owner's hexes by agreement for a movement kind.
bool passageOpen(World& world, int region, int kind, int owner);
// The unit may enter owner's hexes: its own, movement kind 3, or passage by agreement.
bool hasPassage(World& world, const CUnitList& unit, int owner);
// The unit may enter the hex by its owner: its own, movement kind 3, a hex without owner by
// its region's policy (water and land apart), another owner's by passage.
struct Hex;
bool mayEnterHexOf(World& world, const CUnitList& unit, const Hex& hex);
// Relation of region r to a unit's owner: 1 own, 8 at war, 2 allied, 4 other.
int relationTo(World& world, int r, int owner);

// Makes hex the unit's destination with a new route (or detour route) toward it.
void startUnitRoute(World& world, CUnitList& unit, uint32_t hex, bool asDetour, bool markOldEnded);
// Where a range-limited unit goes next; writes its destination afterwards to out. With
// ownBasesOnly it lands only at its own region's bases that have room (no straight leg, no
// carrier or tanker); with forceStop it picks a new stop even when its destination or its
// stop is within reach.
void planUnitLeg(World& world, CUnitList& unit, uint32_t& out, bool ownBasesOnly, bool forceStop);

// Sets or clears the blocked bit (bit 0 of the order's state byte) for the unit's next hex:
// stacking (more than 10 friendly units of its class), zone of control, passage.
void checkNextHexEntry(World& world, CUnitList& unit);
// Sends the unit one hex away from the threat hex (class 1: back toward a base); 1 when sent.
int retreatUnit(World& world, CUnitList& unit, uint32_t threat);
// Starts the unit one hex ahead along its heading; returns the cost of that hex (0 = none).
int advanceUnitByFacing(World& world, CUnitList& unit);
// The direction order of a one-hex move from a preferred direction: p, its two neighbours,
// the next two, then the opposite.
int moveAttemptDirection(int preferred, int attempt);
// The direction of a heading angle (radians, 0 north, clockwise).
int headingDirection(float heading);
