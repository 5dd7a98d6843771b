// The 84-byte technology record of the world's technology table.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/record_text.h"
#include "world/region.h"

class World;

#pragma pack(push, 1)
struct Technology {
    uint8_t level;               // 0 marks an empty slot
    uint8_t era;
    int16_t number;
    TextHandle name;             // owned text
    TextHandle description;      // owned text
    int16_t prerequisites[2];    // technology indices; 0 = none
    uint8_t effectKinds[2];      // rows of the effect-name table
    uint8_t reserved12[2];
    float effectValues[2];       // fractions: 0.05 = +5 %
    float cost;                  // research points needed
    float values[4];
    uint32_t flags;
    RegionSet knownBy;           // bit r: region r knows it

    // Marks the technology known for a region index, with every prerequisite the region
    // does not know yet. Index 0 and indexes past the table are ignored.
    static void markKnown(World& world, int region, int technology);

    // The technology's name; the localised default name for index 0, an index past the
    // table or an empty slot, and "" for a slot without a name.
    static const char* nameOf(const World& world, int technology);
    // True when b is one of a's prerequisites or, through them, a prerequisite of one of
    // them (the first link searched before the second). A loop in the data ends the walk.
    static bool requiresTech(const World& world, int a, int b);
    // The text of effect slot 0 or 1 in a shared buffer valid until the next call: "" for
    // effect kind 0, "<effect> <label> +5 %" with a value, the effect name alone without.
    static const char* effectText(const World& world, int technology, int slot);
    // How much the technology raises the technology level when done: 0..3.
    static int riskLevel(const Technology& technology);
};
#pragma pack(pop)
static_assert(sizeof(Technology) == 84);
static_assert(offsetof(Technology, prerequisites) == 0x0C);
static_assert(offsetof(Technology, effectKinds) == 0x10);
static_assert(offsetof(Technology, effectValues) == 0x14);
static_assert(offsetof(Technology, cost) == 0x1C);
static_assert(offsetof(Technology, values) == 0x20);
static_assert(offsetof(Technology, flags) == 0x30);
static_assert(offsetof(Technology, knownBy) == 0x34);

// Makes a region know the technologies of every unit design it knows.
void spreadKnownDesigns(World& world, int region);

// Logs every technology whose prerequisites lead back to it. The walks over the tree stop
// on such a loop, so the game goes on with the data as it is.
void checkTechnologyTree(const World& world);
