// The unit layer: unit and facility meshes, markers and status bars.
#include "mapview/unit_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/drawing.h"
#include "display/interface_pictures.h"
#include "display/mesh.h"
#include "display/textures.h"
#include "mapview/map_view.h"
#include "platform/files.h"
#include "world/game_options.h"
#include "world/unit_meshes.h"

namespace {

constexpr uint32_t kUnitMeshSlots = 1024;
// The status bar's subsets: 1..8 the bars, 9 the plain backdrop, 10..49 the flag cells.
constexpr int kHudFirstBar = 1, kHudBackdrop = 9, kHudFirstFlag = 10, kFlagsPerSheet = 40;
constexpr const char* kHudFile = "GRAPHICS\\MESHES\\HUD.x";

// The status bar's subsets as flat quads, read from the bar mesh's file: each subset's
// rectangle on the model's ground plane (x south, z east once turned), its texture
// coordinates and its texture. The bars of every hex go through the sprite batch with these.
struct HudQuad {
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;   // model units
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    std::string texture;                     // the material's texture file; empty for none
    bool present = false;
};

struct MeshCache {
    const plat::GpuDevice* device = nullptr;
    std::unique_ptr<MeshRecord> units[kUnitMeshSlots];
    std::unique_ptr<MeshRecord> flat;
    bool hudQuadsRead = false;
    std::vector<HudQuad> hudQuads;
};

// Drops a record whose device is gone: its buffer went with the device.
void forget(std::unique_ptr<MeshRecord>& m)
{
    if (m && m->mesh)
        m->mesh->device = nullptr;
    m.reset();
}

MeshCache& cache(Display& d)
{
    // Kept to the end of the program: the device is gone by the time statics are destroyed.
    static MeshCache& c = *new MeshCache;
    if (c.device != d.device) {
        for (auto& m : c.units)
            forget(m);
        forget(c.flat);
        c.hudQuadsRead = false;
        c.hudQuads.clear();
        c.device = d.device;
    }
    return c;
}

MeshRecord* loadOnce(Display& d, std::unique_ptr<MeshRecord>& slot, const char* file)
{
    if (!slot) {
        slot = std::make_unique<MeshRecord>();
        loadMesh(d, *slot, file);   // a failure leaves the record without a mesh, never tried again
    }
    return slot->mesh ? slot.get() : nullptr;
}

// Reads the bar mesh's subsets once: the rectangle each spans and its texture.
const std::vector<HudQuad>& hudQuads(Display& d)
{
    MeshCache& c = cache(d);
    if (c.hudQuadsRead)
        return c.hudQuads;
    c.hudQuadsRead = true;
    const auto bytes = plat::readFile(kHudFile, kMeshMaxFileBytes);
    MeshData mesh;
    std::string error;
    if (!bytes || !parseXMesh(std::string(bytes->begin(), bytes->end()), mesh, error))
        return c.hudQuads;
    c.hudQuads.resize(mesh.materials.size());
    for (const MeshData::Triangle& t : mesh.triangles) {
        HudQuad& q = c.hudQuads[t.material];
        for (uint32_t v : t.v) {
            const float x = mesh.positions[size_t(v) * 3], z = mesh.positions[size_t(v) * 3 + 2];
            const float u = mesh.uvs.empty() ? 0.0f : mesh.uvs[size_t(v) * 2];
            const float w = mesh.uvs.empty() ? 0.0f : mesh.uvs[size_t(v) * 2 + 1];
            if (!q.present) {
                q = HudQuad{x, z, x, z, u, w, u, w, {}, true};
                continue;
            }
            q.x0 = std::min(q.x0, x), q.x1 = std::max(q.x1, x), q.z0 = std::min(q.z0, z), q.z1 = std::max(q.z1, z);
            q.u0 = std::min(q.u0, u), q.u1 = std::max(q.u1, u), q.v0 = std::min(q.v0, w), q.v1 = std::max(q.v1, w);
        }
    }
    for (size_t m = 0; m < c.hudQuads.size(); ++m) {
        const std::string& file = mesh.textureFiles[m];
        if (!file.empty() && plat::isPlainFileName(file))
            c.hudQuads[m].texture = "GRAPHICS\\MESHES\\" + file.substr(0, file.size() >= 4 ? file.size() - 4 : 0) + ".DDS";
    }
    return c.hudQuads;
}

void place(float (&p)[9], float sx, float sy, float sz, float yaw, float x, float y, float z)
{
    p[0] = sx, p[1] = sy, p[2] = sz, p[3] = yaw, p[4] = p[5] = 0.0f, p[6] = x, p[7] = y, p[8] = z;
}

// A record's texture slot as a texture of the meshes folder; none keeps the mesh's own.
Texture* slotTexture(Display& d, const MapFrame::MeshDraw& m)
{
    if (m.textureSlot >= 4 || m.record == 0 || m.record >= kMeshRecordCount)
        return nullptr;
    const char* name = recordText(gMeshRecords[m.record].textures[m.textureSlot]);
    return name != nullptr && *name != '\0' ? findTexture(d, name) : nullptr;
}

void drawMeshes(Display& d, const MapFrame& frame)
{
    const float H = frame.worldHeight;
    for (const MapFrame::MeshDraw& m : frame.meshes) {
        MeshRecord* mesh = m.mesh == MapFrame::kFlatMesh ? flatMesh(d) : unitMesh(d, m.mesh);
        if (mesh == nullptr)
            continue;
        float p[9];
        place(p, m.scale, m.scale, m.scale, m.yaw, m.x, H - m.y, m.dz);
        drawMesh(d, *mesh, 0.0f, 0.0f, slotTexture(d, m), m.colour, m.subset, p);
    }
}

// One subset of the bar mesh at a bar's point: turned a quarter round (model z east, x
// south) and scaled by 48 (6 x the mesh's 8), through the sprite batch with its texture (or
// the one given) tinted by the colour, as the mesh would be drawn.
void hudQuad(Display& d, const MapFrame& frame, const HudQuad& q, Texture* texture, float x, float y, uint32_t colour)
{
    if (!q.present || texture == nullptr)
        return;
    if (texture->texture == 0)
        Texture::restore(texture);
    const float s = 6.0f * 8.0f, H = frame.worldHeight;
    const float left = x + q.z0 * s, right = x + q.z1 * s, top = y + q.x0 * s, bottom = y + q.x1 * s;
    const float w = float(texture->levelDesc.width) * texture->scale, h = float(texture->levelDesc.height) * texture->scale;
    const SourceRect source{int32_t(std::lround(q.u0 * w)), int32_t(std::lround(q.v0 * h)),
                            int32_t(std::lround(q.u1 * w)), int32_t(std::lround(q.v1 * h))};
    addSpriteQuad(d, texture, left, H - bottom, right, H - top, left, H - top, right, H - bottom, false, true, colour,
                  &source);
}

void drawHuds(Display& d, const MapFrame& frame, const GameOptions& o)
{
    const std::vector<HudQuad>& quads = hudQuads(d);
    if (quads.size() < size_t(kHudFirstFlag + kFlagsPerSheet))
        return;
    const bool centred = (o.flags0 & optFlags0::bunithudcenter) != 0;
    const bool flags = (o.flags0 & optFlags0::bunithudflag) != 0;
    Texture* backdrop = quads[kHudBackdrop].texture.empty() ? nullptr : findTexture(d, quads[kHudBackdrop].texture.c_str());
    Texture* bar = quads[kHudFirstBar].texture.empty() ? nullptr : findTexture(d, quads[kHudFirstBar].texture.c_str());
    // The backdrops first, then every bar, so that the batch keeps one texture for long runs.
    for (const MapFrame::UnitHud& h : frame.huds) {
        float x, y;
        hudPoint(frame, h, centred, x, y);
        // The owner's flag (none counts as region 0), or the relation colour.
        Texture* sheet = nullptr;
        const int n = std::max<int>(h.flag, 0);
        if (flags && h.owner != MapFrame::kMixedOwners && n / kFlagsPerSheet < kFlagSheets) {
            sheet = gPictures.flags[n / kFlagsPerSheet];
            if (sheet != nullptr && sheet->texture == 0)
                Texture::restore(sheet);
            if (sheet != nullptr && sheet->texture == 0)
                sheet = nullptr;
        }
        if (sheet != nullptr)
            hudQuad(d, frame, quads[size_t(kHudFirstFlag + n % kFlagsPerSheet)], sheet, x, y, 0xFFFFFFFFu);
        else
            hudQuad(d, frame, quads[kHudBackdrop], backdrop, x, y, kRelationColours[h.relation & 3]);
    }
    for (const MapFrame::UnitHud& h : frame.huds) {
        float x, y;
        hudPoint(frame, h, centred, x, y);
        for (int i = 0; i < h.bars; ++i)
            hudQuad(d, frame, quads[size_t(kHudFirstBar + i)], bar, x, y,
                    hudBarColour(std::clamp(h.value[i], 0.0f, 1.0f)));
    }
}

} // namespace

