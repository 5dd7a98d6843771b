// The unit mesh record table.
#include "world/unit_meshes.h"

#include <cstring>

UnitMeshRecord gMeshRecords[kMeshRecordCount]{};

void releaseMeshRecords()
{
    // The texts go first: once the table is zeroed, the handles needed to free them are gone.
    for (UnitMeshRecord& m : gMeshRecords)
        for (TextHandle& t : m.textures)
            freeRecordText(t);
    std::memset(gMeshRecords, 0, sizeof gMeshRecords);
}
