// The frame's copy of the world: taken under the world lock, read by the layers after it.
#include "mapview/map_frame.h"

#include <algorithm>
#include <cmath>

#include "mapview/map_orders.h"
#include "mapview/map_view.h"
#include "mapview/symbol_layer.h"
#include "world/game_options.h"
#include "world/hex_sight.h"
#include "world/map_file.h"
#include "world/map_markers.h"
#include "world/region.h"
#include "world/unit_meshes.h"
#include "world/session_state.h"
#include "world/unit_record.h"
#include "world/world.h"

uint8_t relationClass(const World& world, int region)
{
    const uint32_t local = world.state.localRegion;
    const Region* r = local <= 255 ? world.region(int(local)) : nullptr;
    if (r == nullptr)
        return kRelationOther;
    if (r->immediate.allied.has(unsigned(region)))
        return kRelationAllied;
    if (r->immediate.atWar.has(unsigned(region)))
        return kRelationHostile;
    return uint32_t(region) == local ? kRelationOwn : kRelationOther;
}

namespace {
CarriedLoadOutlet gCarriedLoad = nullptr;
} // namespace

void setCarriedLoadOutlet(CarriedLoadOutlet outlet) { gCarriedLoad = outlet; }

namespace {

// The bar of one unit: readiness from its strain and two condition values, lowered while
// either of its two stocks (fuel, then ammunition) is below a fifth of what its elements
// hold; a carrier that carries more than it can takes the excess off its first stock's room
// (each rider's weight and, for a rider that is no stock item, what it carries in turn and
// its first stock). Times the share of its authorised elements it holds.
float unitReadiness(const World& world, const CUnitList& u)
{
    float readiness = (1.1f - u.wear) * u.condition * u.condition2 * 1.5f;
    const size_t type = size_t(uint16_t(u.unitType));
    if (type < world.unitTypes.size()) {
        // The type's room per element: first stock (UNITS column 32), second stock (28), the
        // load it carries (25); and a rider's weight per element (26).
        const UnitType& t = world.unitTypes[type];
        const float strength = u.itemCount;
        float firstRoom = t.col32 * strength;
        if (u.carrier == nullptr && u.nextCarried != nullptr && u.load2 == 0.0f) {
            float load = 0.0f;
            size_t steps = 0;
            for (const CUnitList* r = u.nextCarried; r != nullptr && r != &u && steps <= world.storedUnitCount();
                 r = r->nextCarried, ++steps) {
                const size_t rt = size_t(uint16_t(r->unitType));
                if (rt >= world.unitTypes.size() || !(r->itemCount > 0.0f))
                    continue;
                load += world.unitTypes[rt].col26 * r->itemCount;
                if (!(r->stateFlags & kUnitTypeFlag800))
                    load += (gCarriedLoad != nullptr ? gCarriedLoad(world, *r) : 0.0f) + r->load0;
            }
            const float excess = t.col25 * strength - load;
            if (excess < 0.0f)
                firstRoom = std::max(firstRoom + excess, 0.0f);
        }
        if (firstRoom > 0.0f && u.load0 < 0.2f * firstRoom)
            readiness *= std::max(u.load0, 0.0f) / (0.2f * firstRoom);
        const float secondRoom = t.col28 * strength;
        if (secondRoom > 0.0f && u.load1 < 0.2f * secondRoom)
            readiness *= std::max(u.load1, 0.0f) / (0.2f * secondRoom);
    }
    return std::clamp(readiness, 0.0f, 1.0f);
}
float strengthRatio(const CUnitList& u)
{
    return u.fullCount > 0.0f ? std::clamp(u.itemCount / u.fullCount, 0.0f, 1.0f) : 1.0f;
}

// The status bar of a hex from the units the local player sees on it; false when none counts.
bool captureHud(const World& world, const Hex& hex, MapFrame::UnitHud& hud)
{
    int counted = 0;
    bool ownerSet = false;
    const uint32_t local = world.state.localRegion;
    for (const CUnitList* u = world.unitFromHandle(hex.units); u != nullptr; u = u->nextInHex) {
        if ((u->stateFlags & (kUnitRemoved | kUnitPlaced | kUnitTypeFlag800)) || u->unitType == 0 ||
            u->carrier != nullptr)
            continue;
        const UnitOrder& order = uint32_t(hex.owner) == local ? u->viewOrder : u->simOrder;
        if ((order.statusBits & 1) || !isVisibleToLocalPlayer(world, *u))
            continue;
        const float readiness = unitReadiness(world, *u);
        if (counted < 8) {
            hud.value[counted] = readiness * strengthRatio(*u);
        } else {
            // The eighth bar: the running mean of the eighth and later units.
            hud.value[7] = (float(counted - 7) * hud.value[7] + readiness) / float(counted - 6);
        }
        if (counted == 0) {
            hud.offsetX = u->offsetX;
            hud.offsetY = u->offsetY;
        }
        ++counted;
        if (!ownerSet) {
            hud.owner = u->owner;
            ownerSet = true;
        } else if (hud.owner != int32_t(u->owner)) {
            hud.owner = MapFrame::kMixedOwners;
        }
        hud.relation = std::max(hud.relation, relationClass(world, u->owner));
    }
    if (counted == 0)
        return false;
    hud.bars = uint8_t(std::min(counted, 8));
    if (counted > 1)
        hud.offsetX = hud.offsetY = 0.0f;
    const Region* owner = hud.owner >= 0 ? world.region(hud.owner) : nullptr;
    hud.flag = owner != nullptr ? owner->flagnum : 0;
    return true;
}

// The facility slots of a hex: offsets from its corner point (18c, 22r, 11 less in an even
// column); slot 6 is the centre.
struct HexSlot {
    float x, y;
};
constexpr HexSlot kHexSlots[7] = {{6.0f, 7.337f},  {12.0f, 3.663f},  {18.0f, 7.337f}, {6.0f, 14.663f},
                                  {12.0f, 18.337f}, {18.0f, 14.663f}, {12.0f, 11.0f}};
constexpr int kCentreSlot = 6;
constexpr uint32_t kTypeDrawnAlone = 0x8000000;
constexpr uint32_t kTypeCentred = 0x40;
constexpr uint32_t kTypeShadowed = 0x10000000;
constexpr uint32_t kUnitCarriedAlong = 0x100000;

// What the unit layer needs of the view and the options for one frame.
struct UnitPass {
    const World& world;
    MapFrame& frame;
    const GameOptions& o;
    float zoom;
    bool tilted;
    float x0 = 0.0f, y0 = 0.0f;   // the hex's corner point, past the seam when it is
};

uint32_t fadedBy(uint32_t colour, float factor)
{
    const float a = float(colour >> 24) * std::clamp(factor, 0.0f, 1.0f);
    return (colour & 0x00FFFFFFu) | uint32_t(int(a)) << 24;
}

// The mesh record a unit is drawn with: its type's (UNITS column 3); none for 0 or past the table.
const UnitMeshRecord* meshRecordOf(const World& world, const CUnitList& u, uint16_t& number)
{
    const size_t t = size_t(uint16_t(u.unitType));
    number = t < world.unitTypes.size() ? world.unitTypes[t].col3 : 0;
    return number > 0 && number < kMeshRecordCount ? &gMeshRecords[number] : nullptr;
}

// The parts of one mesh record, placed: kind 1 (a shadow) only on a flat camera unless the
// type casts one, in which case it and every later part darken; kinds 0..13 take their
// texture slot; parts only for a tilted camera are left out on a flat one.
void addParts(UnitPass& p, const UnitMeshRecord& record, uint16_t number, const UnitType& type, MapFrame::MeshDraw draw,
              float turret)
{
    for (int part = 0; part < 4; ++part) {
        const uint8_t flags = record.partFlags[part];
        if (!(flags & kMeshPartPresent) || ((record.partFlags2[part] & kMeshPartTiltedOnly) && !p.tilted))
            continue;
        const int v = (flags & kMeshPartSecond) ? 2 : 0;
        MapFrame::MeshDraw d = draw;
        switch (record.kinds[part]) {
        case 0:
            d.textureSlot = uint8_t(v);
            break;
        case 1:
            if (p.tilted && !(type.flags & kTypeShadowed))
                continue;
            d.textureSlot = uint8_t(v);
            if (p.tilted)
                draw.colour = d.colour = 0x8F000000u;
            break;
        case 2: case 5: case 6: case 10: case 11: case 12: case 13:
            d.textureSlot = uint8_t(v + 1);
            break;
        case 3:
            d.textureSlot = uint8_t(v + 1);
            d.yaw = kPi / 2.0f;
            break;
        default:
            continue;
        }
        const uint16_t mesh = record.meshes[(flags & kMeshPartSecond) ? 1 : 0];
        if (mesh >= kMeshRecordCount)
            continue;
        if (record.kinds[part] != 3 && (flags & kMeshPartTurret))
            d.yaw += turret;
        if (d.textureSlot < 4 && record.textures[d.textureSlot] == 0)
            d.textureSlot = MapFrame::kOwnTextures;
        d.mesh = mesh;
        d.record = number;
        d.subset = (record.subsets[part] & 15) == kMeshAllSubsets ? int8_t(-1) : int8_t(record.subsets[part] & 15);
        p.frame.meshes.push_back(d);
    }
}

// A unit's mesh grows with the zoom below 0.9 only when the options ask; then the
// options' unit scale.
float unitZoomScale(const UnitPass& p)
{
    const float f = (p.o.flags0 & optFlags0::bunitnozoom) && p.zoom < 0.9f ? std::max(p.zoom, 0.5f) + 0.1f : 1.0f;
    return f * p.o.unitscaleadj;
}

// The long-range markers of an occupied hex: its owner's capital, the victory hex.
void captureMarkers(UnitPass& p, const Hex& hex, int32_t column, int32_t row, float cx, float cy)
{
    const float* zv = p.o.zoomvalues;
    const float z = p.zoom, h = 0.5f * zv[8];
    if (!(z > h))
        return;
    const float fade = z < zv[8] ? (z - h) / (zv[8] - h) : 1.0f;
    const float s = z <= 1.0f ? z : std::sqrt(z);
    const Region* owner = p.world.region(hex.owner);
    if (owner != nullptr && owner->simulated.capitalx == column && owner->simulated.capitaly == row &&
        (column != 0 || row != 0)) {
        MapFrame::MeshDraw d;
        d.x = cx, d.y = cy, d.scale = 8.0f * s, d.yaw = kPi / 2.0f;
        d.colour = fadedBy(kRelationColours[relationClass(p.world, hex.owner) & 3], fade);
        d.mesh = MapFrame::kFlatMesh;
        p.frame.meshes.push_back(d);
    }
    if (p.world.state.victoryHexX == column && p.world.state.victoryHexY == row && (column != 0 || row != 0)) {
        MapFrame::MeshDraw d;
        d.x = cx, d.y = cy, d.scale = 5.6f * s, d.yaw = kPi / 2.0f, d.dz = -1.0f;
        d.colour = fadedBy(0xFFFFFFFFu, fade);
        d.mesh = MapFrame::kFlatMesh;
        p.frame.meshes.push_back(d);
    }
}

// Placed facilities: one drawn alone, or up to seven round the edges and one in the centre.
void captureFacilities(UnitPass& p, const Hex& hex, bool ownHex)
{
    const CUnitList* held[8] = {};
    int edges = 0;
    const CUnitList* centre = nullptr;
    const CUnitList* alone = nullptr;
    for (const CUnitList* u = p.world.unitFromHandle(hex.units); u != nullptr; u = u->nextInHex) {
        if ((u->stateFlags & kUnitRemoved) || u->unitType == 0 || !(u->stateFlags & kUnitPlaced))
            continue;
        if (!ownHex && (u->stateFlags & kUnitPending))
            continue;
        const size_t t = size_t(uint16_t(u->unitType));
        if (t >= p.world.unitTypes.size())
            continue;
        if (p.world.unitTypes[t].flags & kTypeDrawnAlone) {
            alone = u;
            break;
        }
        // The record keeps no slot: the first facility takes the centre, the rest the edges.
        if (centre == nullptr)
            centre = u;
        else
            held[edges++] = u;
        if (edges == 7)
            break;
    }
    if (alone != nullptr) {
        centre = alone;
        edges = 0;
    }
    const float* zv = p.o.zoomvalues;
    for (int i = 0; i <= edges; ++i) {
        const bool isCentre = i == edges;
        const CUnitList* u = isCentre ? centre : held[i];
        if (u == nullptr)
            continue;
        const UnitType& type = p.world.unitTypes[size_t(uint16_t(u->unitType))];
        uint16_t number = 0;
        const UnitMeshRecord* record = meshRecordOf(p.world, *u, number);
        if (record == nullptr)
            continue;
        const UnitOrder& order = ownHex ? u->viewOrder : u->simOrder;
        MapFrame::MeshDraw d;
        d.colour = (order.statusBits & 1) ? 0x4FFFFFFFu : 0xFFFFFFFFu;
        if (order.stateFlags & (1u << 29))
            d.colour &= 0xFFFF8F8Fu;
        if (p.zoom > zv[9])
            d.colour = fadedBy(d.colour, 1.0f - (p.zoom - zv[9]) / (zv[8] - zv[9]));
        float scale = record->scale;
        if (isCentre && (!(type.flags & kTypeCentred) || edges > 0))
            scale *= 0.65f;
        d.scale = scale * unitZoomScale(p);
        d.dz = isCentre ? -0.1f : 0.0f;
        const HexSlot& slot = kHexSlots[isCentre ? kCentreSlot : i];
        d.x = p.x0 + slot.x + u->offsetX;
        d.y = p.y0 + slot.y + u->offsetY;
        d.yaw = u->facing;
        addParts(p, *record, number, type, d, u->aimAngle);
    }
}

// Unit meshes: what the local player sees of the hex's units that are neither carried nor
// placed facilities.
void captureUnitMeshes(UnitPass& p, const Hex& hex, bool ownHex, float cx, float cy)
{
    const float* zv = p.o.zoomvalues;
    for (const CUnitList* u = p.world.unitFromHandle(hex.units); u != nullptr; u = u->nextInHex) {
        if ((u->stateFlags & (kUnitRemoved | kUnitPlaced)) || u->unitType == 0 || u->carrier != nullptr)
            continue;
        const UnitOrder& order = ownHex ? u->viewOrder : u->simOrder;
        if ((order.statusBits & 1) || !isVisibleToLocalPlayer(p.world, *u))
            continue;
        if ((u->stateFlags & kUnitCarriedAlong) && u->carrierKind != 2)
            continue;
        const size_t t = size_t(uint16_t(u->unitType));
        uint16_t number = 0;
        const UnitMeshRecord* record = meshRecordOf(p.world, *u, number);
        if (record == nullptr || t >= p.world.unitTypes.size())
            continue;
        MapFrame::MeshDraw d;
        if (p.zoom > zv[7])
            d.colour = fadedBy(0xFFFFFFFFu, 1.0f - (p.zoom - zv[7]) / (zv[6] - zv[7]));
        d.scale = record->scale * 30.0f * unitZoomScale(p);
        d.yaw = u->facing - kPi;
        d.dz = -0.1f;
        d.x = cx + u->offsetX;
        d.y = cy + u->offsetY;
        addParts(p, *record, number, p.world.unitTypes[t], d, u->aimAngle);
    }
}

// The status marks of a hex's units the local player sees: green for a selected unit, red
// for one on the move (yellowish for another region's), at the unit's place; and on the
// hover hex a green mark at the hex for a unit that may be picked there.
void captureUnitMarks(const World& world, const Hex& hex, int32_t column, int32_t row, bool hover,
                      const std::vector<uint32_t>& selected, MapFrame& frame)
{
    constexpr uint32_t kMoving = 1u << 15, kUnitNotPicked = 0x20;
    bool hoverMark = false;
    for (const CUnitList* u = world.unitFromHandle(hex.units); u != nullptr; u = u->nextInHex) {
        if ((u->stateFlags & kUnitRemoved) || u->unitType == 0 || (u->viewOrder.statusBits & 1) ||
            !isVisibleToLocalPlayer(world, *u))
            continue;
        if (hover && !(u->stateFlags & (kUnitPlaced | kUnitTypeFlag800 | kUnitNotPicked)))
            hoverMark = true;
        uint32_t r = 0, g = 0;
        if (std::binary_search(selected.begin(), selected.end(), u->handle))
            g = 255;
        if (u->simOrder.orderFlags & kMoving) {
            r = 255;
            if (u->owner != world.state.localRegion)
                g = 200;
        }
        if (r == 0 && g == 0)
            continue;
        frame.unitMarks.push_back({column, row, u->offsetX, u->offsetY, 200u << 24 | r << 16 | g << 8});
    }
    if (hoverMark)
        frame.unitMarks.push_back({column, row, 0.0f, 0.0f, 0x8000C800u});
}

} // namespace

