// The world support ranking tables: every region's support, share and rank, now and the
// time before, and the leading region.
#pragma once
#include <cstdint>

struct WorldState;

// Indexed by region number 1..255; entry 0 is not used.
struct WorldSupportTables {
    float support[256];
    float share[256];
    int32_t rank[256];           // 1 for the most supported region, 0 for none
    float previousSupport[256];
    float previousShare[256];
    int32_t previousRank[256];
    int32_t leadingRegion;       // 0 when none
};
extern WorldSupportTables gWorldSupport;

// Recomputes the tables. Leaves them unchanged until the daily standings are built.
void computeWorldSupportRanking(WorldState& state);
