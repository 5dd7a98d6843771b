// The screens' current list choices: the view whose per-group counters the count widgets read,
// the facility scope of the land screens, the chosen product and its time divisor, and the
// per-product facility counts of the production count list.
#pragma once
#include <cstdint>

constexpr int kListViews = 8;
// The context slot the production pages' product list chooses into and their figures read.
constexpr int kChosenProductSlot = 20;
constexpr int kListViewCounters = 32;

struct ListFilterState {
    int view = 0;                                        // 0..kListViews-1
    int32_t counters[kListViews][kListViewCounters] = {};
    int32_t facilityScope = 0;       // 0 own facilities of the area, 1 any area, 2 and more any owner too
    int32_t chosenProduct = 0;
    float timeDivisor = 1.0f;        // the product screen's period (1: per year)
    int32_t productFacilities[11] = {};
    int32_t buildBranch = 0;         // the defence pages' build branch: 0 land, 1 air, 2 sea, 3 designs
    int32_t selectionFilter = 0;     // the selection keeps: 0 every unit, else units of class group filter - 1
    int32_t typeCounts[4] = {};      // countUnitsOfTypeByOwner: active, all but held or deployed, deployed, held

    int32_t* viewCounters() { return counters[view >= 0 && view < kListViews ? view : 0]; }
};
ListFilterState& listFilterState();
