// make_meshes: writes the bundled low-poly model files (text form) and their textures into
// GRAPHICS\MESHES of the game folder: the unit base UNIT000.x, the unit and facility models
// UNIT001.x onward (coloured from one palette texture), the status bar HUD.x (subset 0 a
// shadow, 1..8 the bars, 9 the plain backdrop, 10..49 the forty flag cells of a flag sheet)
// and the marker quad FlatMesh.x. Models stand on the XZ plane with y up and face -z.
//   make_meshes [--data DIR]
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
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

// The palette of the unit models: colour i in three shades (lit top, side, front), each a
// 16 x 4 swatch of UNITPAL; a face takes the colour at its swatch's centre.
constexpr uint32_t kPalette[] = {
    0xFF6B7A3A, // 0 olive
    0xFF4A5530, // 1 dark olive
    0xFFB5A36A, // 2 khaki
    0xFF8A929A, // 3 steel
    0xFF4E555C, // 4 gunmetal
    0xFF6C7A88, // 5 naval grey
    0xFF24262A, // 6 black
    0xFFC8A07A, // 7 face
    0xFFE8E8E8, // 8 white
    0xFFA8402E, // 9 roof red
    0xFFB0AFA8, // 10 concrete
    0xFF3A3A3C, // 11 asphalt
    0xFF9A5A3A, // 12 brick
    0xFF7A5A34, // 13 wood
    0xFFD8B838, // 14 yellow
    0xFF8E9A6A, // 15 canvas
};
constexpr float kShade[3] = {1.0f, 0.72f, 0.55f};

