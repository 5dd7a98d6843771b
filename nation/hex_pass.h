// The daily walk over every hex of the map.
#pragma once

class World;
struct UnitType;

// Counts each region's hexes (work.counterAWork) and its settled hexes (work.counterBWork),
// hands unsupplied claimed hexes to a neighbour at war, adds up its hex base population and
// rural population and the production bases of its products from its urban and resource
// hexes, picks its capital candidate (its most populous urban hex) and notable urban hex,
// keeps the contested flags, and runs the day of the facilities on each hex: city sizes,
// construction, maintenance, the bases' build points and the supply-source bit.
void dailyHexPass(World& world);

// Whether facilities of the type pay a daily upkeep: key structures and industrial types that
// take work to build.
bool facilityPaysUpkeep(const UnitType& t);
// What a facility of the type with `items` items costs its owner a day, at the owner's GDP per
// head: its value per build day, priced by the world's cost scale its flags choose (0 for a
// type that pays none).
float facilityDailyUpkeep(const UnitType& t, float items, float gdpc);
