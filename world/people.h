// The person record of the world's person table (section PEOPLE): leaders and ministers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/record_text.h"
#include "world/region.h"

#pragma pack(push, 1)
struct PersonRecord {
    uint32_t number;             // its own index in the table
    uint32_t regionId;           // the region number the person serves
    TextHandle firstName;
    TextHandle lastName;
    uint8_t gender;              // 0 male, 1 female
    uint8_t party;               // 0 left, 1 centre, 2 right, 3 other
    int16_t birthYear;
    float competence;
    float charisma;
    float values[4];             // values[2] != 0: may be chosen; values[3]: the political value
    uint8_t race;
    uint8_t flags;               // bit 0: a poor cabinet choice
    uint16_t nations[2];         // region-text rows the person belongs to
    uint8_t reserved50[2];
    RegionSet used;              // regions that took the person into office (word-aligned)
    uint8_t reserved84[16];
    uint32_t work[8];            // cleared at the start of a single-player game
    uint8_t reserved132[64];
};
#pragma pack(pop)
static_assert(sizeof(PersonRecord) == 196);
static_assert(offsetof(PersonRecord, firstName) == 8);
static_assert(offsetof(PersonRecord, values) + 3 * 4 == 40);
static_assert(offsetof(PersonRecord, used) == 52);
static_assert(offsetof(PersonRecord, work) == 100);
