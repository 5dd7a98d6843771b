// The merge and split stage of a free unit's minute step: folding a partner of the same
// type into the unit, and dividing the unit into two halves.
#include <algorithm>
#include <cmath>

#include "military/hex_units.h"
#include "military/unit_combat.h"
#include "military/unit_movement.h"
#include "military/unit_orders.h"
#include "military/unit_schedule.h"
#include "military/unit_stages.h"
#include "military/unit_transfer.h"
#include "military/unit_types.h"
#include "nation/production_queue.h"
#include "world/commands.h"
#include "world/session_state.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

constexpr uint32_t kRequestMerge = 0x4000000;
constexpr uint32_t kRequestSplit = 0x2000000;
constexpr float kMergeLimit = 1.75f;   // of the standard size
constexpr float kSplitLimit = 0.9f;

// The fire delay a unit's values give it; the defence bonus starts again from 0.
void applyFireDelay(CUnitList& u, const UnitType& t)
{
    if (u.unitClass == 2 || u.unitClass == 3) {
        u.fireDelay = uint8_t(std::min(int(u.fireDelay) + 2, 250));
    } else if (u.unitClass == 0) {
        const float q = std::sqrt(u.condition + 0.1f) * std::sqrt(u.condition2 + 0.1f) *
                        std::pow(u.experience + 1.0f, 0.25f);
        const float v = 0.5f * (35.0f / q - 9.0f * u.alertness) /
                        (1.0f + 0.1f * float(std::min<int>(typeFireRate(t), 10)));
        u.fireDelay = uint8_t(std::min<long>(std::lround(std::max(v, 2.0f)), 250));
    }
    u.defenceBonus = 0;
}

float weighted(float a, float na, float b, float nb)
{
    const float n = na + nb;
    return n > 0.0f ? (a * na + b * nb) / n : a;
}

bool mergeable(const CUnitList& u, const CUnitList* p)
{
    return p && p != &u && !(p->stateFlags & kUnitRemoved) && p->unitType != 0 &&
           !(p->simOrder.statusBits & kOrderStatusReserve) && p->owner == u.owner && p->unitType == u.unitType;
}

void merge(World& world, CUnitList& u, const UnitType& t, float standard)
{
    CUnitList* p = world.findUnitById(u.simOrder.linkedUnit);
    if (!mergeable(u, p)) {
        resetWholeOrder(world, u, 1);
        return;
    }
    if (p->position != u.position || u.itemCount + p->itemCount > kMergeLimit * standard)
        return;   // the request waits
    const float n1 = u.itemCount, n2 = p->itemCount;
    u.condition = weighted(u.condition, n1, p->condition, n2);
    u.experience = weighted(u.experience, n1, p->experience, n2);
    u.condition2 = weighted(u.condition2, n1, p->condition2, n2);
    u.wear = weighted(u.wear, n1, p->wear, n2);
    u.alertness = weighted(u.alertness, n1, p->alertness, n2);
    applyFireDelay(u, t);
    u.itemCount = n1 + n2;
    u.load0 += p->load0;
    u.load1 += p->load1;
    u.load2 += p->load2;
    u.stateFlags &= ~0x4000000u;
    u.fullCount = std::max(u.fullCount + p->fullCount, 1.5f * standard);
    recomputeUnitStrength(u);

    p->strength = p->effectiveStrength = 0.0f;
    p->load0 = p->load1 = p->load2 = 0.0f;
    p->itemCount = 0.0f;
    p->stateFlags2 &= ~0x40000000u;
    // The partner's riders join the unit, in front of its own.
    if (CUnitList* first = p->nextCarried) {
        CUnitList* last = first;
        for (CUnitList* c = first; c; c = c->nextCarried) {
            c->carrier = &u;
            last = c;
        }
        last->nextCarried = u.nextCarried;
        u.nextCarried = first;
        p->nextCarried = nullptr;
    }
    removeUnit(world, *p, 1);
    resetWholeOrder(world, u, 1);
}

void split(World& world, CUnitList& u, const UnitType& t, float standard)
{
    if (u.itemCount < kSplitLimit * standard) {
        if (u.fullCount < kSplitLimit * standard)
            resetWholeOrder(world, u, 1);
        return;
    }
    Region* neutral = world.region(0);
    Region* owner = world.region(u.owner);
    if (!neutral || !owner)
        return;   // no id source or no owner: the request waits
    neutral->commandCounter += 1;
    GameCommand made{};
    made.id = neutral->commandCounter & 0xFFFFFFu;
    made.a0 = uint32_t(u.unitType);
    made.a1 = floatWord(u.fullCount * 0.5f);
    made.position = u.position;
    createUnitInProduction(world, *owner, made);
    CUnitList* n = world.findUnitById(made.id);
    if (!n)
        return;
    n->stateFlags &= ~kUnitPending;
    n->workLeft = 0.0f;
    n->simOrder.statusBits &= ~(kOrderStatusReserve | kOrderStatusArriving);
    n->simOrder.stateFlags = 0;
    fileUnit(world, ScheduleTableKind::Active, *n);
    updateMovementValues(world, *n, false);
    if (Hex* hex = unitHex(world, *n))
        unlinkUnitFromHex(world, *hex, *n);
    resolveFire(world, *n, u.position, 0);
    n->simOrder.optionFlags = u.simOrder.optionFlags;
    n->simOrder.settings = u.simOrder.settings;
    n->simOrder.stepHex = u.simOrder.stepHex;
    n->facing = n->facingTarget = u.facing;
    stopUnit(world, *n, u.simOrder.targetHex, 0, 1);

    n->condition = u.condition;
    n->experience = u.experience;
    n->condition2 = u.condition2;
    n->wear = u.wear;
    n->alertness = u.alertness;
    applyFireDelay(*n, t);
    const float half = u.itemCount * 0.5f;
    n->itemCount = u.itemCount = half;
    n->load0 = u.load0 = u.load0 * 0.5f;
    n->load1 = u.load1 = u.load1 * 0.5f;
    n->load2 = u.load2 = u.load2 * 0.5f;
    n->fullCount = u.fullCount = u.fullCount * 0.5f;
    recomputeUnitStrength(u);
    recomputeUnitStrength(*n);
    resetWholeOrder(world, u, 1);
    resetWholeOrder(world, *n, 1);
    n->viewOrder = n->simOrder;
    sessionState().requestRefresh();
}

} // namespace

StageResult mergeSplitStage(UnitStepFrame& frame)
{
    World& world = frame.world;
    CUnitList& u = frame.unit;
    const UnitType* t = frame.type ? frame.type : unitTypeById(world, u.unitType);
    if (!t)
        return StageResult::Continue;
    const float standard = standardSizeOf(world, *t);
    if (u.simOrder.typeBits & kRequestMerge)
        merge(world, u, *t, standard);
    if (u.simOrder.typeBits & kRequestSplit)
        split(world, u, *t, standard);
    return StageResult::Continue;
}
