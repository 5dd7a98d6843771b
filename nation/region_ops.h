// Region operations shared by the daily passes, the screens, the computer players and the
// commands: the leader table, the party evaluation, the spending commands, the budget
// figures that are not the region's own and the absorption of a member region.
#pragma once
#include <cstdint>
#include <vector>

class World;
struct Region;

// Chooses the region's head of government and its six ministers from the person records
// at session start. The draws come from a generator seeded from the set-up's random
// identifier, so every peer chooses the same people.
void initLeaderTable(World& world, Region& region);
// Moves a member region into the destination when region groups merge: the source becomes
// empty; unless the destination keeps its own data (masterdata) it takes the source's
// money, reserves and stocks, and its people-weighted averages.
void absorbRegion(World& world, Region& destination, Region& source);

// The four parties' support shares (stored in the region, summing to 1) and the party with
// the largest share; on equal shares the lower number wins.
int evaluateParties(World& world, Region& region);

// Commands that set the region's eight tax rates and rate 8 to reach the tax burden target,
// and that even out its eight social spending rates around the target.
void queueSpendingCommands(World& world, const Region& region, float target);
void queueSpendingBalance(World& world, const Region& region, float target);

// Land hexes times the square of the world's hex size.
float scaledWorldValue(const World& world, const Region& region);
// The scale of a product's price figures: twice the larger of its full cost and its world
// price; 0 for a product number outside the market or before a market record exists.
float worldRecordValue(World& world, int product);
// Military salaries of a block: government factor x first unit cost x milspendsalary.
float typeFactorCost(const Region& region, int blockIndex);
// Development days of programme n.
int linearLevelValue(int n);
// The rank of a value among the live regions: 1 + the number whose value is strictly greater.
int countRegionsAbove(const World& world, float (*value)(const Region&), const Region& reference);
// The day of the year (1..366) of a day number.
int dayOfYear(uint32_t dayNumber);

// The region picker: one row per region in play, grouped by continent and sorted by the
// list's key; a grouping list opens each continent with a header row.
enum class RegionSortKey { Name, Gdpc, Population, TechLevel };
struct RegionListState {
    uint32_t options = 0;        // kRegionListPlayableOnly, kRegionListGrouped
    uint32_t groupMask = 0;      // 0: every group; else only regions whose group bits meet it
    RegionSortKey sortKey = RegionSortKey::Name;
    uint32_t rowFlags = 0;       // carried by every region row
};
constexpr uint32_t kRegionListGrouped = 0x1;
constexpr uint32_t kRegionListPlayableOnly = 0x4;
struct RegionListRow {
    uint8_t region = 0;          // 0 on a header row
    uint8_t continent = 0;
    bool header = false;
    uint32_t flags = 0;
};
struct RegionList {
    std::vector<RegionListRow> rows;
    int perContinent[256] = {};  // region rows of each continent, for the list's pages
};
void fillRegionLeaderList(const World& world, const RegionListState& state, RegionList& list);
