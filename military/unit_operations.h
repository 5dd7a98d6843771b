// Operations on single unit records: binding a facility to its type, completing (and
// splitting) a unit read from a scenario's unit rows, copying a record, carried loads and the
// nearest friendly base of a kind.
#pragma once
#include <cstdint>
#include <memory>

class CUnitList;
class World;
struct HexPath;

// Binds a facility unit to its type; the simulated run files it in the active table.
void initUnitFromType(World& world, CUnitList& unit, bool simulated, int typeId, uint8_t kind);
// Frees a route with its step buffer.
void freeUnitPath(HexPath*& path);
// Completes a unit read from a scenario's unit rows and inserts it, and the units a row that
// stands for several is split into, into the world's unit list (ordered by id). Returns the
// row's own unit, or none when the row stands for no unit.
CUnitList* createUnitCopy(World& world, std::unique_ptr<CUnitList> unit);
// Copies every value of a record; owned references are copied as references (the caller
// decides who owns them); list links and the world handle stay.
void unitRecordCopy(CUnitList& destination, const CUnitList& source);
// What the units carried by this one weigh (and, for the total, with its own weight).
float carriedLoadSum(const World& world, const CUnitList& unit, bool withLoad2, bool countCargo, bool countMissiles);
float carriedLoadTotal(const World& world, const CUnitList& unit, bool withLoad2, bool countCargo, bool countMissiles);
// The packed hex of the nearest usable base of a kind (all bits set: the unit's carrier kind)
// from fromHex (0: the first base found), or 0 when there is none.
uint32_t findNearestBase(World& world, const CUnitList& unit, uint32_t kind, uint32_t fromHex, bool ownOnly,
                         bool needsDeck);
// Asks for a reserve unit's activation: in a running game issues command 0x112 when the
// manpower and the stacking limit allow it; in the map editor activates it at once. True
// when asked or done (military/reserve_activation.cpp).
bool checkUnitReserveRequest(World& world, CUnitList& unit);
