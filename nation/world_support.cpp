// The world support ranking tables.
#include "nation/world_support.h"

WorldSupportTables gWorldSupport{};

void computeWorldSupportRanking(WorldState& /*state*/) {}
