// The shared hex work queue. The unit code's map passes arrive with the military
// simulation; until then the queue holds nothing.
#include "military/hex_work_queue.h"

void initHexWorkQueue(uint32_t) {}
