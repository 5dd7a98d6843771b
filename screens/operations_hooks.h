// The operations department's rows: the operations list, the satellite programmes, the
// agents' and intelligence costs.
#pragma once
#include <cstdint>
#include <vector>

class World;
struct Region;

// The satellite type a subject number names: its last digit, at most 2.
int satelliteType(int32_t n);
// Whether the region's technologies open satellite type t (0..2) to it: bit 5 + t of the
// region's technology flag word.
bool satelliteLaunched(const Region& region, int t);

// One row of the operations list: a group header, or an entry of the open group (a map
// marker's packed hex in group 1, an operative's unit id in group 3, a satellite programme
// 10..12 in group 4).
struct OperationsRow {
    int group = 0;          // 1 map markers, 3 operatives, 4 programmes
    int32_t id = 0;
    bool header = false;
};
std::vector<OperationsRow> operationsListRows(World& world, const Region& region, int openGroup);
