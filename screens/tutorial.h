// The tutorial: its steps (section TUTORIAL, one list in step order) and its texts
// (section TUTORIALTEXT).
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/lists.h"
#include "core/record_text.h"

// One step of the tutorial. values[4] is the expected data code, values[10] the expected
// action code, values[11] the expected widget id.
class TutorialStep : public CLListItem {
public:
    int32_t step = 0;            // 1..29, the section's header value
    int32_t values[14] = {};
};

#pragma pack(push, 1)
struct TutorialText {
    TextHandle title;
    TextHandle body;
};
#pragma pack(pop)
static_assert(sizeof(TutorialText) == 8);

constexpr int kTutorialTexts = 512;
constexpr int kTutorialSteps = 29;
extern CLListHead gTutorialSteps;
extern TutorialText gTutorialTexts[kTutorialTexts];

// Frees the steps and the texts.
void releaseTutorial();
