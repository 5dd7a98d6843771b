// The unit layer: unit and facility meshes, markers and status bars.
#include "mapview/unit_layer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "display/display.h"
#include "display/interface_pictures.h"
#include "display/mesh.h"
#include "display/textures.h"
#include "world/game_options.h"
#include "world/unit_meshes.h"

namespace {

// Draws the frame's meshes and then its status bars in 3D, between end2D and begin2D, working from
// the copy held in MapFrame. The meshes come from one program-wide cache that loads a file on
// first request and is emptied when the Display's device is not the one it was filled for. The
// lookups return pointers into that cache, so a pointer must not be kept across a device change. A
// mesh that did not load is skipped, and without the status bar's mesh no bar is drawn.
constexpr uint32_t kUnitMeshSlots = 1024;
constexpr float kPi = 3.14159265f;
// The status bar's subsets: 1..8 the bars, 9 the plain backdrop, 10..49 the flag cells.
constexpr int kHudFirstBar = 1, kHudBackdrop = 9, kHudFirstFlag = 10, kFlagsPerSheet = 40;

struct MeshCache {
    const plat::GpuDevice* device = nullptr;
    std::unique_ptr<MeshRecord> units[kUnitMeshSlots];
    std::unique_ptr<MeshRecord> flat, hud;
};

// Drops a record whose device is gone: its buffer went with the device.
void forget(std::unique_ptr<MeshRecord>& m)
{
    // The device pointer is cleared before the record is destroyed, so that nothing in the record
    // still refers to the lost device.
    if (m && m->mesh)
        m->mesh->device = nullptr;
    m.reset();
}

MeshCache& cache(Display& d)
{
    // Kept to the end of the program: the device is gone by the time statics are destroyed.
    static MeshCache& c = *new MeshCache;
    // Each lookup with a device passes through here, so a change is noticed before an old record
    // can be returned. Emptying the slots also gives files that failed earlier another try on the
    // new device.
    if (c.device != d.device) {
        for (auto& m : c.units)
            forget(m);
        forget(c.flat);
        forget(c.hud);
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

// Fills the nine placement floats for drawMesh: scale in 0 to 2, yaw in 3, zeros in 4 and 5,
// position in 6 to 8.
void place(float (&p)[9], float sx, float sy, float sz, float yaw, float x, float y, float z)
{
    p[0] = sx, p[1] = sy, p[2] = sz, p[3] = yaw, p[4] = p[5] = 0.0f, p[6] = x, p[7] = y, p[8] = z;
}

// A record's texture slot as a texture of the meshes folder; none keeps the mesh's own.
Texture* slotTexture(Display& d, const MapFrame::MeshDraw& m)
{
    // These tests come first because both values index arrays; record 0 counts as having no
    // texture of its own.
    if (m.textureSlot >= 4 || m.record == 0 || m.record >= kMeshRecordCount)
        return nullptr;
    const char* name = recordText(gMeshRecords[m.record].textures[m.textureSlot]);
    return name != nullptr && *name != '\0' ? findTexture(d, name) : nullptr;
}

void drawMeshes(Display& d, const MapFrame& frame)
{
    // Map y runs down and the meshes' y runs up: with a world height of 2200, a mesh at map y 200
    // is placed at 2000.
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

void drawHuds(Display& d, const MapFrame& frame, float zoom, const GameOptions& o)
{
    MeshRecord* hud = hudMesh(d);
    if (hud == nullptr)
        return;
    // Zoom 0.7 gives 0.8, anything below 0.5 stays at 0.6, and at 0.9 the factor meets 1.0 without
    // a jump.
    const float f = (o.flags0 & optFlags0::bunitnozoom) && zoom < 0.9f ? std::max(zoom, 0.5f) + 0.1f : 1.0f;
    const bool centred = (o.flags0 & optFlags0::bunithudcenter) != 0;
    const bool flags = (o.flags0 & optFlags0::bunithudflag) != 0;
    const float H = frame.worldHeight;
    for (const MapFrame::UnitHud& h : frame.huds) {
        float x, y;
        hudPoint(frame, h, centred, x, y);
        float p[9];
        place(p, 6.0f, 6.0f * f, 6.0f, kPi / 2.0f, x, H - y, 0.0f);
        // The backdrop: the owner's flag (none counts as region 0), or the relation colour.
        Texture* sheet = nullptr;
        // Flag 45 is on sheet 45 / 40 = 1 in cell 5, drawn as subset 15.
        const int n = std::max<int>(h.flag, 0);
        if (flags && h.owner != MapFrame::kMixedOwners && n / kFlagsPerSheet < kFlagSheets) {
            sheet = gPictures.flags[n / kFlagsPerSheet];
            // A sheet without a device picture gets one restore; if that fails, the backdrop falls
            // back to the relation colour.
            if (sheet != nullptr && sheet->texture == 0)
                Texture::restore(sheet);
            if (sheet != nullptr && sheet->texture == 0)
                sheet = nullptr;
        }
        if (sheet != nullptr)
            drawMesh(d, *hud, 0.0f, 0.0f, sheet, 0xFFFFFFFFu, kHudFirstFlag + n % kFlagsPerSheet, p);
        else
            drawMesh(d, *hud, 0.0f, 0.0f, nullptr, kRelationColours[h.relation & 3], kHudBackdrop, p);
        // At most eight bars fit: a ninth would use subset 9, the backdrop.
        for (int i = 0; i < h.bars; ++i)
            drawMesh(d, *hud, 0.0f, 0.0f, nullptr, hudBarColour(std::clamp(h.value[i], 0.0f, 1.0f)),
                     kHudFirstBar + i, p);
    }
}

} // namespace

MeshRecord* unitMesh(Display& d, uint32_t number)
{
    // The number is checked before it indexes the slots. Without a device nothing is tried, so no
    // slot is marked as failed.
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

MeshRecord* hudMesh(Display& d)
{
    return d.device != nullptr ? loadOnce(d, cache(d).hud, "GRAPHICS\\MESHES\\HUD.x") : nullptr;
}

// Value 0.25 gives red 255 and green 127, 0.5 gives both at 255, and 0.75 gives red 127 and green
// 255.
uint32_t hudBarColour(float value)
{
    const int r = int(std::min(510.0f * (1.0f - value), 255.0f));
    const int g = int(std::min(510.0f * value, 255.0f));
    return 0xFF000000u | uint32_t(std::max(r, 0)) << 16 | uint32_t(std::max(g, 0)) << 8;
}

void hudPoint(const MapFrame& frame, const MapFrame::UnitHud& hud, bool centred, float& x, float& y)
{
    // A column that wraps to before the first one in view is moved a world width on. Column 3, row
    // 2 gives y 66, while even column 2 gives 55; four centred bars shift x left by 4.5.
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

void drawUnitLayer(Display& d, const MapFrame& frame, float zoom, const GameOptions& o)
{
    const bool huds = (o.flags1 & optFlags1::ovshowunits) && (o.flags0 & optFlags0::bunithudon) && !frame.huds.empty();
    if (frame.meshes.empty() && !huds)
        return;
    // The 2D batch is closed only when there is something to draw, and must be reopened for the
    // caller. The bars follow the meshes they belong to.
    end2D(d);
    drawMeshes(d, frame);
    if (huds)
        drawHuds(d, frame, zoom, o);
    begin2D(d);
}
