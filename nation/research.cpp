// The daily research pass of a region (filled in with research).
#include "nation/research.h"

void regionResearchPass(Region& region) {}
