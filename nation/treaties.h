// Treaty changes between regions.
#pragma once

struct Region;

// want 1 puts the treaty kind in force toward other, 0 ends it, in the chosen block copy.
void changeTreaty(Region& region, bool simulatedCopy, int kind, int want, int other, int withLinked,
                  int withRatings, int quiet);
// Ends every treaty of the region with other (command 0xb7).
void treatyCommandB7(Region& region, bool simulatedCopy, int other, int noRatings, int newsId);
