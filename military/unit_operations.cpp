// Operations on single unit records.
#include "military/unit_operations.h"

#include <cstring>

#include "world/hex_path_record.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "military/facility_commands.h"
#include "military/unit_routes.h"
#include "military/unit_schedule.h"
#include "military/unit_types.h"
#include "world/region.h"

void freeUnitPath(HexPath*& path) { freeHexPath(path); }

// Overwrites the shared fields but keeps the destination's own handle, by which the world finds
// it. Links, name and id that must differ between units are for the caller to reset, as
// createUnitCopy does.
void unitRecordCopy(CUnitList& destination, const CUnitList& source)
{
    const uint32_t handle = destination.handle;
    static_cast<CUnitFields&>(destination) = static_cast<const CUnitFields&>(source);
    destination.handle = handle;
}

// Binds a record to a type: the fields are reset under the unit lock, then a simulated unit is
// filed in the active schedules. An unknown type still gives a reset record, with no work left and
// no type flags.
void initUnitFromType(World& world, CUnitList& unit, bool simulated, int typeId, uint8_t kind)
{
    const UnitType* t = unitTypeById(world, typeId);
    {
        plat::Lock lock(world.unitLock);
        unit.unitType = int16_t(typeId);
        freeHexPath(unit.path2);
        freeHexPath(unit.path);
        unit.stateFlags = 0;
        unit.stateFlags2 = 0;
        unit.editsInFlight = 0;
        unit.wear = 0;
        unit.strength = unit.effectiveStrength = 0;
        unit.experience = 0;
        unit.alertness = 0;
        unit.carrier = nullptr;
        unit.nextCarried = nullptr;
        unit.moveRate = unit.moveRatePerHex = unit.speedFactor = 0;
        unit.moveMinutes = 0;
        unit.actionTimers[0] = unit.actionTimers[1] = 0;
        unit.actionValue = 0;
        unit.actionMark = 0;
        unit.nextHex = 0;
        unit.lastOrderMinute = world.state.minuteCounter;   // the minute of binding
        unit.condition = unit.condition2 = 0.8f;
        unit.itemCount = 0;
        unit.fullCount = 1.0f;
        unit.workLeft = t ? typeBuildWorkPerItem(*t) : 0.0f;
        // The state flags were zeroed above, so these bits come from the type alone. They must be
        // set before the target mask and schedule words below, which depend on kUnitPlaced.
        if (t) {
            if (t->flags & kTypeFacility) unit.stateFlags |= kUnitPlaced;
            if (t->flags & kTypeMissile) unit.stateFlags |= kUnitTypeFlag800;
            if (t->flags2 & 0x1) unit.stateFlags |= kUnitTypeFlag1000;
            unit.category = t->unitCategory;
            unit.unitClass = typeClassGroup(*t);
            unit.carrierKind = typeCarrierKind(*t);
        }
        unit.kind = kind;
        // Only the order of the chosen side is replaced; a simulated unit's view order follows at
        // the end.
        UnitOrder& o = simulated ? unit.simOrder : unit.viewOrder;
        o = UnitOrder{};
        o.statusBits = kOrderStatusReserve | kOrderStatusArriving;
        o.targetClassMask = (unit.stateFlags & kUnitPlaced) ? 0x1F : 0x0F;
        if (unit.stateFlags & kUnitPlaced)
            std::memset(unit.scheduleWords, 0xFF, sizeof unit.scheduleWords);
    }
    if (!simulated)
        return;
    // Filing happens after the lock's block has closed. Type 0 stands for no unit and is not
    // filed.
    if (typeId != 0)
        fileUnit(world, ScheduleTableKind::Active, unit);
    // The view takes over the simulated order only while no edits are in flight, so a pending edit
    // is not overwritten.
    if (unit.editsInFlight == 0)
        unit.viewOrder = unit.simOrder;
}

namespace {

constexpr int kTypeBaseShare = 352;   // a row of this type adds a unit to its hex's base

void insertUnit(World& world, CUnitList* unit)
{
    plat::Lock lock(world.unitLock);   // lookups walk the list from other threads
    CLListItem::addsorted(world.units, unit);
}

// A facility row's text names its hex.
void nameFacilityHex(World& world, CUnitList& unit, Hex* hex, TextHandle& text)
{
    // This function takes over the text: it either moves to the hex, with `text` set to 0, or is
    // freed at the end.
    if (!text)
        return;
    if (hex && unit.kind == kUnitKindStructure && (unit.stateFlags & kUnitPlaced) && unit.position != 0) {
        // A hex without a name of its own takes the handle and gets flag 0x80.
        if (!(hex->flags & 0x80) || hex->text == 0) {
            plat::Lock lock(world.hexNameLock);
            hex->text = text;
            hex->flags |= 0x80;
            text = 0;
        } else if (std::strcmp(recordText(hex->text) ? recordText(hex->text) : "", recordText(text) ? recordText(text) : "") != 0) {
            plat::Lock lock(world.hexNameLock);
            freeRecordText(hex->text);
            hex->text = text;
            text = 0;
        } else {
            renameHex(world, *hex, recordText(text));
        }
    }
    freeRecordText(text);
}

} // namespace

