// Diplomacy commands (filled in with diplomacy).
#include "nation/diplomacy_commands.h"

void declareWarCommand(Region& region, bool simulatedCopy, int other) {}
void diplomaticActionCommand(Region& region, bool simulatedCopy, int32_t a0, int32_t a1, int32_t a2) {}
void cancelLoansFromCommand(Region& region, bool simulatedCopy, int other) {}
