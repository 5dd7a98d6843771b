// Region-level commands (moving the capital, the government type) and the key-hex lookup.
#include "nation/region_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "world/units_by_owner.h"
#include "world/hex.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"
#include "nation/hex_maps.h"
#include "nation/news.h"
#include "world/region.h"
#include "platform/floatmode.h"

namespace {

constexpr uint32_t kTypeCapitalCapable = 0x40;   // in the second flag word
constexpr int kNewsCapitalMoved = 328;

// The range test on the type lets callers index the unit type table without checking again.
bool usableUnit(const World& world, const CUnitList& unit)
{
    return (unit.stateFlags & kUnitPlaced) && !(unit.stateFlags & (kUnitRemoved | kUnitPending)) &&
           unit.unitType > 0 && size_t(unit.unitType) < world.unitTypes.size();
}

// The city of a hex: the first settled structure in the hex's unit list.
CUnitList* cityUnitOf(World& world, const Hex& hex)
{
    for (CUnitList* u = world.unitFromHandle(hex.units); u; u = u->nextInHex)
        if (usableUnit(world, *u) && u->kind == kUnitKindStructure)
            return u;
    return nullptr;
}

constexpr uint32_t kTypeEnabled = 0x1;   // in the first flag word

} // namespace

// Picks the type from the hex: the capital type on the region's simulated capital, otherwise a
// settlement type by population. The capital's coordinates must therefore be up to date before
// this is called.
void retypeSettlement(World& world, CUnitList& unit)
{
    if (world.unitTypes.size() <= size_t(kUnitTypeCapital))
        return;
    const int x = packedHexX(unit.position);
    const int y = packedHexY(unit.position);
    const Region* region = world.region(unit.owner);
    int newType = 0;
    // Coordinates (0, 0) stand for no capital, so a settlement there is not taken for one.
    if (region && (region->simulated.capitalx != 0 || region->simulated.capitaly != 0) &&
        region->simulated.capitalx == x && region->simulated.capitaly == y) {
        newType = kUnitTypeCapital;
    } else {
        const Hex* hex = world.hexAt(x, y);
        // A position off the map counts as having no people.
        float population = hex ? float(decodeHexPopulation(hex->value)) : 0.0f;
        // In a running game the hex's people are counted with the region's civilian share.
        if (region && (world.state.stateFlags & kStateFlagRunning) && region->civilianPopulation > 0.0f &&
            region->work.publishedHexBasePopulation > 0.0f)
            population *= 1.0f + region->civilianPopulation / region->work.publishedHexBasePopulation;
        // Thresholds are in thousands, so 30000 people compare as 30. The walk stops at the first
        // threshold not reached, which needs the city types in ascending order; with two reached,
        // the type two places after the smallest settlement is taken.
        int count = 0;
        for (int t = kUnitTypeCityFirst; t < kUnitTypeCityEnd; ++t, ++count)
            if (!(world.unitTypes[size_t(t)].sizeThreshold <= population * 0.001f))
                break;
        newType = kUnitTypeSmallestSettlement + count;
    }
    // A type that is not enabled is passed over and the unit keeps the one it has.
    if (newType != unit.unitType && (world.unitTypes[size_t(newType)].flags & kTypeEnabled))
        unit.unitType = int16_t(newType);
}

namespace {

// Accepts a null hex, so callers can pass the result of hexAt directly. Cities whose type lacks
// the capital flag keep their type.
void retypeCityOn(World& world, const Hex* hex)
{
    CUnitList* city = hex ? cityUnitOf(world, *hex) : nullptr;
    if (city && (world.unitTypes[size_t(city->unitType)].flags2 & kTypeCapitalCapable))
        retypeSettlement(world, *city);
}

bool isKeyStructure(const World& world, const CUnitList& unit, int kind)
{
    return usableUnit(world, unit) && !(unit.simOrder.statusBits & 1) &&
           keyHexKind(world.unitTypes[size_t(unit.unitType)]) == kind;
}

} // namespace

// Hex distance on a map whose odd columns lie half a row further towards higher y. From (2, 3) to
// (5, 5) dx is 3 and dy becomes 2.5; the three column steps already cover 1.5 rows, which leaves
// one more step and a distance of 4.
int keyHexDistance(const World& world, int ux, int uy, int cx, int cy)
{
    int dx = std::abs(ux - cx);
    const int width = world.header.width;
    // On a wrapping map the shorter way round counts: at width 100, columns 95 and 5 are 10 apart,
    // not 90.
    if ((world.header.flags & kMapWrapsEastWest) && dx > width / 2)
        dx = width - dx;
    float dy = float(std::abs(uy - cy));
    // Columns of different parity are half a row out of line. The half is taken off first, and the
    // full row added below turns it into half a row more when the offset lengthens the way.
    if (((ux + cx) & 1) != 0) {
        dy = std::fabs(dy - 0.5f);
        const bool evenColumn = (ux & 1) == 0;
        if ((evenColumn && uy < cy) || (!evenColumn && uy > cy))
            dy += 1.0f;
    }
    const float fdx = float(dx);
    return plat::floatToInt(fdx + std::max(0.0f, dy - fdx / 2.0f));
}

