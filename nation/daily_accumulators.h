// The small daily steps around the big passes: the unit types' daily counters and the
// region's day opening, capacities and prices, publishing and the closing of the turn's
// expense block (members of Region).
#pragma once

class World;

// Clears the daily counter of every unit type in use.
void resetUnitTypeDailyCounts(World& world);

// News templates of the status-change news.
constexpr int kNewsReadinessChange = 59;
constexpr int kNewsHeavyLosses = 103;
constexpr int kNewsHeavyCasualties = 104;
