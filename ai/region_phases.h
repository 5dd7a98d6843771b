// The periodic region phases: six times a day the cabinet of every live region reviews it,
// one post per two-hour period, and each post's two running averages move.
#pragma once

class World;
struct Region;

// Runs the phase of a two-hour period (1..11) for every 24th region from start. Periods 4
// to 9 review; every period asks the screens to refresh when it visits the local region.
// Called by the minute loop with the world lock held.
void runRegionPhase(World& world, int phase, int start);

// The running averages of a cabinet post (0..5), updated from the region's state: the
// averages of posts 0, 1, 2 and 5 by their reviews, those of posts 4 and 3 by the two
// phases below.
void updatePostAverages(World& world, Region& region, int post);
void updateRegionAverages(World& world, Region& region);      // post 4
void updateIntegrityAverages(World& world, Region& region);   // post 3

// The two running averages of each post: A (postAverageA) and B (postAverageB).
float& postAverageA(Region& region, int post);
float& postAverageB(Region& region, int post);
