// A region's budget figures: income of a block and the social-service costs (filled in
// with the budget model).
#include "world/region.h"

void Region::computeIncome(int blockIndex) {}
void Region::computeSocialCosts() {}
