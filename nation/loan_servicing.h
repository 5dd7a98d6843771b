// The daily servicing of the loans list.
#pragma once

class World;

// One walk of the world's loans list: totals, interest, the instalments due today,
// arrears, and the end of each loan whose term is over.
void serviceLoansDaily(World& world);
