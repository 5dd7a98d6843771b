// The computer player's notices: taking a region's pushed notices into its held list,
// answering a notice with unit orders, the candidate lists the answers draw on, and the
// daily review of the held notices.
#pragma once
#include <cstdint>
#include <vector>

#include "world/region_notices.h"

class World;
class CUnitList;
struct Region;

// The world's units by id, built under the world lock by the first look-up of a pass.
class AiUnitIndex {
public:
    explicit AiUnitIndex(World& world) : world_(world) {}
    CUnitList* find(uint32_t id) const;

private:
    World& world_;
    mutable bool built_ = false;
    mutable std::vector<std::pair<uint32_t, CUnitList*>> byId_;
};

// Rebuilds the region's four candidate lists and class counts from the world's units.
void initAiRegionState(World& world, Region& region);

// Takes every notice pushed for the region, files it in the held list (highest value
// first, a merged kind-15 duplicate wanting nobody) and answers it.
void takeAiNotices(World& world, Region& region, const AiUnitIndex& units);

// Files one notice in the region's held list (highest value first, a merged kind-15
// duplicate wanting nobody) without answering it; the list owns it from then on.
void holdAiNotice(World& world, Region& region, RegionNotice* notice);

// Answers one notice: ranks the region's candidates and orders the best toward it with
// command 0x164. Raises the notice's assigned count for each unit sent.
void answerAiNotice(World& world, Region& region, RegionNotice& notice, const AiUnitIndex& units);

// The daily review of the held notices: frees the answered, expired and orphaned ones and
// answers the rest within a budget.
void planAiMilitary(World& world, Region& region, const AiUnitIndex& units);

