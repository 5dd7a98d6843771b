// How the unit screens present a unit type: the icon and size class of a type, and the four
// attribute cells a type shows by its class (a unit's name is world/unit_text's).
#pragma once
#include <string>

class Coblistbox;
class CUnitList;
class World;
struct HookCall;
struct UnitType;

// The type's icon class (0..6) and size class (0..3) for the type pictures.
int unitTypeIconClass(const UnitType& type);
int unitTypeSizeClass(const UnitType& type);

// The row of the kind words ("miltype") and kind pictures that names the type: its category (1
// infantry, 2 armour, 4 aircraft, 6 surface ships, 7 submarines, 8 missiles, 9 links), or the
// facility row 0 for a facility other than a link, which the installations' category 10 and the
// settlements' 8 do not name. -1 for a category past the rows.
int unitTypeKind(const UnitType& type);
constexpr int kUnitTypeKinds = 10;

// The attribute shown in column 0..3 for a type of the class (0 for none).
int unitTypeAttribute(int classByte, int column);
// An attribute's value: `value` the figure (the value in millions), `count` how many carry it
// (attack values only; -1 otherwise). False for an attribute the type cannot show. The attacks
// (8..16) are by target subclass 0..8, each shown with the reach against its class group; the
// defences (17..20) by the attack mode 0..3 combat meets with them.
bool unitTypeAttributeValue(const UnitType& type, int attribute, float& value, int& count);

// The page of a unit's details that a details box shows (0 the summary, 1 what it carries, 2
// its record), for a unit or design of a missile type or of any other; none for another page.
const char* unitDetailPageName(int page, bool missile);

// The unit a panel is about: the hook's unit, else the panel's value as a live unit's handle.
CUnitList* panelUnit(const HookCall& c);

// The status rows of a unit in the list (its row screen gives each row id its picture): on
// active duty its state's marks and where it goes; in reserve its orders' level and the
// units called up; arriving, its time to come. No unit: no rows.
void drawUnitStatusIcons(Coblistbox& list, const CUnitList* unit);