// Turns a row just read into a stored and listed unit. The row's pendingCount says how many units
// it stands for, and is used up here by adding missiles or by splitting off copies. None is
// returned for an empty pointer, a failed store, or a base share row, which only adds to another
// unit.
CUnitList* createUnitCopy(World& world, std::unique_ptr<CUnitList> owned)
{
    if (!owned)
        return nullptr;
    // A row's place name waits where the type reference will stand.
    TextHandle placeName = 0;
    std::memcpy(&placeName, owned->rest + unit_image::kPlaceName, sizeof placeName);
    // Clearing the bytes leaves placeName as the one holder of the handle, so every later path
    // must free it or pass it on.
    std::memset(owned->rest + unit_image::kPlaceName, 0, sizeof placeName);
    const UnitType* t = unitTypeById(world, owned->unitType);
    const bool facilityType = t && (t->flags & kTypeFacility);
    if (t) {
        owned->category = t->unitCategory;
        owned->unitClass = typeClassGroup(*t);
        owned->carrierKind = typeCarrierKind(*t);
        if (facilityType) owned->stateFlags |= kUnitPlaced;
        if (t->flags & kTypeMissile) owned->stateFlags |= kUnitTypeFlag800;
    }
    // Ownership passes to the world here; from now on only `unit` may be used, not `owned`.
    CUnitList* unit = world.storeUnit(std::move(owned));
    if (!unit) {
        freeRecordText(placeName);
        return nullptr;
    }
    // A row with no pending count, other than a facility, is listed with its counts and orders as
    // read.
    if (unit->pendingCount == 0.0f && !facilityType) {
        freeRecordText(placeName);
        insertUnit(world, unit);
        return unit;
    }
    const int width = world.header.width;
    int x = packedHexX(unit->position);
    // With a width of 100, column -1 becomes 99 and 103 becomes 3.
    if (width > 0)
        x = ((x % width) + width) % width;
    const int y = packedHexY(unit->position);
    Hex* hex = world.hexAt(x, y);
    if (unit->unitType == kTypeBaseShare) {
        // The share goes to the first live structure on the hex, which must already be in the
        // hex's unit list. The row's own unit is set to type 0 and not listed.
        if ((x != 0 || y != 0) && hex)
            for (CUnitList* u = world.unitFromHandle(hex->units); u; u = u->nextInHex)
                if ((u->stateFlags & kUnitPlaced) && !(u->stateFlags & kUnitRemoved) && u->unitType != 0 &&
                    u->kind == kUnitKindStructure) {
                    u->pendingCount += 1.0f;
                    break;
                }
        unit->unitType = 0;
        freeRecordText(placeName);
        return nullptr;
    }
    nameFacilityHex(world, *unit, hex, placeName);
    if (facilityType && hex) {
        // A facility belongs to whoever owns its hex, whatever owner the row gave.
        unit->owner = hex->owner;
        unit->hexClassBits = hex->unitBits;
    }
    if (!t) {
        insertUnit(world, unit);
        return unit;
    }
    // The full count must be settled first, as an empty item count is filled from it.
    if (unit->fullCount == 0.0f)
        unit->fullCount = float(typeDefaultFullCount(*t));
    if (unit->itemCount == 0.0f)
        unit->itemCount = unit->fullCount;
    if (unit->workLeft > 0.0f) {
        unit->simOrder.statusBits |= kOrderStatusReserve | kOrderStatusArriving;
        // With 0.25 of the work left and a full count of 40, the unit has 30 items. Work of 1 or
        // more leaves none.
        unit->itemCount = (1.0f - std::min(unit->workLeft, 1.0f)) * unit->fullCount;
    }
    // Kept because the field is cleared below, while a loaded value of 1 still has to put the unit
    // in reserve.
    const int16_t loadedEdits = unit->editsInFlight;
    unit->workLeft = 0.0f;
    unit->simOrder.stepHex = unit->position;
    unit->facingTarget = unit->facing;
    unit->simOrder.targetClassMask = facilityType ? 0x1F : 0x0F;
    // Both loads follow the item count as it stands after the reduction for unfinished work.
    unit->load1 = typeLoad1PerItem(*t) * unit->itemCount;
    unit->load0 = typeLoad0PerItem(*t) * unit->itemCount;
    unit->editsInFlight = 0;
    unit->actionMark = 0;
    float c = unit->pendingCount;
    // Cleared before any copying, so the copies do not carry the pending count as well.
    unit->pendingCount = 0.0f;
    if (t->flags & kTypeMissile) {
        // Missiles are not split into several units; the pending count simply raises the item
        // count.
        unit->itemCount += c;
        unit->condition = unit->condition2 = 1.0f;
        unit->alertness = 0.0f;
        unit->viewOrder = unit->simOrder;
        insertUnit(world, unit);
        return unit;
    }
    unit->condition = unit->condition2 = 0.8f;
    unit->alertness = 0.0f;
    if (loadedEdits == 1)
        unit->simOrder.statusBits |= kOrderStatusReserve;
    // Copied after the last change to the status bits, so that both orders start out equal.
    unit->viewOrder = unit->simOrder;
    if (!facilityType) {
        Region* issuer = world.region(unit->owner);
        // Splits the count into units that together hold c times the items. For c = 3, the first
        // copy is scaled by 1.5 and c becomes 1.5; the second stays at full size and c becomes
        // 0.5; the original is then scaled by 0.5. That makes 1.5 + 1 + 0.5 = 3.
        while (c > 1.0f) {
            CUnitList* copy = world.storeUnit(std::make_unique<CUnitList>());
            if (!copy) break;
            unitRecordCopy(*copy, *unit);
            // The copied links describe the original's places in its lists and schedule, so they
            // are cleared before the copy is listed.
            copy->next = copy->prev = nullptr;
            copy->nextInHex = nullptr;
            copy->inHexList = false;
            copy->scheduleEntry = nullptr;
            copy->scheduleArray = nullptr;
            // Each copy owns its own name.
            copy->name = unit->name ? newRecordText(recordText(unit->name) ? recordText(unit->name) : "") : 0;
            if (issuer) {
                issuer->commandCounter = (issuer->commandCounter + 1) & 0xFFFFFF;
                // The region index fills the top 8 bits and the counter the lower 24: region 3
                // with counter 5 gives 0x03000005. The counter wraps to 0 after 0xFFFFFF.
                copy->id = uint32_t(issuer->index) << 24 | issuer->commandCounter;
            }
            if (copy->serial != 0)
                ++copy->serial;
            if (c >= 2.0f) {
                copy->itemCount *= c * 0.5f;
                copy->fullCount *= c * 0.5f;
                c *= 0.5f;
            } else {
                c -= 1.0f;
            }
            insertUnit(world, copy);
        }
        // This is the original's share after the copies; at exactly 1 it keeps its counts.
        if (c > 0.0f && c < 1.0f) {
            unit->itemCount *= c;
            unit->fullCount *= c;
        }
    }
    insertUnit(world, unit);
    return unit;
}

