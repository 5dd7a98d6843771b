// Treaty commands. Treaty changes are not built yet: these change nothing (the commands
// that call them still count).
#include "nation/treaties.h"

#include "world/region.h"

void treatyCommandB6(World&, Region&, int, uint32_t, uint32_t, uint32_t) {}
void treatyCommandB7(World&, Region&, int, uint32_t, uint32_t, uint32_t) {}
void changeTreaty(Region&, int, int, int, int, int, int, int) {}
void Region::leaveRelationSet(bool, int, bool) {}
void Region::joinRelationSet(bool, int, bool) {}
