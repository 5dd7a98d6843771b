// The unit mesh records.
#include "military/unit_meshes.h"

#include <cstring>

MeshRecord gMeshRecords[kMeshRecordCount]{};

void loadMeshRecordTextures(MeshRecord& record)
{
    if (record.scale == 0.0f)
        record.scale = 1.0f;
}

void releaseMeshRecords()
{
    for (MeshRecord& m : gMeshRecords) {
        freeRecordText(m.mesh);
        for (TextHandle& t : m.textures)
            freeRecordText(t);
    }
    std::memset(gMeshRecords, 0, sizeof gMeshRecords);
}
