// The end-of-day world pass (filled in with standings and victory).
#include "nation/end_of_day.h"

void endOfDayWorldPass(World&) {}
