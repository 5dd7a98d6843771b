// The start-of-game validation: region numbering and starting economy, region numbers of
// the map translated to region indices, coastal water, unit types, owners and bases.
#include "core/world_validation.h"

#include <algorithm>
#include <cstring>

#include "core/app_window.h"
#include "core/log.h"
#include "core/record_text.h"
#include "core/unit_record.h"
#include "core/world.h"
#include "military/hex_units.h"
#include "nation/region.h"
#include "screens/game_app.h"
#include "screens/game_options.h"
#include "screens/unit_placement.h"

namespace {

constexpr uint32_t kSetupBitsClearedAtStart = 0x40;
constexpr uint32_t kOptionBitsClearedAtStart = 0x8 | 0x10 | 0x20 | 0x8000000;
constexpr uint32_t kBlockNewGameFlags = 0xA0;
constexpr uint32_t kBlockMarketStateMask = 0x700;
constexpr uint32_t kBlockMarketStateStart = 0x800;
constexpr uint8_t kHexCoastal = 0x20;
constexpr uint32_t kTerrainWater = 0x1;
// Ceiling for a number put together from its two bytes, applied before the region is looked up.
constexpr int kHighestRegionNumber = 12899;
constexpr size_t kGdpcReferenceOffset = 4;     // the float after gdpcbase in the world-market record
constexpr size_t kUnitOwnerHundredsOffset = 23; // the owner byte's hundreds in the stored unit image
constexpr uint32_t kUnitBad = 0x8000;

// Neighbour steps of flat-topped columns; odd columns are shifted half a hex down.
constexpr int kNeighbourDx[6] = {-1, 0, 1, -1, 0, 1};
// For the hex (2, 5) in an even column these steps give (1, 4), (2, 4), (3, 4), (1, 5), (2, 6) and
// (3, 5).
constexpr int kNeighbourDyEven[6] = {-1, -1, -1, 0, 1, 0};
// For the hex (3, 5) in an odd column the steps give (2, 5), (3, 4), (4, 5), (2, 6), (3, 6) and
// (4, 6).
constexpr int kNeighbourDyOdd[6] = {0, -1, 0, 1, 1, 1};

// A null region counts as not live, so callers can pass the result of a lookup directly.
bool isLive(const Region* region)
{
    return region && region->status != kRegionEmpty && region->status != kRegionEliminated;
}

// Falls back to the leader's name when the region has no name text or an empty one.
const char* regionDisplayName(World& world, const Region& region)
{
    if (const char* name = recordText(region.regionname); name && *name)
        return name;
    return formatPersonName(world.person(region.leader), false);
}

// A region number of the map or a unit (hundreds byte x 100 + byte) as a region index.
uint8_t regionIndexOfNumber(World& world, int hundreds, int ones)
{
    // Hundreds 3 and ones 7 give region number 307; 130 and 5 give 13005, which is cut to 12899.
    const int number = std::min(hundreds * 100 + ones, kHighestRegionNumber);
    const Region* region = world.findRegionById(number);
    // A number that no region has becomes index 0, the entry that startRegion gives the world
    // status.
    return region ? region->index : 0;
}

// Replaces a text handle by a bit mask in the same field. It may run once per field: a second run
// would take the mask for a handle, which is why startRegion calls it for a new game and not for a
// loaded one.
void convertLetterField(uint32_t& field)
{
    // The mask is worked out before the text is freed, because recordText reads that text.
    const uint32_t mask = regionLetterMask(recordText(field));
    freeRecordText(field);
    field = mask;
}

// Works in two parts: the index, status and policy flags are set at every start, while the economy
// and the relations are set up for a new game alone.
void startRegion(World& world, Region& region, int index, bool newGame)
{
    // regionIndexOfNumber returns this index, so it has to be set before the hex and unit passes
    // translate their region numbers.
    region.index = uint8_t(index);
    if (index == 0)
        region.status = kRegionWorld;
    if (world.networkSession) {
        region.editsInFlight = 0;
        region.immediate = region.simulated;
    }
    // Both copies get the flag because a loaded game returns below, before simulated is copied to
    // immediate.
    region.simulated.flags |= kBlockPolicyStarted;
    region.immediate.flags |= kBlockPolicyStarted;
    if (!newGame)
        return;

    // The stored figure is in millions: 12.5 becomes 12,500,000. Repeating this on a loaded game
    // would multiply it again.
    region.refpopulation *= 1000000.0f;
    if (region.prodefficiency == 0.0f)
        region.prodefficiency = 0.8f;
    // Zero means no entry. The reference value of the world market replaces it, or the entry stays
    // 0 when there is no market record.
    if (region.gdpc == 0.0f) {
        writeLog(gAppWindow, "Region (%s / %d) has no gdp/c entry!\n", regionDisplayName(world, region), int(region.id));
        float reference = 0.0f;
        if (const uint8_t* market = world.worldMarket())
            std::memcpy(&reference, market + kGdpcReferenceOffset, sizeof reference);
        region.gdpc = reference;
    }
    // Needs the scaled population and the filled-in gdpc from the steps above.
    region.gdp = region.refpopulation * region.gdpc;
    if (region.loyalty == 0.0f)
        region.loyalty = 1.0f;
    // Adds 2% of the gdp to the stored treasury, at most 1e10. A gdp of 2.5e11 adds 5e9, and the
    // cap is reached at 5e11.
    region.treasury += std::min(region.gdp * 0.02f, 1e10f);
    convertLetterField(region.worldavail);
    convertLetterField(region.armsavail);

    RegionBlock& block = region.simulated;
    for (uint32_t other = 0; other <= world.state.highestRegionIndex && other < uint32_t(kMaxRegions); ++other)
        if (int(other) != index && isLive(world.region(int(other))))
            block.relations[other].flags |= kRelationWarOnIncursion;
    block.flags |= kBlockNewGameFlags;
    block.flags = (block.flags & ~kBlockMarketStateMask) | kBlockMarketStateStart;
    // Comes last so that the relations and flags just set in simulated reach immediate as well.
    region.immediate = region.simulated;
}

// Translates region numbers for a new game and marks water hexes that touch land. When the map
// size does not match the hex array, the pass does neither.
void hexPass(World& world, bool newGame)
{
    const int width = world.header.width;
    const int height = world.header.height;
    if (width <= 0 || height <= 0 || world.hexes.size() != size_t(width) * size_t(height))
        return;
    const bool wraps = (world.header.flags & kMapWrapsEastWest) != 0;
    // A terrain type beyond the table counts as land, so water beside such a hex becomes coastal.
    const auto isWater = [&](const Hex& hex) {
        const size_t t = hex.terrainType();
        return t < world.terrainTypes.size() && (world.terrainTypes[t].terrainFlags & kTerrainWater);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Hex& hex = world.hexes[size_t(y) * size_t(width) + size_t(x)];
            if (world.networkSession)
                hex.mapByte10 = hex.featureSlots;
            if (newGame) {
                // Owner and second region share the hundreds in unitBits, so both are translated
                // before the byte is cleared. With unitBits 2 and owner 15 the region number is
                // 215. Once cleared, the byte can take the coastal flag.
                hex.owner = regionIndexOfNumber(world, hex.unitBits, hex.owner);
                hex.secondRegion = regionIndexOfNumber(world, hex.unitBits, hex.secondRegion);
                hex.unitBits = 0;
            }
            // Position (0, 0) stands for "no hex" and is never coastal.
            if ((x == 0 && y == 0) || !isWater(hex))
                continue;
            const int* dy = (x & 1) ? kNeighbourDyOdd : kNeighbourDyEven;
            for (int i = 0; i < 6; ++i) {
                int nx = x + kNeighbourDx[i];
                const int ny = y + dy[i];
                if (ny < 0 || ny >= height)
                    continue;
                if (nx < 0 || nx >= width) {
                    if (!wraps)
                        continue;
                    // On a map 100 wide, column -1 becomes 99 and column 100 becomes 0. Rows do
                    // not wrap.
                    nx = (nx + width) % width;
                }
                // One land neighbour is enough. The map's edge does not count as land.
                if (!isWater(world.hexes[size_t(ny) * size_t(width) + size_t(nx)])) {
                    hex.unitBits |= kHexCoastal;
                    break;
                }
            }
        }
    }
}

