// The arrival and notices stage of a free unit's minute step: the computer setting, the
// unit's own withdrawals, the notices to its computer player and the at-base mark.
#include <algorithm>

#include "military/facilities.h"
#include "military/hex_path.h"
#include "military/hex_units.h"
#include "military/unit_movement.h"
#include "military/unit_routes.h"
#include "military/unit_orders.h"
#include "military/unit_stages.h"
#include "military/unit_types.h"
#include "world/game_setup.h"
#include "world/region.h"
#include "world/region_notices.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

constexpr uint32_t kUnitWithdrawing = 0x800000;
constexpr uint32_t kUnitAtBase = 0x100000;
constexpr uint32_t kUnitStockNoticed = 0x10000000;   // in stateFlags2

int setting(const UnitOrder& o, int index) { return int((o.settings >> (2 * index)) & 3); }

void withdraw(World& world, CUnitList& u, uint32_t marks)
{
    resetWholeOrder(world, u, 1);
    u.simOrder.orderFlags |= marks;
    u.stateFlags |= kUnitWithdrawing | 0x1;
}

bool hasLoad2Room(const UnitType& t, const CUnitList& u) { return typeLoad2PerItem(t) * u.itemCount > 0.0f; }

// Steps 3 to 5.1: the unit's own withdrawals (the holding search is not part of this).
void withdrawals(UnitStepFrame& f, const UnitType& t)
{
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    if (f.withdrawalPressure <= 50 || (o.optionFlags & 0x40000000))
        return;
    const float s = float(setting(o, 8));
    const bool underStrength = u.itemCount < (0.8f - 0.2f * s) * u.fullCount;
    if (u.carrierKind == 1) {
        if ((o.destHex == o.stepHex && o.destHex != 0) || (u.stateFlags & kUnitWithdrawing))
            return;
        if (underStrength)
            withdraw(f.world, u, 0x2000006);
        else if (hasLoad2Room(t, u) && u.load2 < 1.0f && !u.carrier && !u.nextCarried && !(o.orderFlags & 0x8000))
            withdraw(f.world, u, 0x2000002);
        return;
    }
    if (t.classByte == 0 || (o.orderFlags & 0x4))
        return;
    const bool canFire = u.load1 >= 0.99f * typeShotLoadPerItem(t) * u.itemCount;
    const bool cannotFight = (t.flags & 0x20000000) || !canFire || (typeAttack(t, 0) == 0 && typeAttack(t, 1) == 0) ||
                             (u.stateFlags & 0x40000);
    if (!(u.stateFlags & kUnitWithdrawing) && hasLoad2Room(t, u) && u.load2 < 1.0f && !u.carrier && !u.nextCarried &&
        u.unitClass != 1 && u.unitClass != 3 && cannotFight)
        withdraw(f.world, u, 0x2000002);
    if (u.stateFlags & kUnitWithdrawing)
        return;
    // Press on, or hold (the holding search is not part of this stage yet).
    const bool pressOn = underStrength || (canFire && (f.supplyLevel < 4 || !f.holdMark)) ||
                         (u.carrierKind == 2 && o.kind == 0 && u.load0 < 0.7f * typeLoad0PerItem(t) * u.itemCount);
    if (!pressOn)
        return;
    if (!(u.stateFlags & kUnitAtBase) && u.defenceBonus < 6) {
        if (underStrength || u.carrierKind != 0) {
            withdraw(f.world, u, 0x2000006);
        } else if (f.supplyLevel == 0) {
            resetWholeOrder(f.world, u, 1);
            u.simOrder.orderFlags |= 0x2000002;
            u.stateFlags |= 0x1;
        }
    }
    // The land notices, once until the mark is cleared.
    if (u.carrierKind == 0 && !(u.stateFlags2 & kUnitStockNoticed) && ((u.simOrder.orderFlags & 0x8000) || canFire) &&
        hasLocalComputerPlayer(f.world, u.owner)) {
        pushRegionNotice(f.world, u.owner, 2, 2000, 24, u.position, 0);
        pushRegionNotice(f.world, u.owner, 3, 5000, 12, u.position, 0);
        u.stateFlags2 |= kUnitStockNoticed;
    }
}

// Step 7: the stock notice, once until the mark is cleared.
void stockNotice(UnitStepFrame& f, const UnitType& t)
{
    CUnitList& u = f.unit;
    if ((u.stateFlags2 & kUnitStockNoticed) || (f.supplyLevel >= 4 && f.holdMark) ||
        !(u.load0 < 0.2f * typeLoad0PerItem(t) * u.itemCount))
        return;
    const int kind = u.carrierKind == 0 ? 3 : (u.carrierKind == 2 ? 6 : 0);
    if (kind && hasLocalComputerPlayer(f.world, u.owner))
        pushRegionNotice(f.world, u.owner, kind, 5000, 12, u.position, 0);
    u.stateFlags2 |= kUnitStockNoticed;
}

