// The spotting table.
#include "military/spotting.h"

SpottingRecord gSpotting[kSpottingRecords]{};
