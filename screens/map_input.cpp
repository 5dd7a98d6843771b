// The map box's clicks in a running game, after the view took its part (cursor hex, capture,
// drag scrolling): selecting units, ordering them, the map and order menus, pending map
// actions, placement and the department a right click switches to.
#include <cstring>

#include "display/widget.h"
#include "mapview/map_view.h"
#include "nation/news.h"
#include "military/facilities.h"
#include "military/unit_types.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/link_planning.h"
#include "screens/map_orders.h"
#include "screens/screen_state.h"
#include "screens/unit_build.h"
#include "world/commands.h"
#include "world/game_options.h"
#include "world/session_state.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {


CUnitList* hexUnits(World& world) { return world.cursorHex != nullptr ? world.unitFromHandle(world.cursorHex->units) : nullptr; }

// The own units on the cursor hex a left click selects.
int countedUnits(World& world)
{
    const uint32_t local = world.state.localRegion;
    int n = 0;
    plat::Lock lock(world.hexUnitLock);
    for (CUnitList* u = hexUnits(world); u != nullptr; u = u->nextInHex)
        if (!(u->stateFlags & (kUnitPlaced | kUnitRemoved | kUnitTypeFlag800)) && u->unitType != 0 &&
            (local > 255 || u->owner == local))
            ++n;
    return n;
}

// A right click's department: land (0) for a hex that holds a facility of the kind the land
// page handles and no unit the player can see, else production (1).
int rightClickDepartment(World& world)
{
    bool facility = false, unit = false;
    plat::Lock lock(world.hexUnitLock);
    for (CUnitList* u = hexUnits(world); u != nullptr; u = u->nextInHex) {
        if (u->unitType == 0)
            continue;
        if ((u->stateFlags & kUnitPlaced) && !(u->stateFlags & kUnitRemoved) && u->kind == kUnitKindStructure) {
            const UnitType* t = unitTypeById(world, u->unitType);
            facility = facility || (t != nullptr && (t->flags & 0x1000));
        }
        if (!(u->stateFlags & (kUnitPlaced | kUnitRemoved | kUnitTypeFlag800)) && isVisibleToLocalPlayer(world, *u))
            unit = true;
    }
    return facility && !unit ? 0 : 1;
}

// The player's status line for a placement ordered (a facility, a road or railway laid).
void postPlacementLine(World& world, int32_t type)
{
    constexpr int kStatusPlacementOrdered = 133;
    const uint32_t args[4] = {uint32_t(type), 0, 0, 0};
    postStatusLine(world, int(world.state.localRegion), kStatusPlacementOrdered, args, 0);
}

// A click while a unit type is being placed: when the region may place the type and it may
// stand on the hex, a running game asks for it with a command. A link improvement takes two clicks: the first sets its
// start, the second lays it hex by hex to the clicked hex.
void applyChosenUnitType()
{
    World& world = theWorld();
    MapOrderState& m = mapOrders();
    const uint32_t cursor = cursorHexPacked(world);
    if (isLinkImprovementType(m.chosenType)) {
        if (!m.linkSecondStep) {
            m.linkSecondStep = true;
            if (cursor != 0)
                startWaypointLine(cursor, m.chosenType - kUnitTypeFeatureA);
            return;
        }
        traceWaypointHexes(m.chosenType, false, false);
        m.linkSecondStep = false;
        m.path = PathPreview{};
        postPlacementLine(world, m.chosenType);
    } else {
        const UnitType* type = unitTypeById(world, m.chosenType);
        if (cursor == 0 || world.cursorHex == nullptr || type == nullptr ||
            !mayPlaceType(world, *type, int(world.state.localRegion)) ||
            !placeFacility(world, *world.cursorHex, false, 0, m.chosenType, 1.0f, true, false, true))
            return;
        GameCommand c{};
        initCommandHeader(world, c, 0x120);
        c.position = cursor;
        c.a0 = uint32_t(m.chosenType);
        c.a1 = floatWord(1.0f);
        issueCommand(world, c, true);
        postPlacementLine(world, m.chosenType);
    }
    if (!(gGameOptions.flags3 & optFlags3::brepeatplace))
        clearMapClickState();
}

} // namespace

