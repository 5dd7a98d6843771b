// Region-level command handlers. The region model is not built yet: these change nothing
// (the commands that call them still count).
#include "nation/region_commands.h"

#include "world/region.h"

void moveCapitalCommand(World&, Region&, int, uint32_t) {}

void Region::takeLoan(int, uint32_t, uint32_t) {}
void Region::repayLoan(int, uint32_t) {}
void Region::setGovType(int, uint32_t) {}
void Region::setWorldMarketMembership(int, uint32_t) {}
void Region::adjustBlockByte(int, uint32_t, int32_t) {}
void Region::keyHex(uint32_t& result, int) { result = 0; }
