// Small services the unit and map screens share: a unit type's picture on a picture widget,
// the n-th unit of the unit lists that the map's view shows, and a region's units of one
// type counted by what they are doing.
#pragma once
#include <cstdint>

class Cobjects;
class CUnitList;
class World;
struct UnitType;

// The bitmap record of a unit picture cell: 256 frames of 62 x 46 over 16 columns, cut from
// the unit picture page the widget is given.
constexpr int32_t kUnitPictureBitmap = 10;
constexpr int kUnitPicturePages = 2;

// A unit type's picture number: its high byte picks the page (0 the first, anything else the
// second), its low byte the frame. The number is the type's model number (UNITS column 3).
uint16_t unitTypePictureNumber(const UnitType& type);
// Gives a picture widget the picture of the type (or of type number `typeNumber` when no
// record is given): bitmap record kUnitPictureBitmap, the page's texture, the frame. A type
// that does not exist leaves the widget as it is; other widgets are left alone too.
void setUnitTypePicture(Cobjects& widget, const UnitType* type, int typeNumber = 0);

// The units the unit lists count: those with a type that are neither removed, placed
// facilities nor held back (flag 0x800). Of them, the one at place n (from 0) in the world's
// list order when it is shown in the current view (it stands inside the map view's visible
// area and the local player sees it); none otherwise.
CUnitList* nthListedUnit(World& world, int n);
// Whether the unit stands inside the map view's visible area.
bool unitInMapView(const CUnitList& unit);

// Counts the units of a type that stand on the region's hexes into the four type counters of
// the list filter state (listFilterState().typeCounts, zeroed first): [3] those whose order
// is held (order flag bit 29); else [2] those deployed in place (order state bit 1 with order
// flag bit 31); every other unit in [1], and in [0] too when it is not in reserve.
void countUnitsOfTypeByOwner(World& world, int typeNumber, int region);
