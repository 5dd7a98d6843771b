// The computer player's research pass and its technology choice.
#pragma once

class World;
struct Region;
struct Technology;

// The category (1..7) a technology is picked under; 0 for an empty record.
int aiTechnologyCategory(const Technology& technology);
// The technology of a category (1..6) the region values most, or 0: not known yet, within
// its technology level, weighed by its effects, cost and the research minister's outlook.
int pickResearchTechnology(World& world, const Region& region, int category);
