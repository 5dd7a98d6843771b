// What a region's computer player keeps between its passes: the day plan, the candidate
// unit lists per class, the held notices and the territory rules of its units.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "world/region.h"
#include "world/region_notices.h"

class World;

constexpr int kAiUnitClasses = 4;
constexpr uint32_t kAiListUsed = 0xFFFFFFFFu;   // a used or dropped entry, skipped by readers

// Day-plan steps already run today (bits of AiRegionState::dayFlags).
constexpr uint32_t kAiStepPolitics = 0x8000;
constexpr uint32_t kAiStepBuilds = 0x1;
constexpr uint32_t kAiStepMilitary = 0x2;
constexpr uint32_t kAiStepResearch = 0x4;

// AI bit of a unit (in its second flag word): not for the computer player.
constexpr uint32_t kAiUnitReserved = 0x200;

// Territory rules (AiRegionState::rulesFlags).
constexpr uint32_t kAiRulesForeign = 0x20;      // may act in foreign hexes
constexpr uint32_t kAiRulesUnowned = 0x100;     // may act in unowned hexes of other terrain
constexpr uint32_t kAiRulesNoUnownedWater = 0x400;

// A candidate list: word 0 the capacity, then unit ids, then 0. Used entries become
// kAiListUsed; the list is rebuilt in place once a day.
using AiUnitList = std::vector<uint32_t>;

struct AiRegionState {
    std::atomic<uint32_t> dayFlags{0};   // cleared by the day sequencer at the end of a day
    bool listsBuilt = false;             // the candidate lists exist (built by the first pass)
    uint16_t classCounts[kAiUnitClasses] = {};
    AiUnitList lists[kAiUnitClasses];
    RegionNotice* held = nullptr;        // held notices, highest value first
    // Units sent out by a response since the lists were last walked (ids, sorted). Kept
    // here, not in the unit record, so that a computer player running on one peer only
    // changes nothing in the world that every peer computes.
    std::vector<uint32_t> sentOut;

    void markSentOut(uint32_t id);
    bool takeSentOut(uint32_t id);       // true when the unit was marked (the mark is cleared)
    uint32_t rulesFlags = 0;
    RegionSet classRegionSets[kAiUnitClasses] = {};
    RegionSet excludedRegions = {};
};

AiRegionState& aiRegionState(int region);
// Clears every region's day plan (end of a game day, simulation thread).
void clearAiDayFlags();
// Frees every held notice and candidate list (session end, after the threads have ended).
void releaseAiState();

// The response level of a unit class 0..3 (class 3 uses class 2's), percent; and the
// largest of the three.
int aiResponseLevel(const Region& region, int unitClass);
int aiLargestResponseLevel(const Region& region);