uint32_t paletteTexel(int x, int y)
{
    const int colour = std::min(y / 4, 15), shade = std::min(x / 16, 2);
    const uint32_t c = kPalette[colour];
    auto channel = [&](int shift) { return uint32_t(float((c >> shift) & 0xFF) * kShade[shade]) << shift; };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// Builds a model from boxes, prisms and flat shapes, every face with vertices of its own so
// that each takes its shade of the palette.
class Builder {
public:
    Builder() { m_.materials = {{1, 1, 1, 1, "UNITPAL.png"}}; }

    // A face through the given corners (counted clockwise seen from outside) in a shade.
    void face(std::initializer_list<std::array<float, 3>> corners, int colour, int shade)
    {
        std::vector<int> f;
        const std::array<float, 2> uv = {(float(shade) * 16.0f + 8.0f) / 64.0f, (float(colour) * 4.0f + 2.0f) / 64.0f};
        for (const auto& c : corners) {
            f.push_back(int(m_.vertices.size()));
            m_.vertices.push_back(c);
            m_.uvs.push_back(uv);
        }
        m_.faces.push_back(f);
        m_.faceMaterial.push_back(0);
    }
    // A box from its centre and half sizes: top, four sides (no bottom).
    void box(float x, float y, float z, float hx, float hy, float hz, int colour)
    {
        const float x0 = x - hx, x1 = x + hx, y0 = y - hy, y1 = y + hy, z0 = z - hz, z1 = z + hz;
        face({{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}, colour, 0);
        face({{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}, colour, 2);
        face({{x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}}, colour, 1);
        face({{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}}, colour, 1);
        face({{x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}}, colour, 1);
    }
    // An upright prism of n sides round (x, z), from y0 to y1, with its top.
    void prism(float x, float z, float radius, float y0, float y1, int n, int colour)
    {
        std::vector<std::array<float, 3>> top;
        for (int i = 0; i < n; ++i) {
            const float a0 = 2.0f * float(M_PI) * float(i) / float(n), a1 = 2.0f * float(M_PI) * float(i + 1) / float(n);
            const float xa = x + radius * std::cos(a0), za = z + radius * std::sin(a0);
            const float xb = x + radius * std::cos(a1), zb = z + radius * std::sin(a1);
            face({{xa, y0, za}, {xa, y1, za}, {xb, y1, zb}, {xb, y0, zb}}, colour, 1);
        }
        const int first = int(m_.vertices.size());
        const std::array<float, 2> uv = {8.0f / 64.0f, (float(colour) * 4.0f + 2.0f) / 64.0f};
        std::vector<int> f;
        for (int i = 0; i < n; ++i) {
            const float a = 2.0f * float(M_PI) * float(i) / float(n);
            m_.vertices.push_back({x + radius * std::cos(a), y1, z + radius * std::sin(a)});
            m_.uvs.push_back(uv);
            f.push_back(first + i);
        }
        m_.faces.push_back(f);
        m_.faceMaterial.push_back(0);
    }
    // A flat polygon lying at height y (x, z corners), lit.
    void flat(float y, std::initializer_list<std::array<float, 2>> corners, int colour)
    {
        const int first = int(m_.vertices.size());
        const std::array<float, 2> uv = {8.0f / 64.0f, (float(colour) * 4.0f + 2.0f) / 64.0f};
        std::vector<int> f;
        for (const auto& c : corners) {
            f.push_back(int(m_.vertices.size()));
            m_.vertices.push_back({c[0], y, c[1]});
            m_.uvs.push_back(uv);
        }
        (void)first;
        m_.faces.push_back(f);
        m_.faceMaterial.push_back(0);
    }
    Model take() { return std::move(m_); }

private:
    Model m_;
};

// Infantry: three soldiers in a wedge, each a body, a helmet and a rifle.
Model infantry()
{
    Builder b;
    const float at[3][2] = {{0.0f, -0.25f}, {-0.28f, 0.2f}, {0.28f, 0.2f}};
    for (const auto& p : at) {
        b.box(p[0], 0.18f, p[1], 0.1f, 0.18f, 0.07f, 0);
        b.prism(p[0], p[1], 0.08f, 0.36f, 0.46f, 6, 1);
        b.box(p[0] + 0.1f, 0.3f, p[1] - 0.12f, 0.015f, 0.015f, 0.14f, 6);
    }
    return b.take();
}

// Armour: hull with tracks, turret and a gun forward.
Model armour()
{
    Builder b;
    b.box(-0.27f, 0.08f, 0.0f, 0.07f, 0.08f, 0.42f, 6);
    b.box(0.27f, 0.08f, 0.0f, 0.07f, 0.08f, 0.42f, 6);
    b.box(0.0f, 0.14f, 0.02f, 0.22f, 0.1f, 0.4f, 0);
    b.box(0.0f, 0.3f, 0.06f, 0.15f, 0.07f, 0.17f, 1);
    b.box(0.0f, 0.3f, -0.28f, 0.025f, 0.025f, 0.24f, 6);
    return b.take();
}

// Artillery: a split trail, two wheels and a long raised barrel.
Model artillery()
{
    Builder b;
    b.box(-0.22f, 0.12f, 0.0f, 0.04f, 0.12f, 0.12f, 6);
    b.box(0.22f, 0.12f, 0.0f, 0.04f, 0.12f, 0.12f, 6);
    b.box(0.0f, 0.12f, -0.02f, 0.18f, 0.06f, 0.12f, 0);
    b.box(-0.1f, 0.05f, 0.28f, 0.03f, 0.03f, 0.2f, 1);
    b.box(0.1f, 0.05f, 0.28f, 0.03f, 0.03f, 0.2f, 1);
    b.box(0.0f, 0.24f, -0.3f, 0.03f, 0.03f, 0.32f, 4);
    return b.take();
}

// Aircraft: fuselage, swept wings, tailplane and fin.
Model aircraft()
{
    Builder b;
    b.box(0.0f, 0.3f, 0.0f, 0.06f, 0.05f, 0.46f, 3);
    b.flat(0.31f, {{0.0f, -0.18f}, {0.46f, 0.12f}, {0.46f, 0.2f}, {0.0f, 0.08f}, {-0.46f, 0.2f}, {-0.46f, 0.12f}}, 3);
    b.flat(0.31f, {{0.0f, 0.3f}, {0.18f, 0.44f}, {0.18f, 0.48f}, {-0.18f, 0.48f}, {-0.18f, 0.44f}}, 4);
    b.box(0.0f, 0.42f, 0.4f, 0.01f, 0.08f, 0.06f, 4);
    b.box(0.0f, 0.34f, -0.32f, 0.04f, 0.02f, 0.06f, 6);   // canopy
    return b.take();
}

// Surface ship: hull with a pointed bow, superstructure, funnel and a forward gun.
Model ship()
{
    Builder b;
    b.flat(0.12f, {{0.0f, -0.5f}, {0.14f, -0.26f}, {0.14f, 0.42f}, {-0.14f, 0.42f}, {-0.14f, -0.26f}}, 5);
    b.box(0.0f, 0.06f, 0.08f, 0.14f, 0.06f, 0.34f, 4);
    b.box(0.0f, 0.2f, 0.06f, 0.08f, 0.08f, 0.14f, 8);
    b.prism(0.0f, 0.24f, 0.045f, 0.12f, 0.32f, 6, 6);
    b.box(0.0f, 0.16f, -0.26f, 0.04f, 0.03f, 0.04f, 4);
    return b.take();
}

// Submarine: a long rounded hull and the tower.
Model submarine()
{
    Builder b;
    b.flat(0.08f, {{0.0f, -0.48f}, {0.08f, -0.4f}, {0.09f, 0.36f}, {0.0f, 0.48f}, {-0.09f, 0.36f}, {-0.08f, -0.4f}}, 6);
    b.box(0.0f, 0.04f, 0.0f, 0.08f, 0.04f, 0.36f, 4);
    b.box(0.0f, 0.14f, -0.08f, 0.035f, 0.07f, 0.08f, 6);
    return b.take();
}

// Headquarters: a tent and a flag pole.
Model headquarters()
{
    Builder b;
    b.box(0.0f, 0.1f, 0.05f, 0.26f, 0.1f, 0.2f, 15);
    b.face({{-0.26f, 0.2f, -0.15f}, {0.0f, 0.34f, -0.15f}, {0.0f, 0.34f, 0.25f}, {-0.26f, 0.2f, 0.25f}}, 15, 0);
    b.face({{0.0f, 0.34f, -0.15f}, {0.26f, 0.2f, -0.15f}, {0.26f, 0.2f, 0.25f}, {0.0f, 0.34f, 0.25f}}, 15, 1);
    b.box(0.34f, 0.3f, -0.2f, 0.015f, 0.3f, 0.015f, 6);
    b.box(0.42f, 0.54f, -0.2f, 0.08f, 0.05f, 0.01f, 9);
    return b.take();
}

// Settlement: houses with red roofs round a square.
Model settlement()
{
    Builder b;
    const float at[5][3] = {{-0.25f, -0.2f, 0.12f}, {0.22f, -0.24f, 0.1f}, {-0.2f, 0.24f, 0.1f},
                            {0.26f, 0.2f, 0.14f}, {0.0f, 0.0f, 0.2f}};
    for (int i = 0; i < 5; ++i) {
        const float* h = at[i];
        b.box(h[0], h[2] * 0.5f, h[1], 0.12f, h[2] * 0.5f, 0.12f, i == 4 ? 10 : 12);
        b.box(h[0], h[2] + 0.02f, h[1], 0.13f, 0.02f, 0.13f, 9);
    }
    return b.take();
}

// Seat of government: a columned hall under a dome.
Model government()
{
    Builder b;
    b.box(0.0f, 0.05f, 0.0f, 0.42f, 0.05f, 0.3f, 10);
    b.box(0.0f, 0.2f, 0.02f, 0.34f, 0.1f, 0.22f, 8);
    for (int i = -3; i <= 3; ++i)
        b.box(float(i) * 0.1f, 0.2f, -0.24f, 0.02f, 0.1f, 0.02f, 8);
    b.prism(0.0f, 0.02f, 0.16f, 0.3f, 0.4f, 10, 3);
    b.prism(0.0f, 0.02f, 0.08f, 0.4f, 0.48f, 8, 14);
    return b.take();
}

// Airfield: a runway with its centre line, a hangar and a tower.
Model airfield()
{
    Builder b;
    b.flat(0.01f, {{-0.1f, -0.5f}, {0.1f, -0.5f}, {0.1f, 0.5f}, {-0.1f, 0.5f}}, 11);
    for (int i = -4; i <= 4; ++i)
        b.flat(0.015f, {{-0.01f, float(i) * 0.1f - 0.03f}, {0.01f, float(i) * 0.1f - 0.03f},
                        {0.01f, float(i) * 0.1f + 0.03f}, {-0.01f, float(i) * 0.1f + 0.03f}}, 8);
    b.box(0.3f, 0.08f, 0.1f, 0.12f, 0.08f, 0.16f, 3);
    b.box(0.28f, 0.18f, -0.25f, 0.04f, 0.18f, 0.04f, 10);
    b.box(0.28f, 0.38f, -0.25f, 0.07f, 0.03f, 0.07f, 6);
    return b.take();
}

// Port: a quay with two piers and a crane.
Model port()
{
    Builder b;
    b.box(0.0f, 0.04f, 0.3f, 0.45f, 0.04f, 0.15f, 10);
    b.box(-0.25f, 0.03f, -0.1f, 0.06f, 0.03f, 0.3f, 13);
    b.box(0.2f, 0.03f, -0.1f, 0.06f, 0.03f, 0.3f, 13);
    b.box(0.0f, 0.12f, 0.3f, 0.14f, 0.06f, 0.08f, 12);
    b.box(0.36f, 0.25f, 0.25f, 0.025f, 0.25f, 0.025f, 14);
    b.box(0.26f, 0.5f, 0.18f, 0.12f, 0.02f, 0.02f, 14);
    return b.take();
}

// The status bar of a hex. Drawn turned a quarter round, so a model z runs east on the map
// and a model x south; sizes are in map units over the 48 the bar is drawn at.
constexpr float kHudScale = 48.0f;
constexpr int kHudFlagCells = 40;

Model hud()
{
    Model m;
    auto quad = [&m](float left, float top, float right, float bottom, float y, int material, float u0, float v0,
                     float u1, float v1) {
        const int v = int(m.vertices.size());
        const float s = 1.0f / kHudScale;
        // model (x, z) = (south, east)
        m.vertices.push_back({top * s, y, left * s});
        m.vertices.push_back({top * s, y, right * s});
        m.vertices.push_back({bottom * s, y, right * s});
        m.vertices.push_back({bottom * s, y, left * s});
        m.uvs.push_back({u0, v0});
        m.uvs.push_back({u1, v0});
        m.uvs.push_back({u1, v1});
        m.uvs.push_back({u0, v1});
        m.faces.push_back({v, v + 1, v + 2, v + 3});
        m.faceMaterial.push_back(material);
    };
    // Bars stand 3 apart from the anchor eastward, 9 high, above the anchor; the backdrop
    // (a flag of 4:3) stands over them.
    const float flagLeft = -2.4f, flagRight = 11.6f, flagTop = -20.5f, flagBottom = -10.0f;
    m.materials.push_back({0, 0, 0, 0.6f, "HUDBACK.png"});
    quad(-1.7f, -9.6f, 22.7f, 0.6f, 0.0f, 0, 0, 0, 1, 1);
    for (int i = 0; i < 8; ++i) {
        m.materials.push_back({1, 1, 1, 1, "HUDBAR.png"});
        const float x = 3.0f * float(i);
        quad(x - 1.3f, -9.0f, x + 1.3f, 0.0f, 0.002f, i + 1, 0, 0, 1, 1);
    }
    m.materials.push_back({1, 1, 1, 1, "HUDBACK.png"});
    quad(flagLeft, flagTop, flagRight, flagBottom, 0.001f, 9, 0, 0, 1, 1);
    // The flag cells: 64 x 48 pixels, eight to a row of a 512 x 256 sheet.
    for (int k = 0; k < kHudFlagCells; ++k) {
        m.materials.push_back({1, 1, 1, 1, nullptr});
        const float u0 = float(64 * (k % 8)) / 512.0f, v0 = float(48 * (k / 8)) / 256.0f;
        quad(flagLeft, flagTop, flagRight, flagBottom, 0.001f, 10 + k, u0, v0, u0 + 64.0f / 512.0f,
             v0 + 48.0f / 256.0f);
    }
    return m;
}

// The marker quad on the XZ plane, textured whole (a star on a clear ground).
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
    if (const int status = readDataFolderArgument(argc, argv, "make_meshes", data); status >= 0)
        return status;
    const std::string dir = data + "/GRAPHICS/MESHES/";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = write(dir + "UNIT000.x", text(unitBase(), "UnitBase")) && write(dir + "HUD.x", text(hud(), "Hud")) &&
              write(dir + "FlatMesh.x", text(flat(), "Flat"));
    // The unit and facility models by mesh number (the PICNUMS rows name them).
    const struct {
        Model (*make)();
        const char* name;
    } kUnits[] = {{infantry, "Infantry"},         {armour, "Armour"},         {artillery, "Artillery"},
                  {aircraft, "Aircraft"},         {ship, "Ship"},             {submarine, "Submarine"},
                  {headquarters, "Headquarters"}, {settlement, "Settlement"}, {government, "Government"},
                  {airfield, "Airfield"},         {port, "Port"}};
    for (size_t i = 0; i < std::size(kUnits) && ok; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "UNIT%03zu.x", i + 1);
        ok = write(dir + file, text(kUnits[i].make(), kUnits[i].name));
    }
    // A brass plate with a dark cross for the base.
    ok = ok && write(dir + "UNITBASE.DDS", dds(64, 64, [](int x, int y) -> uint32_t {
             const bool cross = std::abs(x - 32) < 4 || std::abs(y - 32) < 4;
             return cross ? 0xFF3A2E1Cu : 0xFFB89A4Eu;
         }));
    ok = ok && write(dir + "UNITPAL.DDS", dds(64, 64, paletteTexel));
    // The marker: a white five-pointed star with a dark rim on a clear ground.
    ok = ok && write(dir + "FLAT.DDS", dds(64, 64, [](int x, int y) -> uint32_t {
             const float dx = float(x) + 0.5f - 32.0f, dy = float(y) + 0.5f - 32.0f;
             const float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx) + float(M_PI) / 2.0f;
             // The star's radius at this angle: between 12 and 30 pixels, five points.
             const float t = std::fabs(std::fmod(a * 5.0f / (2.0f * float(M_PI)) + 10.0f, 1.0f) - 0.5f) * 2.0f;
             const float edge = 12.0f + 18.0f * t * t;
             if (r > edge)
                 return 0x00000000u;
             return r > edge - 3.0f ? 0xFF202020u : 0xFFFFFFFFu;
         }));
    // The bars and the backdrop: white with a dark rim, tinted by the colour they are drawn in.
    ok = ok && write(dir + "HUDBAR.DDS", dds(16, 16, [](int x, int y) -> uint32_t {
             return x < 3 || y < 2 || x >= 13 || y >= 14 ? 0xFF101010u : 0xFFFFFFFFu;
         }));
    ok = ok && write(dir + "HUDBACK.DDS", dds(32, 32, [](int x, int y) -> uint32_t {
             return x < 1 || y < 1 || x >= 31 || y >= 31 ? 0xFF101010u : 0xFFFFFFFFu;
         }));
    std::printf("make_meshes: %s\n", ok ? "written" : "failed");
    return ok ? 0 : 1;
}
