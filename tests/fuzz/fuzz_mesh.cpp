// The model-file reader: any bytes as the text form of a model file. A mesh that is read
// has every face index inside its vertices and every face on one of its materials.
#include <cstddef>
#include <cstdint>
#include <string>

#include "display/mesh.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MeshData mesh;
    std::string error;
    if (!parseXMesh(fuzz::text(data, size), mesh, error)) return 0;
    for (const MeshData::Triangle& t : mesh.triangles) {
        if (t.material >= mesh.materials.size()) __builtin_trap();
        for (const uint32_t v : t.v)
            if (v >= mesh.vertexCount()) __builtin_trap();
    }
    if (!mesh.uvs.empty() && mesh.uvs.size() != mesh.vertexCount() * 2) __builtin_trap();
    return 0;
}
