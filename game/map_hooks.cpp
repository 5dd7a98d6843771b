// The map's rows of the screen hook tables.
#include "game/map_hooks.h"

#include "mapview/map_view.h"
#include "screens/screen_hooks.h"

namespace {

// The minimap's holder ("MMAP"): the minimap sits in it and follows the view.
void minimapHolder(HookCall& call) { minimapOwnerDraw(call.widget); }

} // namespace

void registerMapHooks()
{
    addScreenHook(HookKind::OwnerDraw, 98, minimapHolder);
    addHandledActionCode(98);   // a click reaches the minimap's own panels
}
