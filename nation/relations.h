// Relations between regions and the ratings diplomatic events move: attitudes toward other
// regions, the relation factor, the reaction to a foreign region's action, the initial
// relations a scenario gives and the people's support for a form of government. The
// ratings adjustment itself is Region::adjustRatings.
#pragma once

class World;
struct Region;
struct CvpRelRecord;

// Changes the region's attitude toward other: delta > 0 is more resentment (grievance up,
// regard and trust down); a small delta first caps an old grievance at 1.5.
void adjustOpinion(Region& region, int other, float delta);

// How much the region is set against other (0 or more), as the computer players and the
// screens read it.
float relationFactor(const World& world, const Region& region, int other);

// The region reacts to an action of other's forces: kind 2 and 3 mark other in the
// region's two noticed-region sets; an unfriendly incursion may make the region declare
// war (when it has chosen to answer incursions so and this machine decides for it).
// The neutral world entity never reacts. Returns 0.
int noticeForeignAction(World& world, Region& region, int other, int kind);

// Applies one initial-relation row of the scenario to the region that owns it.
void applyInitialRelation(World& world, Region& region, const CvpRelRecord& row);

// How much the region's people support the given government type (0..1).
float governmentSupport(const Region& region, int govType);
