// Diplomacy commands run for a region on one block copy.
#pragma once
#include <cstdint>

struct Region;

void declareWarCommand(Region& region, bool simulatedCopy, int other);
void diplomaticActionCommand(Region& region, bool simulatedCopy, int32_t a0, int32_t a1, int32_t a2);
void cancelLoansFromCommand(Region& region, bool simulatedCopy, int other);
