// Relations between regions. The relation model arrives with diplomacy; until then the
// initial rows change nothing.
#include "nation/relations.h"

void applyInitialRelation(World&, Region&, const CvpRelRecord&) {}
