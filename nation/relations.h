// Relations between regions: the initial relations a scenario gives.
#pragma once

class World;
struct Region;
struct CvpRelRecord;

// Applies one initial-relation row of the scenario to the region that owns it.
void applyInitialRelation(World& world, Region& region, const CvpRelRecord& row);
