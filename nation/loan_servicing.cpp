// Daily loan servicing (filled in with loans).
#include "nation/loan_servicing.h"

void serviceLoansDaily() {}
