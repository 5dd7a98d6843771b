// The treaty and vote kinds.
#include "nation/treaty_kinds.h"

#include <cstring>

// Holds the three tables of treaty and vote kinds, zeroed until rows are filled in, and empties
// them together with their texts.
RegionalTreatyKind gRegionalTreatyKinds[kTreatyKinds]{};
WorldTreatyKind gWorldTreatyKinds[kTreatyKinds]{};
WorldVoteKind gWorldVoteKinds[kTreatyKinds]{};

void releaseTreatyKinds()
{
    for (int k = 0; k < kTreatyKinds; ++k) {
        freeRecordText(gRegionalTreatyKinds[k].name);
        freeRecordText(gWorldTreatyKinds[k].name);
        freeRecordText(gWorldTreatyKinds[k].description);
        freeRecordText(gWorldVoteKinds[k].name);
        freeRecordText(gWorldVoteKinds[k].description);
    }
    // The texts must be freed before this, since zeroing wipes their handles. It also clears
    // present, so changeTreaty follows no link from an emptied row.
    std::memset(gRegionalTreatyKinds, 0, sizeof gRegionalTreatyKinds);
    std::memset(gWorldTreatyKinds, 0, sizeof gWorldTreatyKinds);
    std::memset(gWorldVoteKinds, 0, sizeof gWorldVoteKinds);
}