// The tests run in order of precedence: a type with both the 0x8 and the 0x100 flag is kind 2 and
// is never found as kind 1.
int keyHexKind(const UnitType& type)
{
    if ((type.flags & 0x10) == 0 || type.col93to102[1] != 0)
        return -1;
    if (type.flags & 0x8)
        return 2;
    if (type.flags2 & 0x100)
        return 1;
    return 0;
}

// Takes the key structure nearest to the simulated capital. Without a capital there is nothing to
// measure from, so the first match in the owner's list is returned. If none matches, kind 0 falls
// back to the capital's hex and the other kinds give 0.
uint32_t searchKeyHex(World& world, const Region& region, int kind)
{
    const int cx = region.simulated.capitalx;
    const int cy = region.simulated.capitaly;
    const bool hasCapital = cx != 0 || cy != 0;
    uint32_t chosen = 0;
    int best = 0;
    bool found = false;
    for (const CUnitList* unit : unitsOwnedBy(world, region.index)) {
        if (!isKeyStructure(world, *unit, kind))
            continue;
        if (!hasCapital)
            return unit->position;
        const int d = keyHexDistance(world, packedHexX(unit->position), packedHexY(unit->position), cx, cy);
        // The strict comparison keeps the earlier unit on equal distances, so the result depends
        // on the order of the owner's list.
        if (!found || d < best) {
            best = d;
            chosen = unit->position;
            found = true;
        }
    }
    if (!found && kind == 0)
        chosen = packHex(cx, cy);
    return chosen;
}

// Tries the stored hex first and searches the region's units only when that no longer serves. What
// the search finds goes to result alone; keyHexes is not updated here.
void Region::keyHex(World& world, uint32_t& result, int kind)
{
    result = 0;
    if (kind < 0 || kind > 2)
        return;
    const uint32_t cached = keyHexes[kind];
    if (cached != 0) {
        if (packedHexX(cached) == 0) {
            result = cached;
            return;
        }
        const Hex* hex = world.hexAt(packedHexX(cached), packedHexY(cached));
        // A stored hex can go stale: it must still belong to this region and still hold a key
        // structure of the wanted kind.
        if (hex && hex->owner == index)
            for (const CUnitList* u = world.unitFromHandle(hex->units); u; u = u->nextInHex)
                if (isKeyStructure(world, *u, kind)) {
                    result = cached;
                    return;
                }
    }
    result = searchKeyHex(world, *this, kind);
}

// Runs twice for one command: the immediate run only shows the new coordinates, while the
// simulated run (flag 1) also sends the news and retypes the cities.
void moveCapitalCommand(World& world, Region& region, int flag, uint32_t hex)
{
    const bool sim = flag == 1;
    const Hex* target = world.hexAt(packedHexX(hex), packedHexY(hex));
    if (!target || target->owner != region.index || !(target->flags & kHexUrban)) {
        // Refused: the simulated run takes back what the immediate run showed.
        if (sim) {
            region.immediate.capitalx = region.simulated.capitalx;
            region.immediate.capitaly = region.simulated.capitaly;
        }
        return;
    }
    RegionBlock& block = region.block(sim);
    // The old place is read before it is overwritten, since the news and the retyping of the
    // former capital both need it.
    const int oldx = block.capitalx;
    const int oldy = block.capitaly;
    if (sim && (oldx != 0 || oldy != 0)) {
        const int ids[4] = {kNewsCapitalMoved, kNewsCapitalMoved, kNewsCapitalMoved, kNewsCapitalMoved};
        const uint32_t args[4] = {region.index, hex, packHex(oldx, oldy), 0};
        broadcastNews(world, region.index, ids, args);
    }
    // Must come before the retyping, which compares each city with the simulated capital: the new
    // one then matches and becomes the capital type, while the old one no longer matches and is
    // sized by its population.
    block.capitalx = packedHexX(hex);
    block.capitaly = packedHexY(hex);
    if (!sim)
        return;
    retypeCityOn(world, target);
    if (oldx != 0 || oldy != 0)
        retypeCityOn(world, world.hexAt(oldx, oldy));
}

// The immediate run only records the wish as pending; the simulated run puts it into force. Type 0
// is stored as pending but never becomes the region's government type.
void Region::setGovType(int flag, uint32_t govType)
{
    // Peers send this: only the six government types exist.
    if (govType > 5)
        return;
    block(flag == 1).pendingGovType = uint8_t(govType);
    if (flag != 1 || govType == 0)
        return;
    govtype = uint8_t(govType);
    simulated.pendingGovType = 0;
    // Clears the shown wish only if it is the one just carried out. If 2 and then 4 were asked
    // for, the run of 2 leaves the pending 4 standing.
    if (immediate.pendingGovType == govType)
        immediate.pendingGovType = 0;
}

// Any flag other than 0 selects the simulated block here, whereas setGovType and
// moveCapitalCommand take only 1 for it. An index past the array changes nothing.
void Region::adjustBlockByte(int flag, uint32_t index, int32_t amount)
{
    RegionBlock& b = block(flag != 0);
    if (index >= sizeof b.categoryBytes)
        return;
    // A byte: a sum below 0 becomes 0 and one above 255 stays at 255 instead of wrapping. The
    // amount comes from a command: summed in 64 bits, no amount overflows.
    const int64_t sum = int64_t(b.categoryBytes[index]) + amount;
    b.categoryBytes[index] = uint8_t(std::clamp<int64_t>(sum, 0, 255));
}
