// The map's rows of the screen hook tables.
#include "game/map_hooks.h"

#include "mapview/map_frame.h"
#include "mapview/map_view.h"
#include "mapview/symbol_layer.h"
#include "military/facilities.h"
#include "military/unit_operations.h"
#include "screens/screen_hooks.h"

namespace {

// The minimap's holder ("MMAP"): the minimap sits in it and follows the view.
void minimapHolder(HookCall& call) { minimapOwnerDraw(call.widget); }

// The map's placement mark asks the facility placement test, on the local player's hexes
// only, as a click would place it (a test: nothing is made).
bool placementAllowed(World& world, Hex& hex, int32_t unitType)
{
    return placeFacility(world, hex, false, 0, unitType, 1.0f, true, false, true) != 0;
}

// The status bar's rider loads: what the rider carries, with its supply load.
float riderCarriedLoad(const World& world, const CUnitList& unit) { return carriedLoadSum(world, unit, true, true, true); }

} // namespace

void registerMapHooks()
{
    addScreenHook(HookKind::OwnerDraw, 98, minimapHolder);
    addHandledActionCode(98);   // a click reaches the minimap's own panels
    setPlacementTest(placementAllowed);
    setCarriedLoadOutlet(riderCarriedLoad);
}
