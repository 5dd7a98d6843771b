// The state department's region services: the ranking order of a statistic and stepping
// to the next region the diplomacy screens may choose.
#pragma once
#include <vector>

class World;
struct Region;

// The product the product rankings (statistics 10 to 13) go by: the screens' chosen product (the
// production pages choose it). A ranking list keeps it as the subject of the context slot
// kRankedProductSlot, whose name the rankings page shows and whose stock its rows show.
int rankedProduct();
constexpr int kRankedProductSlot = 35;
// A region's value for a ranking statistic (1 ranks by name; unknown numbers give the
// region number).
float rankingValue(World& world, const Region& region, int statistic, int compared);
// The live regions ranked by a statistic: by name for 1, else largest first; equal values
// keep region order.
std::vector<int> regionRanking(World& world, int statistic, int compared, bool leaveOutCompared, bool positiveOnly);
// The rows of a ranking grouped by continent (the continents named, in order): regions of
// no named continent first, then per continent a header row (id the continent) and, for the
// open group (continent + 1), its regions in ranking order. Without continents: the order.
struct RankingRow {
    int id = 0;
    bool header = false;
};
std::vector<RankingRow> groupedRanking(World& world, const std::vector<int>& order, const std::vector<int>& continents,
                                       int openGroup);
// The relations page's box for how `other` stands with `region`: "STA2_5C" allied, "STA2_5A"
// at war, "STA2_5B" neither; none for the region itself or a region that does not exist.
const char* relationPanelName(World& world, const Region& region, int other);
// The next live region from `from` by +1 or -1 (0 counts as -1), wrapping, that is not
// `excluded`; after one full pass without one, `from`.
int stepRegion(const World& world, int from, int step, int excluded);
