// The computer player's data tables: build sequences, unit and missile weightings, and
// which unit kinds answer each kind of request (sections BUILDSEQUENCE, UNITWEIGHTING,
// MISSILEWEIGHTING, AIREQRESPONSE). Rows are numbered by line order; rows beyond a
// table's room are refused.
#pragma once
#include <cstdint>

struct BuildSequenceRow { uint32_t entries[16]; };
struct WeightingRow { float weights[30]; };
struct AiResponseRow { int32_t values[24]; };   // eight slots of {flags, class, type group}

static_assert(sizeof(BuildSequenceRow) == 64);
static_assert(sizeof(WeightingRow) == 120);
static_assert(sizeof(AiResponseRow) == 96);

constexpr int kBuildSequenceRows = 64;
constexpr int kWeightingRows = 64;
// The rows a weighting table may fill: two per unit category 0..21, two per missile target
// kind 0..3. The scoring reads no further.
constexpr int kUnitWeightingRows = 44;
constexpr int kMissileWeightingRows = 8;
constexpr int kAiResponseRows = 64;

extern BuildSequenceRow gBuildSequence[kBuildSequenceRows];
extern WeightingRow gUnitWeighting[kWeightingRows];
extern WeightingRow gMissileWeighting[kWeightingRows];
extern AiResponseRow gAiResponse[kAiResponseRows];
