// Interface words a test sets for its rows, put back as they were when the set goes.
#pragma once

#include <vector>

#include "core/record_text.h"
#include "world/localized_texts.h"

class TestWords {
public:
    TestWords() = default;
    TestWords(const TestWords&) = delete;
    TestWords& operator=(const TestWords&) = delete;
    ~TestWords()
    {
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
            freeRecordText(*it->slot);
            *it->slot = it->kept;
        }
    }
    void set(TextHandle& slot, const char* text)
    {
        kept_.push_back({&slot, slot});
        slot = newRecordText(text);
    }
    // The words an agreement's row is written with: product 0, "Grain" in "t", and the
    // periods of payment.
    void setAgreementWords()
    {
        set(gLocalizedTexts.products[0], "Grain");
        set(gLocalizedTexts.produnits[0], "t");
        const char* const periods[] = {"once", "daily", "weekly", "monthly", "yearly"};
        for (int i = 0; i < 5; ++i)
            set(gLocalizedTexts.payfrequency[i], periods[i]);
    }

private:
    struct Kept {
        TextHandle* slot;
        TextHandle kept;
    };
    std::vector<Kept> kept_;
};