// Prefers the unit's own name, then that of its type, and never returns null, so the result can go
// straight into a log line.
const char* unitDisplayName(const CUnitList& unit, const UnitType* type)
{
    if (const char* name = recordText(unit.name); name && *name)
        return name;
    if (const char* name = type ? recordText(type->name) : nullptr)
        return name;
    return "";
}

// Checks each unit's type, rebuilds what derives from it, then finds a base or links the unit into
// its hex. It runs after startRegion, whose indices it uses for owners.
void unitPass(World& world, bool newGame)
{
    int highestType = 0;
    // Finds the last type with a name. Type 0 is not tested, so a table without names leaves the
    // highest type at 0.
    for (int n = int(world.unitTypes.size()) - 1; n > 0; --n)
        if (world.unitTypes[n].name != 0) {
            highestType = n;
            break;
        }
    const bool editor = gGameApp.mode == kAppMapEditor;

    for (CLListItem* item = world.units.first; item;) {
        CUnitList& unit = *static_cast<CUnitList*>(item);
        item = item->next;   // the unit may leave the list below

        if (unit.unitType < 0 || unit.unitType > highestType)
            unit.unitType = 0;
        const UnitType* type = size_t(unit.unitType) < world.unitTypes.size() ? &world.unitTypes[unit.unitType] : nullptr;
        const uint8_t group = type ? type->unitCategory : 0;
        unit.kind = type ? type->extra9 : 0;
        const uint32_t typeFlags = type ? type->flags : 0;
        const uint32_t typeFlags2 = type ? type->flags2 : 0;
        // The three bits are cleared and rebuilt from the type's flags, so their stored values
        // have no effect.
        unit.stateFlags &= ~(kUnitPlaced | kUnitTypeFlag800 | kUnitTypeFlag1000);
        unit.stateFlags |= ((typeFlags & 0x1) ? kUnitPlaced : 0) | ((typeFlags & 0x2) ? kUnitTypeFlag800 : 0) |
                           ((typeFlags2 & 0x1) ? kUnitTypeFlag1000 : 0);
        // Kind 3 searches as 2, even in group 8; any other unit of group 8 searches as 3; the rest
        // keep their kind.
        const int movementKind = unit.kind == 3 ? 2 : (group == 8 ? 3 : unit.kind);
        if (newGame)
            unit.owner = regionIndexOfNumber(world, unit.rest[kUnitOwnerHundredsOffset], unit.owner);

        const bool placed = (unit.stateFlags & kUnitPlaced) != 0;
        // A placed unit needs a position; any other unit needs a type with a name and a col13 that
        // is not 0.
        const bool bad = placed ? unit.position == 0 : (!type || type->name == 0 || type->col13 == 0);
        if (bad) {
            unit.stateFlags |= kUnitBad;
            writeLog(gAppWindow, "Unit (%s) has bad Units/Equipment Entry (#%d)\n", unitDisplayName(unit, type),
                     int(unit.unitType));
            // The editor takes the unit out of the world, while a game keeps it, marked bad and
            // cut off from other units. Either way the loop moves on without touching it again.
            if (editor) {
                world.removeUnit(&unit);
            } else {
                unit.carrier = unit.base = unit.nextInHex = nullptr;
            }
            continue;
        }

        // Only unplaced units without a position look for a base, and only in a new game. The
        // nearest suitable unit comes first, and the capital serves movement kind 0 alone.
        if (newGame && !placed && !(unit.stateFlags & kUnitTypeFlag800) && unit.position == 0) {
            Region* region = world.region(unit.owner);
            const CUnitList* nearest = findNearestUnitOfKind(world, unit, unit.owner, movementKind);
            if (nearest) {
                unit.position = nearest->position;
                unit.simOrder.words[15] |= 1;
            } else if (movementKind == 0 && region &&
                       (region->simulated.capitalx != 0 || region->simulated.capitaly != 0)) {
                unit.position = packHex(region->simulated.capitalx, region->simulated.capitaly);
            } else {
                unit.stateFlags |= kUnitBad;
                writeLog(gAppWindow, "Unit (%s) has No Base in Region %s!\n", unitDisplayName(unit, type),
                         region ? regionDisplayName(world, *region) : "");
            }
        }
        // Copied after the base search, so that the bit set in words[15] reaches the view order
        // too.
        unit.viewOrder = unit.simOrder;
        if (placed)
            linkUnitIntoHex(world, unit);
    }
}

} // namespace