void mapInteractionMouse(int32_t message, uint32_t, int32_t x, int32_t y)
{
    if (sessionState().mode != kAppGameRunning)
        return;
    World& world = theWorld();
    // The clicks read units and hexes the simulation changes.
    plat::Lock lock(world.worldLock);
    MapView& view = theMapView();
    MapOrderState& m = mapOrders();
    const bool ctrl = gGameApp.keyHeld(17);
    const uint32_t options = gGameOptions.flags2;
    const bool barred = screenInteraction().popupBar != 0;
    const uint32_t cursor = cursorHexPacked(world);
    // The map's menus open where the button went up.
    auto atMouse = [x, y] {
        gGameApp.popupAnchorX = x;
        gGameApp.popupAnchorY = y;
    };
    switch (message) {
    case wmsg::kMouseMove:
        gGameApp.requestRefresh();
        return;
    case wmsg::kLeftDown:
    case wmsg::kLeftDouble: {
        const bool dbl = message == wmsg::kLeftDouble;
        if (dbl && m.unitsSelected)
            clearUnitSelection();
        if (m.placing) {
            applyChosenUnitType();
            view.captureMouse(false);
        } else if (m.pendingActionMode != 0) {
            runPendingMapAction(cursor);
            if (m.pendingActionMode != 2)
                view.captureMouse(false);
        } else if (m.unitsSelected && m.targetHexChosen) {
            clearUnitSelection();
            view.captureMouse(false);
        } else if (m.unitsSelected && ctrl) {
            if (selectedUnits().empty())
                clearUnitSelection();
            else
                m.targetHexChosen = true;
            view.captureMouse(false);
        } else if (m.unitsSelected) {
            if (options & optFlags2::bunitorderdef)
                orderSelectionToCursorHex(m.pendingOrderKind);
            view.captureMouse(false);
        } else if (options & optFlags2::bclickrmaptab) {
            selectDepartment(1);
        }
        gGameApp.requestRefresh();
        if (dbl) {
            gGameApp.closeTransientPopups();
            m.hover.clear();
            if (cursor != 0)
                recountHoverUnits();
        }
        return;
    }
    case wmsg::kLeftUp: {
        if (barred || !view.captured || m.placing || m.pendingActionMode != 0 || m.unitsSelected)
            return;
        bool menu = ctrl;
        if (!ctrl) {
            if (view.banding || (countedUnits(world) > 0 && (gGameOptions.flags1 & optFlags1::ovshowunits))) {
                if (cursor != 0)
                    selectUnitsAtCursor(view.banding);
            } else {
                menu = true;
            }
        }
        if (menu && !(options & optFlags2::brevmousebuts) && cursor != 0) {
            atMouse();
            showMapPopupMenu();
        }
        return;
    }
    case wmsg::kXDown:
    case wmsg::kXDouble:
        if (!m.unitsSelected) {
            selectDepartment(1);
            gGameApp.requestRefresh();
        }
        return;
    case wmsg::kRightDown:
    case wmsg::kRightDouble:
        if (!m.placing && m.pendingActionMode == 0 && ((options & optFlags2::bclickrmaptab) != 0) != ctrl)
            selectDepartment(rightClickDepartment(world));
        gGameApp.requestRefresh();
        return;
    case wmsg::kRightUp:
        if (barred || !view.captured)
            return;
        if (m.unitsSelected && cursor != 0) {
            atMouse();
            showMapPopupMenuO();
        }
        else if (m.placing)
            clearMapClickState();
        else if (m.pendingActionMode != 0)
            clearPendingOrder();
        else if ((options & optFlags2::brevmousebuts) && ((options & optFlags2::bclickrmenu) != 0) != ctrl &&
                 !(view.dragging && view.dragged) && cursor != 0) {
            atMouse();
            showMapPopupMenu();
        }
        return;
    default:
        return;
    }
}
