// The forces file. The unit list it walks arrives with the unit records; until then there
// is no unit to write.
#include "world/forces_file.h"

HRESULT iterateForceRecords(SectionContext&, int)
{
    return E_FAIL;
}
