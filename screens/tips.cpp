// The tips of the day.
#include "screens/tips.h"

#include <cstring>

TipRecord gTips[kTipCount]{};

void releaseTips()
{
    for (TipRecord& t : gTips) {
        freeRecordText(t.text);
        freeRecordText(t.title);
    }
    std::memset(gTips, 0, sizeof gTips);
}
