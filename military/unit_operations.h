// Operations on single unit records: completing a unit read from a scenario's unit rows.
#pragma once
#include <memory>

class CUnitList;
class World;

// Completes a unit read from a scenario's unit rows and inserts it into the world's unit
// list (ordered by id). Splitting a row that stands for several units, and naming a
// facility's hex, come with the military simulation; for now the unit is kept as read.
CUnitList* createUnitCopy(World& world, std::unique_ptr<CUnitList> unit);
