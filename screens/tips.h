// The tips of the day (section TIPOFDAY).
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/record_text.h"

#pragma pack(push, 1)
struct TipRecord {
    TextHandle text;
    TextHandle title;
    int32_t values[4];
    int32_t department;          // the department the tip opens
    int32_t subTab;              // and its sub-tab
};
#pragma pack(pop)
static_assert(sizeof(TipRecord) == 32);

constexpr int kTipCount = 256;
extern TipRecord gTips[kTipCount];

void releaseTips();
