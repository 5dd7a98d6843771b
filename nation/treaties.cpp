// Treaty changes (filled in with diplomacy).
#include "nation/treaties.h"
#include "nation/region.h"

void changeTreaty(Region& region, bool simulatedCopy, int kind, int want, int other, int withLinked,
                  int withRatings, int quiet) {}
void treatyCommandB7(Region& region, bool simulatedCopy, int other, int noRatings, int newsId) {}
void Region::leaveRelationSet(bool simulatedCopy, int other, bool quiet) {}
void Region::joinRelationSet(bool simulatedCopy, int other, bool quiet) {}
