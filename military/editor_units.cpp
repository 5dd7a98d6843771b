// The map editor's default units and unit removal.
#include "military/editor_units.h"

#include "military/hex_units.h"
#include "military/unit_spawn.h"
#include "military/unit_types.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

// Fills a map's hexes with the editor's default units and takes single units off the map. One pass
// goes through the hexes in index order: under the hex unit lock it turns the standing units and
// notes what it met, then, with the lock released, spawns markers from those notes. Removal marks
// the unit first and unlinks it from its hex afterwards.
constexpr int kSettlementKind = 6;
constexpr int kSettlementType = 21003, kHarbourSettlementType = 21006, kLinkMarkerType = 21902;

bool standingPlaced(const CUnitList& u)
{
    return (u.stateFlags & kUnitPlaced) && !(u.stateFlags & kUnitRemoved) && u.unitType != 0 &&
           !(u.stateFlags & kUnitPending);
}

void spawnMarker(World& world, int type, int x, int y, const Hex& hex)
{
    const int owner = world.region(hex.owner) != nullptr ? hex.owner : 0;
    // The settlement test in placeDefaultHexUnits reads this kind, not the unit type, so the
    // marker needs it to be recognised.
    if (CUnitList* made = spawnUnits(world, owner, type, 1, packHex(x, y), 0, 0, nullptr, 0))
        made->kind = uint8_t(kSettlementKind);
}

} // namespace

void placeDefaultHexUnits(World& world)
{
    const int width = world.header.width;
    // The width divides the index below; with width 100, index 250 becomes x 50, y 2.
    if (width <= 0)
        return;
    for (size_t index = 0; index < world.hexes.size(); ++index) {
        const int x = int(index % size_t(width)), y = int(index / size_t(width));
        bool placed = false, settlement = false, noteA = false, noteB = false;
        {
            const plat::Lock lock(world.hexUnitLock);
            for (CUnitList* u = world.unitFromHandle(world.hexes[index].units); u != nullptr; u = u->nextInHex) {
                if (!standingPlaced(*u))
                    continue;
                placed = true;
                if (const UnitType* t = unitTypeById(world, u->unitType)) {
                    // The notes gather along the list, so a settlement also sees what units before
                    // it set.
                    noteA = noteA || (t->flags & 0x40);
                    noteB = noteB || (t->flags & 0x10);
                }
                if (u->kind == kSettlementKind) {
                    settlement = true;
                    if (noteA) {
                        const int ux = packedHexX(u->position), uy = packedHexY(u->position);
                        // Position and serial spread the facings: x 12, y 7, serial 3 give 7 + 120
                        // + 45 = 172 degrees. The second remainder keeps a negative sum in 0 to
                        // 359.
                        const int degrees = ((uy + 10 * ux + 15 * int(u->serial)) % 360 + 360) % 360;
                        u->facing = float(degrees) * 0.017453292f;
                    } else {
                        u->facing = 1.5707964f;
                    }
                } else {
                    u->facing = 1.5707964f;
                }
            }
        }
        const Hex& hex = world.hexes[index];
        if (placed && !settlement)
            spawnMarker(world, noteB ? kHarbourSettlementType : kSettlementType, x, y, hex);
        const uint8_t b = hex.featureSlots, o = hex.secondRegion;
        // Bits 0x03 count while 0x0C is clear, and 0x30 while 0xC0 is clear: 0x01 qualifies, 0x05
        // does not.
        const bool linked = o != 0 && (((b & 0x03) && !(b & 0x0C)) || ((b & 0x30) && !(b & 0xC0)));
        const TerrainType* terrain =
            hex.terrainType() < world.terrainTypes.size() ? &world.terrainTypes[hex.terrainType()] : nullptr;
        if (linked && terrain != nullptr && terrain->moveCost[0] == 0 && !(hex.flags & 0x40) && !settlement)
            spawnMarker(world, kLinkMarkerType, x, y, hex);
    }
}

void removeEditorUnit(World& world, CUnitList& unit)
{
    unit.stateFlags |= kUnitRemoved;
    unit.stateFlags2 |= 1;
    if (Hex* hex = world.hexAt(packedHexX(unit.position), packedHexY(unit.position)))
        unlinkUnitFromHex(world, *hex, unit);
}
