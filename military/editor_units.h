// The map editor's work on units: the default units of a map's hexes, and taking a unit off
// the map.
#pragma once

class World;
class CUnitList;

// For every hex with placed units: turns them to face their hex (settlements by their place,
// the rest a quarter turn), gives a hex without a settlement marker one, and marks the hexes
// that a link improvement reaches with one.
void placeDefaultHexUnits(World& world);
// Marks the unit removed and takes it off its hex.
void removeEditorUnit(World& world, CUnitList& unit);
