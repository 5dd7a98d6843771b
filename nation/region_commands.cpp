// Region commands and the key hex (filled in with the region commands).
#include "nation/region.h"

void Region::keyHex(uint32_t& result, int kind)
{
    result = 0;
}