void captureMapFrame(const MapView& view, World& world, MapFrame& frame, const GameOptions& o)
{
    frame.firstColumn = view.firstColumn;
    frame.firstRow = view.firstRow;
    frame.lastColumn = std::max<int32_t>(view.lastColumn, view.firstColumn);
    frame.lastRow = std::max<int32_t>(view.lastRow, view.firstRow);
    frame.worldWidth = view.worldWidth;
    frame.worldHeight = view.worldHeight;
    frame.terrain.assign(size_t(frame.columns()) * size_t(frame.rows()), MapFrame::kNoHex);
    frame.owners.assign(size_t(frame.columns() + 2) * size_t(frame.rows() + 2), MapFrame::kOffMap);
    frame.huds.clear();
    frame.meshes.clear();
    frame.squares.clear();
    frame.unitMarks.clear();
    frame.hasCursor = frame.hasActionMark = frame.hasPlacementMark = false;
    frame.unseen.clear();
    frame.hotspots.clear();
    frame.editor = sessionState().mode == kAppMapEditor;

    plat::Lock lock(world.worldLock);
    frame.mapColumns = world.header.width;
    frame.mapRows = world.header.height;
    frame.imagery = (world.header.flags & kMapHasImagery) != 0;
    for (int i = 0; i < kTerrainCells; ++i) {
        if (size_t(i) < world.terrainTypes.size()) {
            const TerrainType& t = world.terrainTypes[size_t(i)];
            frame.terrainCells[i] = plat::Rect{t.atlasLeft, t.atlasTop, t.atlasRight, t.atlasBottom};
        } else {
            frame.terrainCells[i] = plat::Rect{};
        }
    }
    const int32_t width = frame.mapColumns, height = frame.mapRows;
    if (width <= 0 || height <= 0 || world.hexes.size() < size_t(width) * size_t(height))
        return;
    const bool wraps = (world.header.flags & kMapWrapsEastWest) != 0;
    // Owners of the view and a margin of one hex (a neighbour off the map stays kOffMap).
    frame.owners.assign(size_t(frame.columns() + 2) * size_t(frame.rows() + 2), MapFrame::kOffMap);
    uint16_t* owner = frame.owners.data();
    for (int32_t row = frame.firstRow - 1; row <= frame.lastRow; ++row)
        for (int32_t column = frame.firstColumn - 1; column <= frame.lastColumn; ++column, ++owner) {
            const int32_t c = wraps ? wrappedColumn(column, width) : column;
            if (row < 0 || row >= height || c < 0 || c >= width)
                continue;
            const Hex& h = world.hexes[size_t(row) * size_t(width) + size_t(c)];
            *owner = uint16_t(h.owner | h.secondRegion << 8);
        }

    const bool units = (o.flags1 & optFlags1::ovshowunits) != 0, upgrades = (o.flags1 & optFlags1::ovshowupgrades) != 0;
    UnitPass pass{world, frame, o, view.zoom, view.tilt != 0.0f};
    // The units of the current selection, by handle.
    const MapOrderState& orders = mapOrders();
    std::vector<uint32_t> selected;
    if (orders.unitsSelected)
        for (const SelectedUnit& u : orders.selection)
            selected.push_back(u.handle);
    std::sort(selected.begin(), selected.end());
    SymbolContext symbols;
    symbols.editor = frame.editor;
    if (orders.placing) {
        symbols.placingType = orders.chosenType;
        symbols.placementColumn = orders.placementColumn;
    }
    if (frame.editor) {
        symbols.placingType = view.placementPreviewType;
        symbols.highlightScope = view.highlightScope;
        if (world.cursorHex != nullptr && world.state.cursorIndex != 0) {
            symbols.cursorArea = hexMapLayer(world, *world.cursorHex);
            symbols.cursorOwner = world.cursorHex->owner;
        }
    }
    symbols.resourceOverlay = view.resourceOverlay;
    // The map markers: those standing in the rows in view, in the columns in view or a world
    // width west of them (seen across the seam).
    if (o.flags1 & optFlags1::ovshowhotspots)
        for (const CLListItem* item = hotspotList().first; item != nullptr; item = item->next) {
            const auto* spot = static_cast<const CHotspot*>(item);
            int32_t column = packedHexX(spot->hex);
            const int32_t row = packedHexY(spot->hex);
            if (spot->hex == 0 || row < frame.firstRow || row >= frame.lastRow)
                continue;
            if (column < frame.firstColumn)
                column += width;
            if (column >= frame.firstColumn && column < frame.lastColumn)
                frame.hotspots.push_back({column, row});
        }
    // Under fog of war hexes the local player does not see lose their grid line, unless the
    // grid is asked for everywhere.
    const bool gridSight = !(o.flags1 & optFlags1::ovshowgridnolos) && hexSightMapped(world);
    plat::Lock lists(world.hexUnitLock);   // the hexes' unit lists, after the world lock
    uint8_t* out = frame.terrain.data();
    for (int32_t row = frame.firstRow; row < frame.lastRow; ++row) {
        const bool rowOnMap = row >= 0 && row < height;
        for (int32_t column = frame.firstColumn; column < frame.lastColumn; ++column, ++out) {
            const int32_t c = wraps ? wrappedColumn(column, width) : column;
            if (!rowOnMap || c < 0 || c >= width || (c == 0 && row == 0))
                continue;
            const size_t index = size_t(row) * size_t(width) + size_t(c);
            Hex& h = world.hexes[index];
            *out = h.terrainType();
            if (gridSight && hexSightLevel(world, index) == 0) {
                if (frame.unseen.empty())
                    frame.unseen.assign(frame.terrain.size(), 0);
                frame.unseen[size_t(out - frame.terrain.data())] = 1;
            }
            captureHexSymbols(world, h, column, row, symbols, o, frame);
            if (world.cursorHex == &h) {
                frame.hasCursor = true;
                frame.cursorColumn = column;
                frame.cursorRow = row;
                frame.cursorTerrain = h.terrainType();
            }
            if (world.hoverHex == &h && orders.placing && placementTest() != nullptr) {
                frame.hasPlacementMark = true;
                frame.placementAllowed = placementTest()(world, h, orders.chosenType);
                frame.placementColumn = column;
                frame.placementRow = row;
            }
            if (world.hoverHex == &h && orders.pendingActionMode != 0 && !orders.placing) {
                frame.hasActionMark = true;
                frame.actionColumn = column;
                frame.actionRow = row;
            }
            if (h.units == 0)
                continue;
            if (o.flags0 & optFlags0::bunitdiscon)
                captureUnitMarks(world, h, column, row, world.hoverHex == &h, selected, frame);
            MapFrame::UnitHud hud;
            hud.column = column;
            hud.row = row;
            if (captureHud(world, h, hud))
                frame.huds.push_back(hud);
            if (!units && !upgrades)
                continue;
            const bool ownHex = uint32_t(h.owner) == world.state.localRegion;
            const float seam = c < frame.firstColumn ? frame.worldWidth : 0.0f;
            pass.x0 = 18.0f * float(c) + seam;
            pass.y0 = 22.0f * float(row) - ((c & 1) != 0 ? 0.0f : 11.0f);
            const float cx = hexCentreX(c) + seam, cy = hexCentreY(c, row);
            captureMarkers(pass, h, c, row, cx, cy);
            if (upgrades && view.zoom <= o.zoomvalues[8])
                captureFacilities(pass, h, ownHex);
            if (units && view.zoom <= o.zoomvalues[6])
                captureUnitMeshes(pass, h, ownHex, cx, cy);
        }
    }
}
