// Relations between regions and the ratings diplomatic events move: the initial relations a
// scenario gives, the ratings adjustment and the people's support for a form of government.
#pragma once

class World;
struct Region;
struct CvpRelRecord;

// Applies one initial-relation row of the scenario to the region that owns it.
void applyInitialRelation(World& world, Region& region, const CvpRelRecord& row);

// How much the region's people support the given government type (0..1).
float governmentSupport(const Region& region, int govType);
