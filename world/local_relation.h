// How a region stands to the local player: the relation codes the screens, the unit names
// and the news share.
#pragma once

class World;

// The relation of a region to the local player: own, allied, other, at war (tested in the
// order own, at war, allied, other, by the local region's immediate sets). Every region
// counts as own with no local player.
constexpr int kRelOwn = 1, kRelAllied = 2, kRelOther = 4, kRelWar = 8;
int relationOf(const World& world, int region);
// The local player's region index, -1 for none.
int localRegionIndex(const World& world);
