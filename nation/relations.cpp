// Relations between regions and ratings. The relation model arrives with diplomacy; until
// then the initial rows and the ratings adjustment change nothing, and no government type
// has any support.
#include "nation/relations.h"

#include "world/region.h"

void applyInitialRelation(World&, Region&, const CvpRelRecord&) {}

void Region::adjustRatings(World&, float, float, float, float, float, float) {}

float governmentSupport(const Region&, int) { return 0.0f; }
