// The map interaction of the game screens: which units are selected, which order a click or
// a menu entry stands for, the commands that carry the orders to the simulation, numbered
// unit groups, pending map actions, and the cursor and camera helpers the unit screens share.
// Orders reach the world only as commands (issueCommand), so every peer sees the same order
// at the same minute. The record they work on is the map view's MapOrderState.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mapview/map_orders.h"
#include "world/local_relation.h"
#include "world/unit_record.h"

class Coblistbox;
class CUnitList;
class World;
struct Hex;

// The index 0 own, 1 allied, 2 other, 3 at war of a hex owner's relation.
int relationIndexOf(const World& world, int region);

// A unit that takes part in anything: not removed and with a unit type.
bool unitLive(const CUnitList& unit);
// The packed hex a unit stands on (its carrier's while carried); 0 for none.
uint32_t unitMapHex(const CUnitList& unit);

// The world's cursor and hover hexes as packed positions; 0 for none.
uint32_t cursorHexPacked(const World& world);
uint32_t hoverHexPacked(const World& world);

// The units of a selection list that still exist, in list order. A unit removed since it
// was listed is left out (and never dereferenced as anything but its record, which the world
// keeps until its units are freed).
std::vector<CUnitList*> listedUnits(const std::vector<SelectedUnit>& list);
std::vector<CUnitList*> selectedUnits();
// Drops units removed since from the selection lists; the selection ends when none is left.
void pruneStaleSelection();

// Searches units: the hex's chain from startUnit, or the world's list without one. Filters as
// named; classFilter, reserveFilter and typeByte -1 take any; relationRegion negative or
// relationMask 15 take any owner; hexMatch 0 any hex. Accepted units are inserted by key (type
// number plus the class weight), equal keys keeping their order. Returns how many it took.
int gatherUnits(std::vector<SelectedUnit>* list, int classFilter, bool facility, int relationRegion, int relationMask,
                int reserveFilter, bool clearFirst, uint32_t hexMatch, CUnitList* startUnit, bool visibilityCheck,
                int typeByte);
// The hex rectangle of the map view's band (corners as packed hexes; 0 for a corner off the map).
void hexRectangleFromDrag(uint32_t& first, uint32_t& last);

// Selection from the map: the cursor hex's own units, or with a band every own unit inside it
// (class 3 first, then 2, 0 and 1); Shift (inverted by the auto-select option) opens the unit
// menu instead.
void selectUnitsAtCursor(bool band);
// Orders the selection to the cursor hex: kind -1 lets the hex decide (attack the enemies
// there, else move), 251 asks for the target hex, 0 clears the selection; an order that needs
// a target among several opens the target menu.
void orderSelectionToCursorHex(int32_t kind);
// The commands of an order for every live unit of the selection: cancel (kind 250), the order
// settings when asked for, then the unit order. In a formation move each unit keeps its
// offset from the first selected unit.
void issueSelectionOrders(int32_t kind, uint32_t targetHex, bool formation, CUnitList* targetUnit, bool routeFlag);
void issuePendingOrder();
// Makes the selection list the current selection (nothing when it holds no live unit); a
// unit type being placed is no longer placed, so the next click on the map orders the units.
void applySelection(bool switchTab);
// (clearUnitSelection, clearMapClickState and clearPendingOrder: screens/game_screen.h)
void setPendingMapAction(int32_t mode);
// A unit type chosen for placement: the next click on a hex places it there (again after
// each placement while the repeat option is on), until the player ends it, selects units or
// leaves the department page it was chosen on.
void choosePlacementType(int32_t type);
// Ends the placement once the department page it was chosen on is no longer shown (another
// department or another page of it); run by every frame of a game.
void endPlacementOffItsPage();
void runPendingMapAction(uint32_t hex);
void recountHoverUnits();
void showMapPopupMenuO();
void showMapPopupMenu();
// The unit menu's rows switched on (several, with Ctrl held) become the selection: their
// kinds are marked in the world's kind table and their units selected.
void chooseUnitMenuRows(Coblistbox& list);

// Selection operations and numbered groups (1..97). A group is in use while a live unit of
// the local player carries its number.
void selectUnit(CUnitList* unit, bool clearFirst, bool switchTab);
// Marks the units of a list as the map and the order pages show them: units gone since they
// were listed drop out and what the selected units share is taken again. An emptied
// selection ends the selection.
void markListUnits(std::vector<SelectedUnit>& list);
void selectGroup(bool addToSelection, int32_t group);
void selectOwnGroup(int32_t group);
void assignSelectionToGroup(int32_t group, bool clearGroupFirst);
// Gives the selection the first free group number (from 11 with the reserved-groups option);
// returns it, or 0 when every number up to 97 is in use (then nothing changes).
int32_t newGroupFromSelection();
void ungroupSelection();
void clearGroupNumber(int32_t group);
void releaseGroup(int32_t group);
int32_t unitGroup(const CUnitList& unit);
void resetUnitGroups();
// Everything of the map orders back to its start (a game session starts or ends).
void resetMapOrders();
constexpr int32_t kLastGroup = kLastFormation;

// The cursor hex from a packed position; the cursor on a unit's hex (or its destination) with
// the view centred there; the first placed unit of a kind on the cursor hex picked; the next
// unit of the same type and owner along the world's list.
void setCursorHexPacked(uint32_t packed);
void centreOnUnit(CUnitList* unit, bool useDestination);
CUnitList* pickHexUnit(int32_t kind);
CUnitList* selectNextUnit(CUnitList* unit, bool forward);
// The cursor on a region's capital (the immediate block's for the local player) and the view
// centred there; nothing without a capital.
void centreMapOnCapital(int region);

// The map box's button messages in a running game (installed as the map's mouse outlet).
void mapInteractionMouse(int32_t message, uint32_t keys, int32_t x, int32_t y);

// The order kinds the selection may carry out (menu 0 or 1), checked against the cursor hex
// when asked; the order kinds that need no selection.
std::vector<int32_t> selectionOrderKinds(int menu, bool hexCheck);
std::vector<int32_t> freeOrderKinds(bool hexCheck);
