// The ordinal suffixes as the bundled texts have them, for the life of a test: entry 0 for
// the number 0, 1 to 3 "st", "nd", "rd", 4 the general suffix "th".
#pragma once
#include "core/record_text.h"
#include "world/localized_texts.h"

struct OrdinalSuffixes {
    static constexpr int kEntries = 5;
    TextHandle saved[kEntries];
    explicit OrdinalSuffixes(const char* const (&suffixes)[kEntries] = kBundled)
    {
        for (int i = 0; i < kEntries; ++i) {
            saved[i] = gLocalizedTexts.numsuffix[i];
            gLocalizedTexts.numsuffix[i] = newRecordText(suffixes[i]);
        }
    }
    ~OrdinalSuffixes()
    {
        for (int i = 0; i < kEntries; ++i) {
            freeRecordText(gLocalizedTexts.numsuffix[i]);
            gLocalizedTexts.numsuffix[i] = saved[i];
        }
    }
    OrdinalSuffixes(const OrdinalSuffixes&) = delete;
    OrdinalSuffixes& operator=(const OrdinalSuffixes&) = delete;

    static constexpr const char* kBundled[kEntries] = {"th", "st", "nd", "rd", "th"};
};
