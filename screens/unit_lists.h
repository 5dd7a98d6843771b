// The units department's lists: which of a region's units they hold and in what order.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class CUnitList;
class Coblistbox;
class World;

// The region's live units that are not facilities, on active duty or (reserve) in reserve, as
// the view order has them; a unit still being built (the view order's arriving bit) is neither.
std::vector<CUnitList*> regionUnits(World& world, int region, bool reserve);
// The region's reserves as the reserve lists show them: finished units in reserve of at least
// one element; a unit still being built (or whose order has not run yet) is no reserve. With a
// carrier, only those that may go aboard it (mayBoard).
std::vector<CUnitList*> reserveUnits(World& world, int region, const CUnitList* carrier);
// Whether a unit is of a kind that goes aboard the carrier, as the simulation takes units on:
// only a carrier with hangar room takes any; a missile (a stock item) when its launch
// platforms name the carrier's kind (a facility, else the carrier's class group), any other
// unit when the carrier takes units (no launch facility) and has the weight room for it. A
// unit aboard the carrier already is not one to board it.
bool mayBoard(const World& world, const CUnitList& unit, const CUnitList& carrier);
// The units in list order: sort column 1 by name, 4 by position (easternmost column first,
// within it the southernmost row), anything else by unit type, largest first; equal keys
// keep their order.
std::vector<CUnitList*> sortedUnitRows(const World& world, std::vector<CUnitList*> units, int sortColumn);

// The region's active units of a branch (0 land, 1 air, 2 sea, 3 missiles; -1 any) grouped by
// their type's movement class: how many each class has, and the units of the open class (-1
// none, kEveryClass all of them) in list order for the sort column.
constexpr int kUnitClassGroups = 22;
constexpr int kEveryClass = -2;
struct BranchUnitGroups {
    int counts[kUnitClassGroups] = {};
    std::vector<CUnitList*> open;
};
BranchUnitGroups branchUnitGroups(World& world, int region, int branch, int openClass, int sortColumn);

// The list box filled by `code` in a widget tree, or none.
class Cobjects;
Coblistbox* listInPanel(Cobjects* tree, int code);
// The unit lists the unit screens' buttons act on: the first (the branch list 1056), the
// second (the reserves 937) and the third (a class or branch list: 565, 566, 976, 1015). A
// list registers itself when its screen is laid out; the screen's name and the list's code
// are kept, so a rebuilt screen is found anew and a list that is gone is none.
enum class UnitListRole { First, Second, Third };
void registerUnitList(UnitListRole role, const char* screen, int code);
// The registered list: in `panel` (the one acted on) when it holds one, else in its screen.
Coblistbox* registeredUnitList(UnitListRole role, Cobjects* panel);

// The region's units on active duty in the unit list's groups: 1 those in good order, 2 those
// falling back (state bit 0), and 4 the formations (numbered unit groups) with units. Counts
// per group, the open group's units in list order, and the formations by number with their
// unit counts and arm (kMixedArms when their units are of several arms).
constexpr int kUnitListGroups = 5;
constexpr int kFormationGroup = 4;
constexpr int kMixedArms = 4;
struct Formation {
    int number = 0;
    int units = 0;
    int arm = -1;
};
struct UnitListGroups {
    int counts[kUnitListGroups] = {};
    std::vector<CUnitList*> open;
    std::vector<Formation> formations;
};
UnitListGroups unitListGroups(World& world, int region, int openGroup, int sortColumn);
// The value word of a formation's row in the unit lists (its id is the formation's number).
constexpr int32_t kFormationRowValue = -2;
// A formation's row text: "[ n] name", its name from the world's kind table, the word for a
// formation when it has none.
std::string formationRowText(int number);
// Opens the name page of a formation (POP_FORM).
void openFormationName(int32_t number);

// The units of a list's rows (row ids are unit handles): the chosen rows, or with `marked` the
// marked ones; header rows and units that are gone are left out.
std::vector<CUnitList*> listRowUnits(World& world, const Coblistbox& list, bool marked);
// Assigns the rows' units (commands of the local region, one set per unit): to the carrier
// when one is given; with `apply` and no carrier, mobilised at their level (or raised a
// level with `raise`); without `apply` taken off their assignment.
void assignListUnits(World& world, const Coblistbox& list, bool marked, CUnitList* carrier, bool apply, bool raise);
// Orders the chosen rows' units home (order kind 46, 48 for a unit that rides a carrier kind)
// and moves the list's choice to the next row.
void returnListUnits(World& world, Coblistbox& list);
// Adds the chosen rows' units to the map's selection and moves the list's choice on.
void selectListUnits(World& world, Coblistbox& list);
// Orders the chosen rows' units (kind 250 cancels their orders) to the hex, each in its
// owner's name, and moves the list's choice on.
void orderListUnits(World& world, Coblistbox& list, uint32_t kind, uint32_t hex);
// Sets (on) or clears order-flag bits of the chosen rows' units, one command each; with
// several changes, all of them for each unit before the list's choice moves on.
struct OrderFlagChange {
    uint32_t bits;
    bool on;
};
void setListOrderFlags(World& world, Coblistbox& list, std::initializer_list<OrderFlagChange> changes);
void setListOrderFlag(World& world, Coblistbox& list, uint32_t bits, bool on);
// The order-flag requests of the chosen (or marked) rows' units.
void queueListOrderFlags(World& world, Coblistbox& list, bool marked);
// Whether a unit is one to hold back (1) or to call up first (0) when its list is reviewed.
int reviewPass(World& world, const CUnitList& unit);
// Reviews the chosen (or marked) rows' units in two passes, those ready to be called up
// first: a chosen unit waiting to be mobilised has that taken back, the others ask to be
// called up from reserve.
void reviewListUnits(World& world, Coblistbox& list, bool marked);
// The same review for the local region's finished reserves on a hex (packed), as reserveUnits
// has them: never a unit still being built.
void reviewHexUnits(World& world, uint32_t hex);
// Takes the reserve orders off every ready reserve unit aboard the carrier.
void releaseReserveOrders(World& world, const CUnitList& carrier);
