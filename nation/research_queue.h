// Research projects: the project item with its immediate and simulated flag words, and the
// research commands.
#pragma once
#include <cstdint>

#include "core/lists.h"

class World;
struct Region;

class CResearchList : public CLListItem {
public:
    uint32_t id = 0;             // the id of the command that created it
    uint32_t flags[2] = {};      // immediate, simulated

    // Sets (or clears) the mask in the flag word of the run's copy.
    void setFlags(int flag, uint32_t mask, bool set) {
        uint32_t& word = flags[flag == 1 ? 1 : 0];
        word = set ? (word | mask) : (word & ~mask);
    }
};

// The project with this id in the research list of region (id >> 24), searched from the
// newest; none for 0 (which also clears the lookup's cache) and for an unknown id (which
// clears it too). Items stay allocated until their list is emptied with the world.
CResearchList* findResearchById(World& world, uint32_t id);
// Command 0x180, immediate run: a project of kind (1 technology, 2 unit design) and item.
void createResearchProject(World& world, Region& region, uint32_t id, uint32_t kind, uint32_t item, uint32_t flags);
// Command 0x180, simulated run.
void confirmResearchProject(World& world, uint32_t id);
// Command 0x181: cancels the project and (recursive) its dependants in the run's flag words.
void alterResearchCommand(World& world, Region& region, int flag, uint32_t id, int recursive);
// Removes the region's research entries (both copies) for an item of a kind (1 technology,
// 2 unit design).
void removeResearchEntries(World& world, int region, int kind, int item);
