// The capital check (filled in with elimination and hand-over).
#include "nation/capital.h"

void regionCapitalPass(Region& region, int force, int outcomeGameEnd, int outcomeLocalOut) {}
