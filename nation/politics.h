// The daily politics pass and elections of a region.
#pragma once

struct Region;

void regionPoliticsPass(Region& region);
