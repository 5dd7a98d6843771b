// The spotting table (section SPOTTING): range and strength by sensor type.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
struct SpottingRecord {
    float spotRange;        // map range units
    int32_t spotStrength;
};
#pragma pack(pop)
static_assert(sizeof(SpottingRecord) == 8);

constexpr int kSpottingRecords = 600;
extern SpottingRecord gSpotting[kSpottingRecords];
