// The treaty and vote kinds of a scenario: regional treaties (RTREATIES), world treaties
// (WTREATIES) and world-market votes (WMVOTES), with their texts.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/record_text.h"

#pragma pack(push, 1)
struct RegionalTreatyKind {
    TextHandle name;
    float weight;                // how much the treaty matters to the ratings
    uint8_t linkedKind;          // a kind whose change also changes this one
    uint8_t present;             // set when the kind's row was read
    uint8_t value;
    uint8_t reserved11;
    uint32_t flags;
};
struct WorldTreatyKind {
    TextHandle name;
    TextHandle description;
    float weight;
    uint8_t linkedKind;
    uint8_t present;
    uint8_t reserved14[2];
    uint32_t flags;
};
struct WorldVoteKind {
    TextHandle name;
    TextHandle description;
    float value;
    uint32_t flags;              // bit 0: the row was read
};
#pragma pack(pop)
static_assert(sizeof(RegionalTreatyKind) == 16);
static_assert(sizeof(WorldTreatyKind) == 20);
static_assert(sizeof(WorldVoteKind) == 16);

constexpr int kTreatyKinds = 128;

// The kinds the rules act on by number (the bundled table names them so): an alliance; an
// armistice, which ends a war until it is ended itself; a peace treaty, which ends a war for
// good and is what an offer of peace holds on both sides. The trade agreement is the treaty
// the computer players offer the regions they are neither allied with nor at war with.
constexpr int kTreatyAlliance = 1;
constexpr int kTreatyTrade = 2;
constexpr int kTreatyArmistice = 3;
constexpr int kTreatyPeace = 4;

extern RegionalTreatyKind gRegionalTreatyKinds[kTreatyKinds];
extern WorldTreatyKind gWorldTreatyKinds[kTreatyKinds];
extern WorldVoteKind gWorldVoteKinds[kTreatyKinds];

void releaseTreatyKinds();
