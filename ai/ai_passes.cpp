// The decision passes of the day plan. They decide nothing yet: each is a place for its
// pass, called at its step of the day.
#include "ai/ai_passes.h"

void planAiPolitics(World&, Region&) {}
void planAiDiplomacy(World&, Region&) {}
void planAiUnitBuilds(World&, Region&) {}
void planAiMissileBuys(World&, Region&) {}
void planAiConstruction(World&, Region&) {}
void planAiResearch(World&, Region&) {}
