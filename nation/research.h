// The daily research pass of a region.
#pragma once

class World;
struct Region;

// Runs once a day for a live region, after the treasury pass: activates and pays for the
// research projects, raises the technology level, pays for research facilities and runs
// the three special programmes.
void regionResearchPass(World& world, Region& region);
