// The spotting table (section SPOTTING): range and strength by sensor type.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
struct SpottingRecord {
    float spotRange;        // map range units
    int32_t spotStrength;
};
#pragma pack(pop)
static_assert(sizeof(SpottingRecord) == 8);

constexpr int kSpottingRecords = 600;
extern SpottingRecord gSpotting[kSpottingRecords];

class World;
class CUnitList;

// A class-1 unit that is aloft (not resting, not surfaced): it hides as aircraft and
// submarines do and spots nothing.
bool unitAloft(const World& world, const CUnitList& unit);
// How hard the unit is to see (0..256).
int unitStealth(World& world, const CUnitList& unit);
// The range of spotting record `index` (map range units, 0 for none), bent by the world's
// range curve unless the game's rules turn it off (long ranges of 200 and more are kept).
float sensorRange(const World& world, int index);
// The reach in hexes (before the +1 of the sight radius) of an observer's sensor slot 0 or 1,
// with its strength; 0 when the slot holds no sensor.
int sensorReach(const World& world, const CUnitList& observer, int slot, int& strength);
struct Hex;
// Minutes between two sensor sweeps of a unit or facility of the type category.
uint16_t sweepPeriodMinutes(int category);
// Raises the world's sensor map around an observer standing on `hex` from its sensor slots
// (the second only after the first): level = strength x (R - d) / R at hex distance d < R,
// written when above 10. Nothing while the map is not built.
void raiseSensorCover(World& world, const CUnitList& observer, const Hex& hex);

// What the spotting table allows at most: the sight radius of the longest sensor (on high
// ground) and the strongest sensor's strength (with the bonus of 60).
struct SpottingBounds {
    float radius = 0.0f;
    int32_t strength = 0;
};
SpottingBounds spottingBounds(const World& world);

// The fog-of-war spotting scan of a unit: which regions see it, by detection and by the
// sensors of the units around it. True when its seen-by set changed. The bounds, when given,
// must be the present table's; without them the scan takes the present table's bounds, kept
// until the table, the range curve or the map scale changes.
bool spottingScan(World& world, CUnitList& unit);
bool spottingScan(World& world, CUnitList& unit, const SpottingBounds& bounds);
// The minute's unit walk: the table and the range curve stand still inside it, so every scan
// of the walk (a unit's own sweep or a unit set down on a hex) takes the bounds worked out at
// the walk's first scan.
void beginSpottingWalk();
void endSpottingWalk();
// After a unit is set down on a hex: its next scan time, the local player's spotting map,
// who sees it and whom it sees.
void updateUnitSpotting(World& world, CUnitList& unit);
