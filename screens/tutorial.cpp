// The tutorial steps and texts.
#include "screens/tutorial.h"

#include <cstring>

CLListHead gTutorialSteps;
TutorialText gTutorialTexts[kTutorialTexts]{};

void releaseTutorial()
{
    clearList(gTutorialSteps);
    for (TutorialText& t : gTutorialTexts) {
        freeRecordText(t.title);
        freeRecordText(t.body);
    }
    std::memset(gTutorialTexts, 0, sizeof gTutorialTexts);
}