MeshRecord* unitMesh(Display& d, uint32_t number)
{
    if (number >= kUnitMeshSlots || d.device == nullptr)
        return nullptr;
    char file[48];
    std::snprintf(file, sizeof file, "GRAPHICS\\MESHES\\UNIT%03u.x", number);
    return loadOnce(d, cache(d).units[number], file);
}

MeshRecord* flatMesh(Display& d)
{
    return d.device != nullptr ? loadOnce(d, cache(d).flat, "GRAPHICS\\MESHES\\FlatMesh.x") : nullptr;
}

uint32_t hudBarColour(float value)
{
    const int r = int(std::min(510.0f * (1.0f - value), 255.0f));
    const int g = int(std::min(510.0f * value, 255.0f));
    return 0xFF000000u | uint32_t(std::max(r, 0)) << 16 | uint32_t(std::max(g, 0)) << 8;
}

void hudPoint(const MapFrame& frame, const MapFrame::UnitHud& hud, bool centred, float& x, float& y)
{
    const int32_t c = wrappedColumn(hud.column, frame.mapColumns);
    x = 18.0f * float(c) + 24.0f;
    if (c < frame.firstColumn)
        x += frame.worldWidth;
    if (centred)
        x -= 1.5f * float(hud.bars - 1);
    y = 22.0f * float(hud.row + 1) - ((c & 1) != 0 ? 0.0f : 11.0f);
    x += hud.offsetX;
    y += hud.offsetY;
}

void drawUnitLayer(Display& d, const MapFrame& frame, const GameOptions& o)
{
    const bool huds = (o.flags1 & optFlags1::ovshowunits) && (o.flags0 & optFlags0::bunithudon) && !frame.huds.empty();
    if (frame.meshes.empty() && !huds)
        return;
    if (!frame.meshes.empty()) {
        end2D(d);
        drawMeshes(d, frame);
        begin2D(d);
    }
    if (huds)
        drawHuds(d, frame, o);
}
