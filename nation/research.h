// The daily research pass of a region.
#pragma once

class World;
struct Region;

// Runs once a day for a live region, after the treasury pass: activates and pays for the
// research projects, raises the technology level, pays for research facilities and runs
// the three special programmes.
void regionResearchPass(World& world, Region& region);

// The state of research over the live regions, for the runner's closing lines.
struct ResearchTally {
    int regions = 0;
    int projectsDone = 0;
    int projectsLive = 0;          // queued or on hold, not cancelled
    int technologiesKnown = 0;     // region and technology pairs
    float meanTechLevel = 0.0f;
};
ResearchTally researchTally(World& world);
