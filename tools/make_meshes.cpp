// make_meshes: writes the bundled low-poly model files (text form) and their textures:
// the unit base UNIT000.x, the HUD.x marker with its three subsets and the flat quad
// FlatMesh.x, into GRAPHICS\MESHES of the game folder. Models stand on the XZ plane with y up.
//   make_meshes [--data DIR]
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/data_folder_argument.h"

namespace {

struct Material {
    float r, g, b, a;
    const char* texture;   // null: none
};

struct Model {
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<float, 2>> uvs;
    std::vector<std::vector<int>> faces;
    std::vector<int> faceMaterial;
    std::vector<Material> materials;
};

std::string number(float v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.6f", double(v));
    return b;
}

std::string text(const Model& m, const char* name)
{
    std::string s = "xof 0303txt 0032\n";
    s += "// Written by make_meshes.\n\nMesh ";
    s += name;
    s += " {\n ";
    s += std::to_string(m.vertices.size());
    s += ";\n";
    for (size_t i = 0; i < m.vertices.size(); ++i)
        s += " " + number(m.vertices[i][0]) + ";" + number(m.vertices[i][1]) + ";" + number(m.vertices[i][2]) + ";" +
             (i + 1 < m.vertices.size() ? ",\n" : ";\n");
    s += " " + std::to_string(m.faces.size()) + ";\n";
    for (size_t i = 0; i < m.faces.size(); ++i) {
        s += " " + std::to_string(m.faces[i].size()) + ";";
        for (size_t k = 0; k < m.faces[i].size(); ++k)
            s += std::to_string(m.faces[i][k]) + (k + 1 < m.faces[i].size() ? "," : "");
        s += i + 1 < m.faces.size() ? ";,\n" : ";;\n";
    }
    s += " MeshMaterialList {\n  " + std::to_string(m.materials.size()) + ";\n  " + std::to_string(m.faces.size()) +
         ";\n  ";
    for (size_t i = 0; i < m.faceMaterial.size(); ++i)
        s += std::to_string(m.faceMaterial[i]) + (i + 1 < m.faceMaterial.size() ? "," : ";;\n");
    for (const Material& mat : m.materials) {
        s += "  Material {\n   " + number(mat.r) + ";" + number(mat.g) + ";" + number(mat.b) + ";" + number(mat.a) +
             ";;\n   8.000000;\n   0.000000;0.000000;0.000000;;\n   0.000000;0.000000;0.000000;;\n";
        if (mat.texture != nullptr)
            s += "   TextureFilename { \"" + std::string(mat.texture) + "\"; }\n";
        s += "  }\n";
    }
    s += " }\n";
    if (!m.uvs.empty()) {
        s += " MeshTextureCoords {\n  " + std::to_string(m.uvs.size()) + ";\n";
        for (size_t i = 0; i < m.uvs.size(); ++i)
            s += "  " + number(m.uvs[i][0]) + ";" + number(m.uvs[i][1]) + (i + 1 < m.uvs.size() ? ";,\n" : ";;\n");
        s += " }\n";
    }
    s += "}\n";
    return s;
}

// A six-sided plate 0.15 high: a textured top, grey sides.
Model unitBase()
{
    Model m;
    m.materials = {{1, 1, 1, 1, "UNITBASE.png"}, {0.45f, 0.45f, 0.42f, 1, nullptr}};
    const float h = 0.15f;
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i < 6; ++i) {
            const float a = float(M_PI) / 3.0f * float(i);
            m.vertices.push_back({std::cos(a), ring == 0 ? h : 0.0f, std::sin(a)});
            m.uvs.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
    m.faces.push_back({0, 1, 2, 3, 4, 5});
    m.faceMaterial.push_back(0);
    for (int i = 0; i < 6; ++i) {
        const int j = (i + 1) % 6;
        m.faces.push_back({i, 6 + i, 6 + j, j});
        m.faceMaterial.push_back(1);
    }
    return m;
}

// The selection marker: a ring (subset 0), an arrow (subset 1) and a strength bar (subset 2).
Model hud()
{
    Model m;
    m.materials = {{0.95f, 0.85f, 0.30f, 1, nullptr}, {0.90f, 0.20f, 0.15f, 1, nullptr}, {0.25f, 0.80f, 0.30f, 1, nullptr}};
    const int n = 12;
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * float(M_PI) * float(i) / float(n);
        m.vertices.push_back({1.2f * std::cos(a), 0.02f, 1.2f * std::sin(a)});
        m.vertices.push_back({1.0f * std::cos(a), 0.02f, 1.0f * std::sin(a)});
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        m.faces.push_back({2 * i, 2 * j, 2 * j + 1, 2 * i + 1});
        m.faceMaterial.push_back(0);
    }
    const int arrow = int(m.vertices.size());
    m.vertices.push_back({-0.3f, 1.6f, 0.0f});
    m.vertices.push_back({0.3f, 1.6f, 0.0f});
    m.vertices.push_back({0.0f, 1.1f, 0.0f});
    m.faces.push_back({arrow, arrow + 1, arrow + 2});
    m.faceMaterial.push_back(1);
    const int bar = int(m.vertices.size());
    m.vertices.push_back({-0.8f, 1.8f, 0.0f});
    m.vertices.push_back({0.8f, 1.8f, 0.0f});
    m.vertices.push_back({0.8f, 1.95f, 0.0f});
    m.vertices.push_back({-0.8f, 1.95f, 0.0f});
    m.faces.push_back({bar, bar + 1, bar + 2, bar + 3});
    m.faceMaterial.push_back(2);
    return m;
}

