// The daily capital check, elimination and hand-over of a region.
#pragma once

struct Region;

// force non-zero skips the check and eliminates the region; the two outcomes are the
// game's end codes when the game ends and when only the local player is out.
void regionCapitalPass(Region& region, int force, int outcomeGameEnd, int outcomeLocalOut);
