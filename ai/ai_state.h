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

// Territory rules: bits of the region's entry, basing and strike permissions (the word
// commands 0x90 to 0xA2 set, RegionBlock::regionFlags), read from its immediate block.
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

    // Chance for the base review and the politics pass: a generator of the region's own,
    // seeded from the set-up's random identifier on first use, stepped only by its passes.
    uint32_t chance = 0;
    bool chanceSeeded = false;

    // Work fields of the decision passes, carried from day to day.
    uint8_t buildCursors[3] = {};        // build-sequence column per build category
    uint8_t missilePlatformCursor = 0;   // missile buying: platform kind 0..4, target kind 0..3
    uint8_t missileTargetCursor = 0;
    uint8_t designGroupCursor = 0;       // research: design group 0..20, missile platform 0..3
    uint8_t designPlatformCursor = 0;    // and target 0..2, technology category 0..6
    uint8_t designTargetCursor = 0;
    uint8_t techCategoryCursor = 0;
    RegionSet acceptedSenders = {};      // senders whose offer was accepted today

    // Marks of the politics pass. Other regions' passes write some of them (a common enemy,
    // a front or strike target for an ally), so they are atomic; a lost update only delays
    // a decision.
    std::atomic<uint8_t> commonEnemy{0};
    std::atomic<uint8_t> frontTarget{0};
    std::atomic<uint8_t> strikeTarget{0};
    std::atomic<uint8_t> distress{0};
    std::atomic<uint32_t> politicsFlags{0};
    uint8_t mobilisationDays = 0;
};

// Marks of the politics pass (AiRegionState::politicsFlags).
constexpr uint32_t kAiPeaceOfferedToPerson = 0x02;
constexpr uint32_t kAiMobilisationOrdered = 0x04;
constexpr uint32_t kAiMobilisationEnded = 0x08;

AiRegionState& aiRegionState(int region);
// Clears every region's day plan and its accepted-sender set (end of a game day,
// simulation thread).
void clearAiDayFlags();
// Registers the computer players' records of the saved game (at start-up).
void registerAiSaveSection();
// The next value 0..0xFFFFFFFF of the region's generator.
uint32_t aiChance(World& world, int region);
// Frees every held notice and candidate list (session end, after the threads have ended).
void releaseAiState();

// The response level of a unit class 0..3 (class 3 uses class 2's), percent; and the
// largest of the three.
int aiResponseLevel(const Region& region, int unitClass);
int aiLargestResponseLevel(const Region& region);
