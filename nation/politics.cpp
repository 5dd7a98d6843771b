// The daily politics pass and elections (filled in with politics).
#include "nation/politics.h"

void regionPoliticsPass(Region& region) {}
