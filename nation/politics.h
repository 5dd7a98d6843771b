// The daily politics pass and elections of a region: domestic warnings and land notices,
// the party evaluation, the countdown to an election, the election and its outcome.
#pragma once

class World;
struct Region;

// The last per-region pass of the day, for regions led by a person or a computer player.
void regionPoliticsPass(World& world, Region& region);
