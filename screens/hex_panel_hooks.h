// The hex panel's and the map's small widgets' rows (hex_panel_hooks.cpp), the unit and order
// panels' rows (map_unit_hooks.cpp), and the little state they keep.
#pragma once
#include <cstdint>
#include <vector>

class CUnitList;
class World;
struct Hex;

struct HexPanelState {
    bool landListSwitch = false;      // the hex panel's unit list shows the player's units only
    bool secondListSwitch = false;    // the map marks the units of the type chosen to place
    bool spyTargetMode = false;       // the department head names the spy target instead
    uint32_t departmentViewFlags = 0; // bit 1: the department page's second view
    int32_t rallyValue = 0;           // the value the rally-point button sends
    int32_t unitFilter = 0;           // the unit screen's two-state view byte
    int32_t classModes[4] = {};       // the class switch's choice per build branch
    int32_t platformMode = 0;         // the platform switch's choice
};
HexPanelState& hexPanelState();

// The live units on a hex in the hex's order (only those the local player sees, when asked).
std::vector<CUnitList*> liveUnitsOn(World& world, const Hex* hex, bool visibleOnly);
// A hex's population as the panel shows it: the hex's count, and while a game runs scaled to
// its owner's population of the day.
float hexPopulationShown(const World& world, const Hex& hex);

void registerHexPanelHooks();
void registerMapUnitHooks();
