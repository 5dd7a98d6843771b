// The run's counts of play (measurements only).
#include "world/run_tally.h"

RunTally& runTally()
{
    static RunTally tally;
    return tally;
}
