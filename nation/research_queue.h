// Research projects: the project item with its immediate and simulated flag words, the
// per-region project lists and the research commands.
#pragma once
#include <cstdint>

#include "core/lists.h"

class World;
struct Region;

// Project flag bits (both flag words).
constexpr uint32_t kProjectActive = 0x1;          // queued
constexpr uint32_t kProjectOnHold = 0x2;
constexpr uint32_t kProjectDone = 0x08000000;
constexpr uint32_t kProjectProgressedToday = 0x20000000;
constexpr uint32_t kProjectWorkedToday = 0x40000000;
constexpr uint32_t kProjectCancelled = 0x80000000;

// One research project, kept in its region's list sorted by id (ascending, unsigned).
// Done and cancelled projects stay in the list.
class CResearchList : public CLListItem {
public:
    int32_t item = 0;            // technology or unit-design index
    uint8_t kind = 0;            // 1 technology, 2 unit design
    uint32_t flags[2] = {};      // immediate, simulated
    float remainingCost = 0;     // research points still needed
    uint32_t id = 0;             // the id of the command that created it

    // Sets (or clears) the mask in the flag word of the run's copy.
    void setFlags(int flag, uint32_t mask, bool set) {
        uint32_t& word = flags[flag == 1 ? 1 : 0];
        word = set ? (word | mask) : (word & ~mask);
    }
    // Queued or on hold, and not cancelled, in one flag word.
    static bool isLive(uint32_t flags) { return (flags & (kProjectActive | kProjectOnHold)) && !(flags & kProjectCancelled); }
    bool isBefore(const CLListItem* other) const override;
};

// The project with this id in the research list of region (id >> 24), searched from the
// newest; none for 0 (which also clears the lookup's cache) and for an unknown id (which
// clears it too). Items stay allocated until their list is emptied with the world.
CResearchList* findResearchById(World& world, uint32_t id);
// The region's project of a kind for an item, searched from the newest; none when absent.
CResearchList* findResearchProject(World& world, int region, int kind, int item);
// Puts a project into its region's list by id: after the newest project whose id is not
// above its own, else at the head.
void insertResearchSorted(World& world, CResearchList* project);
// Command 0x180, immediate run: a project of kind (1 technology, 2 unit design) and item.
void createResearchProject(World& world, Region& region, uint32_t id, uint32_t kind, uint32_t item, uint32_t flags);
// Command 0x180, simulated run.
void confirmResearchProject(World& world, uint32_t id);
// Command 0x182: the project with this id gets the mask set or cleared in the run's flag
// word (nothing for an unknown id).
void setResearchFlags(World& world, uint32_t id, int flag, uint32_t mask, bool set);
// Command 0x181: cancels the region's own project and (recursive) every live project of
// the region that rests on it, in the run's flag words.
void alterResearchCommand(World& world, Region& region, int flag, uint32_t id, int recursive);
// Issues command 0x182 for a project: set (1) or clear (0) the mask in its flag words.
void queueResearchFlags(World& world, const CResearchList& project, uint32_t mask, bool set);
// Queues research of an item for a region together with its missing prerequisites, the
// deepest first; a project the region already has is revived instead of made twice.
void queueResearchWithPrerequisites(World& world, int region, int item, int kind);
// How many more unit designs of a design class (0..3) the region may start. No limit is
// kept yet: every class is open (1).
uint16_t designAllowance(const Region& region, int designClass);
// Removes the region's research entries (both copies) for an item of a kind (1 technology,
// 2 unit design).
void removeResearchEntries(World& world, int region, int kind, int item);
