// The world support ranking and the end-of-turn report of the session log.
#pragma once
#include <cstdint>

class World;
struct AppWindow;

// Support, share and rank per region number 1..255 (entry 0 unused), now and the time before.
struct WorldSupportTables {
    float support[256];
    float share[256];
    int32_t rank[256];
    float previousSupport[256];
    float previousShare[256];
    int32_t previousRank[256];
    int32_t leadingRegion;
};
WorldSupportTables& worldSupport();

// Lets every counted region spread its population's support over the counted regions,
// then ranks them.
void computeWorldSupportRanking(World& world);

// Writes the end-of-turn report to the session log, then closes the log file.
void writeEndOfTurnLog(World& world, AppWindow& log);