// Adds the unit's own weight, load1, load2 on request, and the chosen riders with all they hold.
// Two items of weight 5 with load1 3, load2 4 and a missile rider weighing 6 give 10 + 3 + 4 + 6 =
// 23.
float carriedLoadTotal(const World& world, const CUnitList& unit, bool withLoad2, bool countCargo, bool countMissiles)
{
    const UnitType* t = unitTypeById(world, unit.unitType);
    const float w = t ? typeWeightPerItem(*t) * unit.itemCount : 0.0f;
    if (unit.stateFlags & kUnitTypeFlag800)
        return w;
    const float b = withLoad2 ? unit.load2 : 0.0f;
    // Riders are chained through the same nextCarried field as their carrier. Stopping at a
    // carried unit keeps the recursion from counting the rest of the chain again for each rider.
    if (unit.carrier || (!countCargo && !countMissiles))
        return w + b + unit.load1;
    float sum = 0.0f;
    for (const CUnitList* c = unit.nextCarried; c; c = c->nextCarried) {
        if (!(c->itemCount > 0.0f))
            continue;
        const bool missile = (c->stateFlags & kUnitTypeFlag800) != 0;
        // Cargo alone leaves missiles out, missiles alone leave all else out, and both together
        // take every rider.
        if ((countCargo && (countMissiles || !missile)) || (countMissiles && !countCargo && missile))
            sum += carriedLoadTotal(world, *c, true, true, true);
    }
    return w + b + sum + unit.load1;
}

