// The unit mesh records (section PICNUMS): how the map draws a unit from up to four mesh
// parts, each with its flags, mesh subset and kind, the two mesh numbers and the textures.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/record_text.h"

#pragma pack(push, 1)
struct UnitMeshRecord {
    uint8_t partFlags[4];        // bit 7 part present, bit 6 second mesh and textures, bit 5 add the turret angle
    uint8_t partFlags2[4];       // bit 4 drawn only while the camera is tilted
    uint8_t subsets[4];          // low 4 bits the mesh subset, 15 every subset
    uint8_t kinds[4];            // part kind 0..13: which texture slot it takes
    uint16_t meshes[2];          // first and second mesh number: "GRAPHICS\\MESHES\\UNIT%03d.x"
    TextHandle textures[4];      // texture file names, "GRAPHICS\\MESHES\\<name>.DDS" once loaded
    float scale;                 // 0 is read as 1.0
};
#pragma pack(pop)
static_assert(sizeof(UnitMeshRecord) == 40);
static_assert(offsetof(UnitMeshRecord, meshes) == 16);
static_assert(offsetof(UnitMeshRecord, textures) == 20);
static_assert(offsetof(UnitMeshRecord, scale) == 36);

constexpr int kMeshRecordCount = 1024;   // picture numbers 1..1023
constexpr uint8_t kMeshPartPresent = 0x80, kMeshPartSecond = 0x40, kMeshPartTurret = 0x20;
constexpr uint8_t kMeshPartTiltedOnly = 0x10;
constexpr uint8_t kMeshAllSubsets = 15;
extern UnitMeshRecord gMeshRecords[kMeshRecordCount];

// Frees the texts of every record and zeroes the table.
void releaseMeshRecords();
