// The arrival and notices stage of a free unit's minute step: the computer setting, the
// unit's own withdrawals, the notices to its computer player and the at-base mark.
#include <algorithm>

#include "military/facilities.h"
#include "military/hex_units.h"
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
    const bool cannotFight = (t.flags & 0x20000000) || u.load1 < 0.99f * typeShotLoadPerItem(t) * u.itemCount ||
                             (typeAttack(t, 0) == 0 && typeAttack(t, 1) == 0) || (u.stateFlags & 0x40000);
    if (!(u.stateFlags & kUnitWithdrawing) && hasLoad2Room(t, u) && u.load2 < 1.0f && !u.carrier && !u.nextCarried &&
        u.unitClass != 1 && u.unitClass != 3 && cannotFight)
        withdraw(f.world, u, 0x2000002);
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
    }
    if (u.timerList == 0)
        refreshAtBase(frame, *t);
    return StageResult::Continue;
}
