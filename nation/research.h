// The daily research pass of a region.
#pragma once

struct Region;

void regionResearchPass(Region& region);