// Like carriedLoadTotal, but without the unit's own weight and load1: the example there gives 4 +
// 6 = 10. Riders still count with their weight and, unless they are missiles, their loads.
float carriedLoadSum(const World& world, const CUnitList& unit, bool withLoad2, bool countCargo, bool countMissiles)
{
    float sum = withLoad2 ? unit.load2 : 0.0f;
    if (unit.carrier || (!countCargo && !countMissiles) || !unit.nextCarried)
        return sum;
    for (const CUnitList* c = unit.nextCarried; c; c = c->nextCarried) {
        if (!(c->itemCount > 0.0f))
            continue;
        const UnitType* ct = unitTypeById(world, c->unitType);
        const float weight = ct ? typeWeightPerItem(*ct) * c->itemCount : 0.0f;
        const bool missile = (c->stateFlags & kUnitTypeFlag800) != 0;
        if (countCargo && countMissiles) {
            sum += weight;
            if (!missile)
                sum += carriedLoadSum(world, *c, true, true, true) + c->load1;
        } else if (countCargo) {
            if (!missile)
                sum += carriedLoadSum(world, *c, true, true, true) + c->load1 + weight;
        } else if (missile) {
            sum += weight;
        }
    }
    return sum;
}

namespace {
// The nearest base of kind k among region r's facilities, or none.
const CUnitList* nearestBaseOf(World& world, int r, uint32_t k, uint32_t fromHex, bool needsDeck, int& distance)
{
    // Guards the array index below.
    if (r < 0 || r >= kScheduleRegions)
        return nullptr;
    UnitScheduleArray& array = world.activeSchedules.arrays[r][4];
    const CUnitList* best = nullptr;
    // Counting starts at 1, so entry 0 is passed over.
    for (uint32_t i = 1; i < array.count(); ++i) {
        const CUnitList* u = world.unitFromHandle(array.entries[i].unit);
        if (!u || !(u->stateFlags & kUnitPlaced) || (u->stateFlags & (kUnitRemoved | kUnitPending)) ||
            u->unitType == 0 || (u->simOrder.statusBits & kOrderStatusReserve) || u->owner != r)
            continue;
        const UnitType* t = unitTypeById(world, u->unitType);
        if (!t || !(t->flags2 & kType2Base) || typeBaseRole(*t) != 0 || (needsDeck && typeDeckCapacity(*t) == 0))
            continue;
        // The port flag is tested first, so a base with both flags counts as kind 2, not 1.
        const uint32_t kind = (t->flags2 & kType2Port) ? 2 : (t->flags & kTypeAirfield) ? 1 : 0;
        if (kind != k)
            continue;
        // Without a starting hex there is nothing to measure, and the first match is returned at
        // distance 0.
        if (fromHex == 0) {
            distance = 0;
            return u;
        }
        const int d = hexDistance(world, fromHex, u->position);
        if (!best || d < distance) {
            best = u;
            distance = d;
        }
    }
    return best;
}
} // namespace

// Returns the base's hex, 0 when there is none. The owner's bases are searched first, then those
// of regions in its passage set for this kind, if the owner has flag 0x20 and the caller allows
// it. Kind 0xFFFFFFFF stands for the unit's own carrier kind.
uint32_t findNearestBase(World& world, const CUnitList& unit, uint32_t kind, uint32_t fromHex, bool ownOnly,
                         bool needsDeck)
{
    const uint32_t k = kind == 0xFFFFFFFFu ? unit.carrierKind : kind;
    int bestDistance = 0;
    const CUnitList* best = nearestBaseOf(world, unit.owner, k, fromHex, needsDeck, bestDistance);
    const Region* owner = world.region(unit.owner);
    if (ownOnly || !owner || !(regionFlagsOf(*owner) & 0x20))
        return best ? best->position : 0;
    const RegionSet& sharing = passageSetOf(*owner, int(k));
    const int highest = int(world.state.highestRegionIndex);
    for (int r = 1; r <= highest && r < kScheduleRegions; ++r) {
        const Region* region = world.region(r);
        if (r == unit.owner || !sharing.has(unsigned(r)) || !region || region->status == kRegionEmpty ||
            region->status == kRegionEliminated)
            continue;
        int d = 0;
        // A foreign base must be strictly nearer, so the owner's own base wins a tie. With fromHex
        // 0 all distances are 0, and an own base is kept whenever one exists.
        if (const CUnitList* b = nearestBaseOf(world, r, k, fromHex, needsDeck, d); b && (!best || d < bestDistance)) {
            best = b;
            bestDistance = d;
        }
    }
    return best ? best->position : 0;
}
