// The unit mesh records once read: their scale and texture files.
#pragma once
#include "world/unit_meshes.h"

// Completes a record just read: an unset scale becomes 1.0, and each texture name becomes
// the texture file it stands for, "GRAPHICS\\MESHES\\<name>.DDS" (a name that is not a plain
// file name is dropped with a log line). The display loads the files when it draws the mesh.
void loadMeshRecordTextures(UnitMeshRecord& record);
