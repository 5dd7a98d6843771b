// A unit's display name, as the lists, the panels, the news and the offers show it, and the
// ordinal suffixes of unit numbers.
#pragma once
#include <cstdint>
#include <string>

class CUnitList;
class World;

// The longest display name, in characters.
constexpr size_t kUnitNameLength = 34;

// The unit's display name: its custom name ("[g] " before it for the local player's grouped
// units); else the type's name for facilities, marked units, other regions' units, units
// still arriving, and lists that show equipment (bshowequipinlists without
// bshowmixedinlists); else its number and class ("3rd Armour", "[g] 3rd Armour"), or with
// longForm and bshowmixedinlists the long form below. "" for no unit.
std::string formatUnitName(const World& world, const CUnitList* unit, bool longForm);
// The long form: number, class abbreviation and the first word of the type's name
// ("22nd Arm. Heavy", with the group for the local player's grouped units); the type's name
// for facilities and marked units.
std::string formatUnitNameLong(const World& world, const CUnitList& unit);

// The suffix of a number from the `numsuffix` texts: 0 takes entry 0; numbers ending in 1, 2
// and 3 take entries 1, 2 and 3 ("st", "nd", "rd") unless they end in 11, 12 or 13; every
// other number takes entry 4, the general suffix ("th").
const char* ordinalSuffix(int32_t number);
