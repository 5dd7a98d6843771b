// The per-minute unit step: the walk of the schedule tables, the frame each unit's stages
// share, the two ends of a step, recovery, and the fog-of-war spotting scan.
#pragma once
#include <cstdint>

#include "world/region.h"

class World;
class CUnitList;
struct WorldState;
struct Hex;
struct UnitType;
struct UnitScheduleEntry;

// One game minute of every unit; runs on the simulation thread under the world lock.
// `minute` is the game-minute counter; it picks the region that goes first. Returns the
// number of filed units walked (for measurements).
uint32_t stepUnits(World& world, uint32_t minute);
// The daily per-region unit pass.
void dailyMilitaryPass(World& world);
// The upkeep the daily pass books for the unit: a year's charge at the full rate (the forces'
// upkeep cost sums them and the budget scales it by the upkeep rate), in full on duty, a fifth
// of it in reserve (stock items in reserve pay in full); 0 for a unit of no region or type
// (military/daily_military.cpp).
float unitYearlyUpkeep(World& world, const CUnitList& unit);
// The forces' pay (twice the GDP per head for each person in an active unit) and upkeep (the
// units' charges) a year at the full rates, counted from the region's units as they stand: the
// figures the day's accounting publishes, for a game that has run no day yet.
void forcesYearlyCosts(World& world, const Region& region, float& pay, float& upkeep);

// How a stage hands a unit back to the driver.
enum class StageResult : uint8_t {
    Continue,   // go on with the next stage
    EndStep,    // the stage wrote the unit's next countdown itself
    Abandon,    // the unit was removed, re-filed or handed over: write nothing
};

// What the stages of one unit's step share.
struct UnitStepFrame {
    World& world;
    CUnitList& unit;
    const UnitType* type = nullptr;
    Region* owner = nullptr;
    int ticks = 1;               // minutes since the unit's previous step
    bool wasUnchanged = false;
    Hex* hex = nullptr;          // the hex of a free unit
    int table = 0;               // 0 active, 1 reserve
    int category = 0;

    // Values the free-unit start stage notes for the unit's hex.
    bool facilityMarker = false; // terrain flag bit 0 and no base facility
    bool hasEntrySet = false;    // false: every owner may be entered
    RegionSet entrySet{};
    bool entryRight = true;
    bool holdMark = false;       // the unit may stay and be served here
    int supplyLevel = 0;
    int withdrawalPressure = 0;
    bool turnReady = true;
    bool contact = false;        // visible hostile units block the next hex
    bool holdBitHandled = false; // the order-driven stage dealt with order flag 0x8000
    bool skipEngagement = false;
    bool listStepRan = false;    // the resupply step got past its eligibility tests

    UnitStepFrame(World& w, CUnitList& u) : world(w), unit(u) {}
};

// Recovery and strength: lowers disorganization and recomputes the strength pair; nothing
// when the unit is not disorganized.
void recoverUnit(CUnitList& unit);
// The free end and the carried end of a step (they write the next countdown).
void endFreeUnitStep(UnitStepFrame& frame, bool spottingOnly);
void endCarriedUnitStep(UnitStepFrame& frame, int interval = 0);
