// Working on the unit selection as a whole: widening or narrowing it by what the selected
// units have in common (their types, classes or groups), dropping units that no longer
// qualify, choosing units by class from a list, and the summary of what the selected units
// share, which the order screens read.
#pragma once
#include <cstdint>
#include <vector>

#include "mapview/map_orders.h"

class Coblistbox;
class CUnitList;
class World;

// What the selected units share. Each common value is kMixed when the units differ and kNone
// while no unit was counted.
constexpr int32_t kSummaryNone = -2, kSummaryMixed = -1;
struct SelectionSummary {
    int32_t unitType = kSummaryNone;
    int32_t orderLevel = kSummaryNone;     // the order block's level byte
    int32_t unitKind = kSummaryNone;       // the unit's kind byte
    int32_t carrierKind = kSummaryNone;
    int32_t orderKind = kSummaryNone;
    int32_t speedPercent = kSummaryNone;
    uint32_t stateFlags = 0xFFFFFFFFu;      // the AND of the units' flag words
    uint32_t optionByte = 0xFF;             // the AND of the low byte of their order options
    int32_t levels[16];                     // each setting's common level
    uint32_t capabilities = 0;              // kCan... bits of any selected unit
    SelectionSummary();
};
constexpr uint32_t kCanAttack = 1, kCanDefend = 2, kHasRange = 4, kHasSpecial = 8, kCanSupply = 16,
                   kCarriesAircraft = 32;
SelectionSummary& selectionSummary();
// Recomputes the summary from the selection.
void summariseSelection();

// Criteria of selectUnitsBy.
enum SelectBy : int {
    kSelectNone = 0,         // empty the selection
    kKeepTypes = 1,          // keep only units of the types present
    kKeepClasses = 2,        // keep only units of the classes present
    kAddTypes = 3,           // add every own unit of a type present
    kAddTypesInView = 4,     // ... that stands in the map's view
    kAddClasses = 5,         // add every own unit of a class present
    kAddClassesInView = 6,   // ... that stands in the map's view
    kAddGroups = 7,          // add every own unit of a group present
};
// Changes the selection by the criterion (0..7); nothing for any other value. The units added
// are the local region's live units that are neither being built nor aboard another; only
// those not busy with order changes join the selection itself.
void selectUnitsBy(int criterion);
// Drops from a selection list the units that are gone or, for a filter of 0 or more, whose
// class group differs from it.
void pruneSelection(std::vector<SelectedUnit>& list, int filter);
// The step a kind list runs for each kind chosen: it adds that kind's units to the selection.
using KindStep = void (*)(World& world, int kind);
// The default step: every own unit whose type is of the class `kind`.
void addUnitsOfKind(World& world, int kind);
// Adds one unit of the local region to the selection (a unit being built or aboard another
// is not added).
void addUnitToSelection(CUnitList& unit);
// Chooses units by kind from a list whose rows stand for kinds (values below 256; headers
// take no part): the world's kind table marks the kinds of the rows switched on (mode 0,
// which also switches them off) or of every row (mode 1), the step adds each marked kind's
// units, and a selection that results is applied on the units department.
void selectTypesFromList(int mode, Coblistbox& list, KindStep step = nullptr);

// Sizes the list box to `rows` rows of its own row height (its first row's, else 18) and
// `width`, and its panel's root around it.
void sizePanelToList(Coblistbox& list, int rows, int width);
