// The unit mesh records (section PICNUMS): the mesh and textures each picture number draws.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/record_text.h"

#pragma pack(push, 1)
struct MeshRecord {
    TextHandle mesh;             // mesh file name
    TextHandle textures[4];      // up to four texture file names
    float scale;                 // 0 is read as 1.0
    float offset[3];
    uint32_t flags;
};
#pragma pack(pop)
static_assert(sizeof(MeshRecord) == 40);

constexpr int kMeshRecordCount = 1024;   // picture numbers 1..1023
extern MeshRecord gMeshRecords[kMeshRecordCount];

// Completes a record just read: an unset scale becomes 1.0, and each texture name becomes
// the texture file it stands for, "GRAPHICS\\MESHES\\<name>.DDS" (a name that is not a plain
// file name is dropped with a log line). The display loads the files when it draws the mesh.
void loadMeshRecordTextures(MeshRecord& record);
// Frees the texts of every record and zeroes the table.
void releaseMeshRecords();
