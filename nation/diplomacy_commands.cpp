// Diplomacy commands. The diplomacy model is not built yet: these change nothing (the
// commands that call them still count).
#include "nation/diplomacy_commands.h"

void declareWarCommand(World&, Region&, int, uint32_t) {}
void diplomaticActionCommand(World&, Region&, int, uint32_t) {}
void regionEventCommandB9(World&, Region&, int, uint32_t, uint32_t) {}
void cancelLoansFromCommand(World&, Region&, int, uint32_t) {}
void executeDipOfferCommand(World&, Region&, uint32_t, uint32_t, CommandData&) {}
