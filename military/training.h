// The training levels (sections TRAINING and TRAININGTEXT), numbered 1..11.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/record_text.h"

#pragma pack(push, 1)
struct TrainingLevel {
    TextHandle name;
    TextHandle description;
    float values[6];
    uint32_t flags;
    int32_t cost;
};
#pragma pack(pop)
static_assert(sizeof(TrainingLevel) == 40);

constexpr int kTrainingLevels = 12;   // index 0 unused
extern TrainingLevel gTrainingLevels[kTrainingLevels];

void releaseTrainingLevels();