// A unit quad on the XZ plane, textured whole.
Model flat()
{
    Model m;
    m.materials = {{1, 1, 1, 1, "FLAT.png"}};
    m.vertices = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
    m.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    m.faces = {{0, 1, 2, 3}};
    m.faceMaterial = {0};
    return m;
}

// An uncompressed 32-bit DDS picture.
std::string dds(int w, int h, uint32_t (*pixel)(int x, int y))
{
    std::string s(128, '\0');
    auto put = [&s](size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); };
    std::memcpy(&s[0], "DDS ", 4);
    put(4, 124), put(8, 0x100F), put(12, uint32_t(h)), put(16, uint32_t(w)), put(20, uint32_t(w) * 4);
    put(76, 32), put(80, 0x41), put(88, 32);
    put(92, 0xFF0000), put(96, 0xFF00), put(100, 0xFF), put(104, 0xFF000000u), put(108, 0x1000);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixel(x, y);
            s.append(reinterpret_cast<const char*>(&p), 4);
        }
    return s;
}

bool write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    std::string data;
    if (!readDataFolderArgument(argc, argv, "make_meshes", data))
        return 2;
    const std::string dir = data + "/GRAPHICS/MESHES/";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = write(dir + "UNIT000.x", text(unitBase(), "UnitBase")) && write(dir + "HUD.x", text(hud(), "Hud")) &&
              write(dir + "FlatMesh.x", text(flat(), "Flat"));
    // A brass plate with a dark cross for the base, a white square with a dark border for the quad.
    ok = ok && write(dir + "UNITBASE.DDS", dds(64, 64, [](int x, int y) -> uint32_t {
             const bool cross = std::abs(x - 32) < 4 || std::abs(y - 32) < 4;
             return cross ? 0xFF3A2E1Cu : 0xFFB89A4Eu;
         }));
    ok = ok && write(dir + "FLAT.DDS", dds(64, 64, [](int x, int y) -> uint32_t {
             const bool edge = x < 4 || y < 4 || x >= 60 || y >= 60;
             return edge ? 0xFF202020u : 0xFFFFFFFFu;
         }));
    std::printf("make_meshes: %s\n", ok ? "written" : "failed");
    return ok ? 0 : 1;
}
