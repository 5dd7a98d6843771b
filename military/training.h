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
// The values of a training row: cost per item and day, duration in days, the experience
// gain over the programme and the gains of the first three skills; `flags` is the mask of
// unit classes the programme takes.
constexpr int kTrainingCost = 0, kTrainingDuration = 1, kTrainingExperience = 2, kTrainingSkills = 3;
extern TrainingLevel gTrainingLevels[kTrainingLevels];

void releaseTrainingLevels();