bool liveFacility(const CUnitList& v)
{
    return (v.stateFlags & kUnitPlaced) && !(v.stateFlags & (kUnitRemoved | kUnitExcluded)) && v.unitType != 0 &&
           !(v.simOrder.statusBits & kOrderStatusReserve);
}

// The at-base mark from the facilities on the unit's hex.
void refreshAtBase(UnitStepFrame& f, const UnitType& t)
{
    CUnitList& u = f.unit;
    const UnitOrder& o = u.simOrder;
    if (!f.holdMark && (u.stateFlags & 0x1100000) != 0x1100000) {
        u.stateFlags &= ~kUnitAtBase;
        return;
    }
    if (!f.hex)
        return;
    if (u.carrierKind == 1) {
        if (o.orderFlags & 0x808000) {
            u.stateFlags &= ~kUnitAtBase;
            return;
        }
        bool found = false;
        for (const CUnitList* v = firstUnitInHex(f.world, *f.hex); v && !found; v = v->nextInHex) {
            const UnitType* vt = liveFacility(*v) ? unitTypeById(f.world, v->unitType) : nullptr;
            found = vt && (t.classByte == kMoveClassRocket ? (vt->flags & 0x100) != 0 : (vt->flags2 & 0x10) != 0);
        }
        if (found && !(u.stateFlags & 0x100))
            u.stateFlags |= kUnitAtBase;
        else if (!found && !(u.stateFlags & 0x1000000))
            u.stateFlags &= ~kUnitAtBase;
        return;
    }
    if (!(o.orderFlags & 0x40000000) && !(u.stateFlags & kUnitAtBase) && u.carrierKind != 2)
        return;
    u.stateFlags &= ~kUnitAtBase;
    if ((u.stateFlags & 0x100) || (o.orderFlags & 0x808000))
        return;
    if (u.carrierKind == 0 || u.carrierKind == 3) {
        for (const CUnitList* v = firstUnitInHex(f.world, *f.hex); v; v = v->nextInHex)
            if (liveFacility(*v) && v->kind == kBaseSlot && !v->carrier) {
                u.stateFlags |= kUnitAtBase;
                break;
            }
    }
}


// The facing sector of an angle (radians): the neighbour direction it points to.
int facingSector(float facing)
{
    constexpr float kPi = 3.14159265f;
    float a = facing < 0.0f ? facing + 2.0f * kPi : facing;
    if (a < kPi / 6.0f || a >= 11.0f * kPi / 6.0f) return 1;
    if (a < kPi / 2.0f) return 2;
    if (a < 5.0f * kPi / 6.0f) return 5;
    if (a < 7.0f * kPi / 6.0f) return 4;
    if (a < 3.0f * kPi / 2.0f) return 3;
    return 0;
}

bool aliveUnit(const CUnitList& v)
{
    return !(v.stateFlags & kUnitRemoved) && v.unitType != 0 && !(v.simOrder.statusBits & kOrderStatusReserve);
}

// A fit, visible unit of a region at war with the region stands on the hex or next to it.
bool enemyNear(World& world, const Hex& n, int region)
{
    const Region* r = world.region(region);
    if (!r)
        return false;
    for (int d = 0; d < 6; ++d) {
        const Hex* h = hexNeighbourOf(world, n, d);
        if (!h)
            continue;
        for (const CUnitList* v = firstUnitInHex(world, *h); v; v = v->nextInHex)
            if (!(v->stateFlags & (kUnitPlaced | 0x20)) && aliveUnit(*v) && v->owner != region &&
                r->simulated.atWar.has(v->owner) && unitSeenBy(world, *v, region))
                return true;
    }
    return false;
}

