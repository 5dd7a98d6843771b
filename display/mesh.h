// Meshes: the reader of the text form of .X model files (meshes, their material lists,
// materials with texture file names, texture coordinates; polygons cut into triangles),
// the mesh record with its textures, drawing a mesh placed on the map through the display's
// matrix stack, the map's world transform, and the switches between flat map drawing and
// mesh drawing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu.h"
#include "platform/types.h"

class Display;
class Texture;

// A material as the device knows it: diffuse, ambient, specular and emissive colours (r, g,
// b, a) and the specular power (68 bytes).
struct MeshMaterial {
    float diffuse[4] = {1, 1, 1, 1};
    float ambient[4] = {};
    float specular[4] = {};
    float emissive[4] = {};
    float power = 0.0f;
};
static_assert(sizeof(MeshMaterial) == 68);

// What a model file holds, checked: every face index names a vertex and every face a
// material.
struct MeshData {
    struct Triangle {
        uint32_t v[3];
        uint32_t material;
    };
    std::vector<float> positions;   // x, y, z per vertex
    std::vector<float> uvs;         // u, v per vertex; empty without texture coordinates
    std::vector<Triangle> triangles;
    std::vector<MeshMaterial> materials;
    std::vector<std::string> textureFiles;   // per material; empty for none
    size_t vertexCount() const { return positions.size() / 3; }
};

// Limits of what the reader accepts.
constexpr uint32_t kMeshMaxVertices = 1u << 20;
constexpr uint32_t kMeshMaxFaces = 1u << 20;
constexpr uint32_t kMeshMaxFaceCorners = 64;
constexpr uint32_t kMeshMaxMaterials = 256;
constexpr uint64_t kMeshMaxFileBytes = 16ull << 20;

// Reads the text form ("xof 0303txt 0032"). All meshes of the file are merged; polygons are
// cut into fans of triangles. False with the reason for anything out of bounds or malformed.
bool parseXMesh(const std::string& text, MeshData& mesh, std::string& error);

// The mesh on the device: one vertex buffer with the triangles grouped by material.
struct DeviceMesh {
    plat::BufferId buffer = 0;
    struct Subset {
        uint32_t firstVertex = 0;
        uint32_t triangles = 0;
    };
    std::vector<Subset> subsets;   // one per material
    plat::GpuDevice* device = nullptr;
    ~DeviceMesh();
};

// Vertex of a mesh: position, the material's diffuse colour, texture coordinates (24 bytes).
struct MeshVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(MeshVertex) == 24);
constexpr uint32_t kFvfMesh = plat::kFvfXyz | plat::kFvfDiffuse | plat::kFvfTex1;

// The mesh record the map view keeps.
struct MeshRecord {
    std::unique_ptr<DeviceMesh> mesh;
    std::vector<Texture*> meshTextures;   // per material; none without a texture
    std::vector<MeshMaterial> materials;
    uint32_t materialCount = 0;
};

// Loads a model file of the game folder into the record (its textures are "GRAPHICS\\MESHES\\"
// with the material's file name, its extension replaced by ".DDS", shared by name). E_FAIL
// with a log line when the file cannot be read or is malformed: the record stays without a
// mesh.
HRESULT loadMesh(Display& display, MeshRecord& record, const char* fileName);
// Draws one subset (-1: every subset in order) placed by scale x, y, z; yaw, pitch, roll;
// position x, y, z on the map, shifted by the offset. E_FAIL without a mesh.
HRESULT drawMesh(Display& display, MeshRecord& record, float offsetX, float offsetY, Texture* textureOverride,
                 uint32_t textureFactor, int32_t subset, const float placement[9]);
// The map's world transform: the depth buffer (and unless keepTarget the colour target) is
// cleared, and the rotation by pitch times the translation (-x, -y, z) becomes the world
// transform and the matrix stack's top.
HRESULT setMapWorldTransform(Display& display, float x, float y, float z, float pitch, bool keepTarget,
                             uint32_t clearColour);
// Leaves flat map drawing for meshes, and returns to it.
void end2D(Display& display);
void begin2D(Display& display);
