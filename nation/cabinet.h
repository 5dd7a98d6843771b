// The cabinet tables of a scenario: each post's priorities (CABPRIORITIES and their texts)
// and concerns (CABCONCERNS), numbered 1..31 within posts 0..5.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/record_text.h"

#pragma pack(push, 1)
struct CabinetPriority {
    uint32_t mask;               // 0 in the file becomes 1 << the priority's number
    float weight;
    float threshold;
    uint32_t bit;                // read as a bit number, kept as its mask
    TextHandle name;
    TextHandle description;
    int32_t value;
};
struct CabinetConcern {
    TextHandle name;
    float weight;
    uint32_t flags;
    int32_t value;
};
#pragma pack(pop)
static_assert(sizeof(CabinetPriority) == 28);
static_assert(sizeof(CabinetConcern) == 16);

constexpr int kCabinetPosts = 6;
constexpr int kCabinetEntries = 32;   // entries 1..31
extern CabinetPriority gCabinetPriorities[kCabinetPosts][kCabinetEntries];
extern CabinetConcern gCabinetConcerns[kCabinetPosts][kCabinetEntries];

void releaseCabinetTables();
