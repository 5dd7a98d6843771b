// Losses and removal of units, unloading carriers, reserve at a base, and stock moves.
#pragma once
#include <cstdint>

class World;
class CUnitList;

// Takes `losses` elements from the unit with their share of its loads, its cargo and, for a
// fixed installation, of its hex and the units stationed or being built there. Returns the
// loss value booked.
float accountLosses(World& world, CUnitList& unit, float losses);
// Takes the unit out of the game (marked removed, off its hex, schedule entry and routes,
// its cargo with it). `silent` 0 books the loss to its owner. Returns the number of units
// counted as lost; 0 for a unit already removed. The record itself stays allocated until
// the world's units are freed.
int removeUnit(World& world, CUnitList& unit, int silent);

// The order state reset of a unit leaving the map (unloaded to stock, into reserve, removed).
void resetUnitOrderState(World& world, CUnitList& unit);
// Takes the rider out of its carrier's chain (no longer carried; its own riders stay its own).
void takeOffCarrier(CUnitList& unit, CUnitList& carrier);
// The first base of the hex that takes units of the carrier kind into reserve: a working,
// finished facility of an open base type with room (a port serves kind 2, an airfield kind 1,
// any other base kind 0); none when there is none.
struct Hex;
const CUnitList* reserveBaseAt(World& world, const Hex& hex, int carrierKind);
// Takes one unit off its carrier and sets it down on its ordered destination or the
// carrier's hex.
void unloadCarriedUnit(World& world, CUnitList& unit, CUnitList& carrier);
// Empties a carrier: stock items back to stock, other units onto its hex, units embarked
// from the hex sent off toward the hex it faces.
void unloadCarrier(World& world, CUnitList& carrier);
// Puts a free unit into reserve at a base of its own region on its hex: 1 when it went.
int enterReserveAtBase(World& world, CUnitList& unit);

// The region's row of stock-item counters for the type, by weapon group (stockGroupOf): the
// items in reserve or those loaded aboard carriers and launchers, of the types based at
// facilities (basing mask 0x10) or of the others.
struct Region;
struct UnitType;
int32_t* stockItemCounters(Region& region, const UnitType& type, bool inReserve);
// A stock item's items go back to its owner's stock.
void detachToStock(World& world, CUnitList& carrier, CUnitList& unit);
// Hands up to `count` items of the unit into the stock of region `receiver` (a negative
// count hands nothing).
void withdrawUnitCount(World& world, CUnitList& unit, int receiver, int count);
// The goods a unit stands for (supply goods, second and third good; products 10, 9 and 6),
// by its item count, or its type's standard size when it has none.
struct UnitType;
float unitGoodsCount(const World& world, const CUnitList& unit, const UnitType& type);
void unitGoodsValues(const World& world, const CUnitList& unit, const UnitType& type, float (&goods)[3]);
// Gives a unit up: its loads and the value of its goods go back to its owner (sold for the
// treasury with `sell`), then it is removed. Returns the removal's count.
int disbandUnit(World& world, CUnitList& unit, int sell);