// Turns letters into bits counted from '@' (0x40): 'A' is bit 1 and 'C' is bit 3, so "AC" gives
// 0xA. Characters from 0x60 up, lower-case letters among them, set no bit.
uint32_t regionLetterMask(const char* text)
{
    uint32_t mask = 0;
    if (text) {
        // The star is looked for first because its code, 0x2A, is below 0x40 and would end the
        // letter loop.
        for (const char* c = text; *c; ++c)
            if (*c == '*')
                return 0xFFFFFFFFu;
        // Reading stops at the first character below 0x40, such as a space, digit or the
        // terminator: "A B" yields the bit of A alone. The unsigned type keeps bytes above 0x7F
        // from comparing as negative.
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c >= 0x40; ++c) {
            const unsigned bit = *c - 0x40u;
            if (bit < 32)
                mask |= 1u << bit;
        }
    }
    // Null, empty or unusable text gives bit 0, so the mask is never 0.
    return mask ? mask : 1u;
}

// Regions go first because hexes and units look up the indices set there. Problems are logged or
// marked on the unit; the result is S_OK in every case.
HRESULT validateWorldAtStart(World& world, bool newGame, GameOptions& options)
{
    world.setup.head.ruleFlags &= ~kSetupBitsClearedAtStart;
    options.flags3 &= ~kOptionBitsClearedAtStart;

    // The map editor skips the region setup, so editing does not change populations or treasuries
    // here.
    if (gGameApp.mode != kAppMapEditor) {
        for (uint32_t i = 0; i <= world.state.highestRegionIndex && i < uint32_t(kMaxRegions); ++i) {
            Region* region = world.region(int(i));
            if (isLive(region))
                startRegion(world, *region, int(i), newGame);
        }
    }
    hexPass(world, newGame);
    unitPass(world, newGame);
    if (newGame)
        world.initWorldProductValues();
    world.applyTechnologyEffects();
    return S_OK;
}
