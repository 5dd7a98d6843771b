// The world's units by owner: the computer players' passes and the searches that look at one
// region's units read them here instead of walking the whole unit list.
#pragma once
#include <vector>

class World;
class CUnitList;

// The units of the owner, in the unit list's order (by id), removed and pending ones
// included as the list has them. A copy: the caller may add units while it goes through it.
// Rebuilt from the unit list when stale (under the unit-list lock).
std::vector<CUnitList*> unitsOwnedBy(World& world, int owner);