// Step 8: the units above the hex's allowance move off to the least crowded open neighbours.
void disperseOverfill(UnitStepFrame& f)
{
    CUnitList& u = f.unit;
    if (!(u.stateFlags & 0x10000000) || !f.hex)
        return;
    World& world = f.world;
    Hex& hex = *f.hex;
    int count = 0;
    bool airBase = false;
    for (CUnitList* v = firstUnitInHex(world, hex); v; v = v->nextInHex) {
        if (liveFacility(*v))
            if (const UnitType* vt = unitTypeById(world, v->unitType); vt && (vt->flags & 0x100) && typeDeckCapacity(*vt))
                airBase = true;
        if (v->unitClass != u.unitClass || !aliveUnit(*v) || (v->stateFlags & (kUnitPlaced | 0x800 | 0x20)) ||
            !unitSeenBy(world, *v, u.owner))
            continue;
        if (v->owner == u.owner)
            v->stateFlags &= ~0x10000000u;
        if (!(v->stateFlags & 0x100))
            ++count;
    }
    int excess = count - ((u.unitClass == 1 && airBase) ? 14 : 7);
    if (excess <= 0)
        return;
    const int moveClass = u.unitClass == 0 ? 0 : (u.unitClass == 1 ? kMoveClassAir : kMoveClassSea);
    int room[6] = {}, crowd[6] = {};
    for (int d = 0; d < 6; ++d) {
        const Hex* n = hexNeighbourOf(world, hex, d);
        if (!n || enemyNear(world, *n, u.owner))
            continue;
        if (n->unitBits & (1u << (u.unitClass & 3)))
            for (const CUnitList* v = firstUnitInHex(world, *n); v; v = v->nextInHex)
                if (!(v->stateFlags & (kUnitPlaced | 0x20)) && aliveUnit(*v) && v->unitClass == u.unitClass)
                    ++crowd[d];
        const size_t t = n->terrainType();
        room[d] = t < world.terrainTypes.size() ? world.terrainTypes[t].moveCost[moveClass] : 0;
        if (!room[d] && moveClass != kMoveClassAir && hexFacilityInSlot(world, *n, kBaseSlot, true))
            room[d] = 1;
        if (!room[d] && moveClass != kMoveClassSea &&
            ((n->flags & 0x08) || hexSlotType(*n, 0) != 0 || hexSlotType(*n, 1) != 0))
            room[d] = 1;
    }
    for (int pass = 0; pass < 2 && excess > 0; ++pass) {
        for (CUnitList* v = firstUnitInHex(world, hex); v && excess > 0; v = v->nextInHex) {
            if ((v->stateFlags & (kUnitPlaced | 0x800 | 0x20 | 0x100)) || !aliveUnit(*v) || v->unitClass != u.unitClass ||
                v->owner != u.owner)
                continue;
            const UnitOrder& o = v->simOrder;
            if (o.orderFlags & 0xFF0000) {
                if (pass == 0)
                    --excess;
                continue;
            }
            const UnitType* vt = unitTypeById(world, v->unitType);
            if (!vt || (o.orderFlags & 0x60000020) || v->unitType == 6001)
                continue;
            if (pass == 0) {
                if (v->carrierKind == 1 ? vt->classByte == kMoveClassRocket
                                        : ((o.orderFlags & 0x40000000) || (v->stateFlags & kUnitAtBase) ||
                                           (v->unitClass != 1 && v->unitClass != 3 &&
                                            ((vt->flags & 0x20000000) ||
                                             v->load1 < 0.99f * typeShotLoadPerItem(*vt) * v->itemCount ||
                                             typeAttack(*vt, 0) + typeAttack(*vt, 1) == 0 ||
                                             (v->stateFlags & 0x40000)))))
                    continue;
            }
            const int face = facingSector(v->facing);
            const int offsets[6] = {0, 1, -1, 2, -2, 3};
            int best = -1;
            for (int off : offsets) {
                int r = ((face + off) % 6 + 6) % 6;
                if (face <= 2 && r >= 3)
                    r = 8 - r;
                else if (face >= 3 && r <= 2)
                    r = 2 - r;
                if (room[r] && (best < 0 || crowd[r] < crowd[best]))
                    best = r;
            }
            if (best < 0)
                best = face;
            ++crowd[best];
            const Hex* target = hexNeighbourOf(world, hex, best);
            if (!target)
                continue;
            // Sent with a route, so that the unit really moves off.
            stopUnit(world, *v, hexPackedPosition(world, *target), 1, 1);
            --excess;
        }
    }
}

} // namespace

StageResult arrivalStage(UnitStepFrame& frame)
{
    CUnitList& u = frame.unit;
    const UnitType* t = frame.type ? frame.type : unitTypeById(frame.world, u.unitType);
    if (!t)
        return StageResult::Continue;
    if (u.timerArrival == 0) {
        Region* owner = frame.owner ? frame.owner : frame.world.region(u.owner);
        if (owner && owner->status == kRegionComputer && setting(u.simOrder, 8) != 1 &&
            frame.world.setup.head.difficulty[0] > 1)
            u.simOrder.settings = (u.simOrder.settings & ~(3u << 16)) | (1u << 16);
        withdrawals(frame, *t);
        stockNotice(frame, *t);
        disperseOverfill(frame);
    }
    if (u.timerList == 0)
        refreshAtBase(frame, *t);
    return StageResult::Continue;
}
