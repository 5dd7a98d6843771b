// Display texts of units for lists, logs and news.
#pragma once
#include <cstdint>

// The display text of a unit (by id) or a unit type (by number); flag 1 names a unit.
// Empty until the unit presentation is built.
const char* formatUnitName(int flag, uint32_t unitOrType);
