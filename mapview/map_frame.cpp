// The frame's copy of the world: taken under the world lock, read by the layers after it.
#include "mapview/map_frame.h"

#include <algorithm>

#include "mapview/map_view.h"
#include "world/region.h"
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

// The bar of one unit: readiness from its strain and two condition values, times the share
// of its authorised elements it holds.
float unitReadiness(const CUnitList& u)
{
    const float readiness = (1.1f - u.wear) * u.condition * u.condition2 * 1.5f;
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
        const float readiness = unitReadiness(*u);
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

} // namespace

void captureMapFrame(const MapView& view, World& world, MapFrame& frame)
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
    frame.editor = sessionState().mode == kAppMapEditor;

    plat::Lock lock(world.worldLock);
    frame.mapColumns = world.header.width;
    frame.mapRows = world.header.height;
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

    plat::Lock lists(world.hexUnitLock);   // the hexes' unit lists, after the world lock
    uint8_t* out = frame.terrain.data();
    for (int32_t row = frame.firstRow; row < frame.lastRow; ++row) {
        const bool rowOnMap = row >= 0 && row < height;
        for (int32_t column = frame.firstColumn; column < frame.lastColumn; ++column, ++out) {
            const int32_t c = wraps ? wrappedColumn(column, width) : column;
            if (!rowOnMap || c < 0 || c >= width || (c == 0 && row == 0))
                continue;
            const Hex& h = world.hexes[size_t(row) * size_t(width) + size_t(c)];
            *out = h.terrainType();
            if (h.units == 0)
                continue;
            MapFrame::UnitHud hud;
            hud.column = column;
            hud.row = row;
            if (captureHud(world, h, hud))
                frame.huds.push_back(hud);
        }
    }
}
