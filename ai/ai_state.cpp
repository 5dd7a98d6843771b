// The computer players' per-region state.
#include "ai/ai_state.h"

#include <algorithm>

namespace {
AiRegionState gStates[256];
}

AiRegionState& aiRegionState(int region) { return gStates[uint32_t(region) & 255u]; }

void AiRegionState::markSentOut(uint32_t id)
{
    auto it = std::lower_bound(sentOut.begin(), sentOut.end(), id);
    if (it == sentOut.end() || *it != id)
        sentOut.insert(it, id);
}

bool AiRegionState::takeSentOut(uint32_t id)
{
    auto it = std::lower_bound(sentOut.begin(), sentOut.end(), id);
    if (it == sentOut.end() || *it != id)
        return false;
    sentOut.erase(it);
    return true;
}

void clearAiDayFlags()
{
    for (AiRegionState& s : gStates)
        s.dayFlags.store(0);
}

void releaseAiState()
{
    for (AiRegionState& s : gStates) {
        while (RegionNotice* n = s.held) {
            s.held = n->next;
            delete n;
        }
        for (AiUnitList& list : s.lists)
            AiUnitList().swap(list);
        std::vector<uint32_t>().swap(s.sentOut);
        std::fill(std::begin(s.classCounts), std::end(s.classCounts), uint16_t(0));
        s.dayFlags.store(0);
        s.listsBuilt = false;
        s.rulesFlags = 0;
    }
}

// The response levels are the first three block bytes of the immediate block (command
// 0x8E; a region handed to the computer gets 100 in each).
int aiResponseLevel(const Region& region, int unitClass)
{
    return region.immediate.categoryBytes[std::clamp(unitClass, 0, 2)];
}

int aiLargestResponseLevel(const Region& region)
{
    const uint8_t* b = region.immediate.categoryBytes;
    return std::max({b[0], b[1], b[2]});
}
