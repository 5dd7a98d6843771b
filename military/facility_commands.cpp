// Facility commands (the facility simulation is not built yet: they change nothing, and the
// commands that call them still count) and hex names.
#include "military/facility_commands.h"

#include "core/record_text.h"
#include "world/world.h"

void placeFacility(World&, Hex&, int, uint32_t, uint32_t, uint32_t) {}
void startHexImprovement(World&, Hex&, int, uint32_t, uint32_t, uint32_t) {}
void commandSetFacilityOrderB(World&, Region&, Hex&, int, uint32_t) {}
void commandSetFacilityOrderA(World&, Region&, Hex&, int, uint32_t) {}
void commandToggleFacilityActive(World&, Region&, Hex&, int, uint32_t) {}
void commandSetFacilityHoldFlag(World&, Region&, Hex&, int, uint32_t) {}
void commandSetFacilityHoldFlagB(World&, Region&, Hex&, int, uint32_t) {}
void commandMarkHexImprovements(World&, Region&, Hex&, int) {}
void commandRepairHexImprovements(World&, Region&, Hex&, int) {}
void commandBaseFacilityRequest(World&, Region&, Hex&, int, uint32_t, uint32_t) {}
void setHexFacilityOrderValue(World&, Region&, Hex&, int, uint32_t) {}
void commandAdjustBaseLevel(World&, Region&, Hex&, int, uint32_t) {}

void renameHex(World& world, Hex& hex, const char* name) {
    plat::Lock lock(world.hexNameLock);
    replaceRecordText(hex.text, name ? name : "");
    hex.flags |= 0x80;   // the hex has a text
}

int adjustHexBaseCounter(World&, Hex&, int) {
    // Base facilities and their place counters are not built yet.
    return 0;
}
