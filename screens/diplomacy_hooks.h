// The state department's region services: the ranking order of a statistic and stepping
// to the next region the diplomacy screens may choose.
#pragma once
#include <vector>

class World;
struct Region;

// A region's value for a ranking statistic (1 ranks by name; unknown numbers give the
// region number).
float rankingValue(World& world, const Region& region, int statistic, int compared);
// The live regions ranked by a statistic: by name for 1, else largest first; equal values
// keep region order.
std::vector<int> regionRanking(World& world, int statistic, int compared, bool leaveOutCompared, bool positiveOnly);
// The next live region from `from` by +1 or -1 (0 counts as -1), wrapping, that is not
// `excluded`; after one full pass without one, `from`.
int stepRegion(const World& world, int from, int step, int excluded);
