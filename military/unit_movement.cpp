// Map point geometry, headings and stopping a unit.
#include "military/unit_movement.h"

#include "military/hex_path.h"
#include "military/unit_orders.h"
#include "military/unit_routes.h"
#include "military/unit_transfer.h"
#include "military/unit_types.h"
#include "platform/floatmode.h"
#include "world/hex.h"
#include "world/hex_path_record.h"
#include "world/unit_record.h"
#include "world/world.h"

void hexCentre(uint32_t hex, float& x, float& y)
{
    const int hx = packedHexX(hex), hy = packedHexY(hex);
    // Column 3, row 2 gives (66, 55); column 2, row 2 gives (48, 44).
    x = float(18 * hx + 12);
    y = float(22 * hy + 11 - ((hx & 1) == 0 ? 11 : 0));
}

uint32_t hexAtPoint(const World& world, float fx, float fy)
{
    const int width = world.header.width, height = world.header.height;
    const bool wraps = (world.header.flags & kMapWrapsEastWest) != 0;
    // A NaN is unequal to itself and is turned away here, before the wrapping loops and the
    // integer conversion.
    if (width <= 0 || !(fx == fx) || !(fy == fy))
        return 0;
    const float span = float(width * 18);
    if (wraps) {
        while (fx < 0.0f) fx += span;
        while (fx >= span) fx -= span;
    }
    if (fx + 0.5f < 0.0f || fy + 0.5f < 0.0f || fx > 1.0e6f || fy > 1.0e6f)
        return 0;
    const int px = plat::floatToInt(fx + 0.5f), py = plat::floatToInt(fy + 0.5f);
    // The map is cut into cells 18 wide and 11 high, half a hex row each. Only the left 6 units of
    // a cell can belong to the column before. For (66, 55), c is 3, h is 5 and e is -1, so the row
    // is 2.
    int c = px / 18;
    const int rx = px % 18;
    const int h = py / 11, ry = py % 11;
    int e = (c & 1) ? -1 : 0;
    if (rx < 6) {
        // The parity tells which way the slanted edge runs through the cell; a point left of it
        // moves one column back. The tests on ry also avoid a division by zero.
        if (((e + h + 1) & 1) != 0) {
            if (ry > 0 && float(rx) / float(ry) < 6.0f / 11.0f) {
                --c;
                e = 0;
            }
        } else if (ry == 0 || float(rx) / float(11 - ry) < 6.0f / 11.0f) {
            --c;
            e = -1;
        }
    }
    const int row = (e + h + 1) / 2;
    if (row < 0 || row >= height)
        return 0;
    if (c < 0 || c >= width) {
        if (!wraps)
            return 0;
        // A step back from column 0 leaves c at -1, which becomes width - 1.
        c = (c % width + width) % width;
    }
    return packHex(c, row);
}

// Expects radians already brought into 0..2 pi: -1.0 would give 1, while the same heading
// normalised, about 303 degrees, gives 0.
int sectorDirection(float a)
{
    constexpr float kDeg = 0.017453292f;
    if (a < 30.0f * kDeg) return 1;
    if (a < 90.0f * kDeg) return 2;
    if (a < 150.0f * kDeg) return 5;
    if (a < 210.0f * kDeg) return 4;
    if (a < 270.0f * kDeg) return 3;
    if (a < 330.0f * kDeg) return 0;
    return 1;
}

float normaliseAngle(float a)
{
    if (!(a == a))
        return 0.0f;
    while (a < 0.0f) a += kTwoPi;
    while (a >= kTwoPi) a -= kTwoPi;
    return a;
}

void stopUnit(World& world, CUnitList& unit, uint32_t hex, int second, int restart)
{
    if (restart) {
        startUnitRoute(world, unit, hex, second != 0, true);
        return;
    }
    UnitOrder& o = unit.simOrder;
    unit.nextHex = 0;
    o.destHex = 0;
    o.stateFlags &= ~0xFFu;
    // Only the second route is freed here; unit.path is left alone.
    freeHexPath(unit.path2);
    countOrderEdit(unit, 1);
}

void stepUnitTowards(World& world, CUnitList& unit, uint32_t hex)
{
    // Class 1 units follow their own movement step, and `hex` plays no part in it.
    if (unit.unitClass == 1) {
        int scratch = 0;
        advanceUnitMovement(world, unit, &scratch, 0, 0);
        return;
    }
    if (hex == 0 || unit.position == 0 || hex == unit.position)
        return;
    const UnitType* t = unitTypeById(world, unit.unitType);
    if (!t)
        return;
    uint32_t best = 0;
    // Starting from the present distance means only a strictly nearer neighbour is taken. Between
    // equals the lower direction wins, and with none nearer the unit gets no new route.
    int bestDistance = hexDistance(world, unit.position, hex);
    for (int d = 0; d < 6; ++d) {
        const uint32_t n = neighbourHex(world, unit.position, d);
        if (n == 0 || hexMoveCost(world, *t, n) <= 0)
            continue;
        const Hex* h = world.hexAt(packedHexX(n), packedHexY(n));
        if (!h || !hasPassage(world, unit, h->owner))
            continue;
        const int distance = hexDistance(world, n, hex);
        if (distance < bestDistance) {
            best = n;
            bestDistance = distance;
        }
    }
    if (best != 0)
        stopUnit(world, unit, best, 0, 1);
}
