// Unit-type derivation after each UNITS row, and the fielding and column-value queries.
#include "military/unit_types.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/record_text.h"
#include "world/world.h"
#include "military/spotting.h"
#include "world/region.h"
#include "nation/world_market.h"

uint8_t gDefenceClassMasks[kDefenceClasses] = {};

namespace {
bool regionHasTechnology(const World& world, int region, int index)
{
    if (index <= 0 || size_t(index) >= world.technologies.size() || world.technologies[size_t(index)].level == 0)
        return true;   // no such technology: nothing to know
    return world.technologies[size_t(index)].knownBy.has(unsigned(region));
}

uint32_t bit(uint32_t flags, uint32_t mask) { return (flags & mask) ? 1u : 0u; }
} // namespace

bool regionHasType(const World& world, const UnitType& type, int region)
{
    if (region < 0 || region >= 256)
        return false;
    // One bit per region, eight to a byte: region 19 is bit 3 of byte 2. The range test above must
    // come first, since the shift and index have no check of their own.
    const bool known = (type.knownBy[region >> 3] >> (region & 7)) & 1;
    return known && regionHasTechnology(world, region, type.prerequisiteTechs[0]) &&
           regionHasTechnology(world, region, type.prerequisiteTechs[1]);
}

bool typeAllowedInRegion(const UnitType& type, const Region& region)
{
    return (regionLetterMask(recordText(type.allowedRegions)) & region.worldavail) != 0;
}

float standardSizeOf(const World& world, const UnitType& t)
{
    if (t.flags & 0x1000)
        return 1.0f;
    // The cast is there only to call the accessor on a const world; the market is just read here.
    const auto* market = reinterpret_cast<const WorldMarket*>(const_cast<World&>(world).worldMarket());
    if (!market)
        return 1.0f;
    if (t.classByte == 12 && t.unitCategory == 14)
        return 2.0f * market->battstrdefault[14];
    return t.unitCategory < 22 ? market->battstrdefault[t.unitCategory] : 0.0f;
}

// Run this once per record read: col27 and col29 are rewritten in place from their own values, so
// a second run would turn load per shot back into shots per load and multiply the value by a
// million again.
void finishUnitTypeRecord(UnitType& t)
{
    // Facilities and missiles are counted singly whatever their row says, so a row with a count of
    // 0 still ends with a full count of 1.
    if (t.col13 == 1 || (t.flags & (kTypeFacility | kTypeMissile))) {
        t.flags |= 0x1000;
        t.col13 = 1;
    }
    t.extra9 = classGroupOfSubclass(typeSubclass(t));
    if (typeDeckCapacity(t) != 0)
        t.flags |= 0x200;
    // A load of 40 giving 8 shots is kept as 5 per shot.
    if (t.col27 != 0.0f)
        t.col27 = t.col28 / t.col27;   // the row gives shots per load; the record keeps load per shot
    // Load used per unit of travel time: range 600 at speed 60 takes 10, so a load of 50 gives 5.
    // Both divisors are tested first; with either at 0 the field stays as it was.
    if (t.col30 != 0.0f && typeSpeed(t) != 0)
        t.extra80[1] = t.col32 / (t.col30 / float(typeSpeed(t)));
    t.col29 *= 1000000.0f;
    // The region letters stay a text: the start-of-game validation turns them into masks.
    uint8_t derived = 0;
    if (t.flags & kTypeMissile) {
        const uint16_t a1 = typeAttack(t, 1), a2 = typeAttack(t, 2), a6 = typeAttack(t, 6);
        if (t.flags2 & 0x10000)
            derived = 0x40;
        else if (t.flags2 & 0x60000)
            derived = 0x20;
        else if (t.flags & 0x4)
            derived = 8;
        else {
            // These tests can combine, and ties count for neither side: a1 10, a2 30, a6 20 gives
            // 4 | 1 = 5, while a1 and a2 both 30 over a6 20 match nothing and fall to 0x10.
            if (a2 > a6 && a2 > a1) derived |= 4;
            if (a1 > a6 && a1 > a2) derived |= 2;
            if (a1 < a6) derived |= 1;
            if (derived == 0) derived = 0x10;
        }
    }
    t.extra14[0] = derived;
}

int canFieldUnitType(const World& world, const UnitType& type, int carrierKind, int maxLevel, int region,
                     bool checkSuccessor, int knownMode, bool useOptions, int weaponGroupMode, uint32_t optionFlags)
{
    // Region -1 switches off the letter, design and force size tests below, and 256 is above any
    // level a byte can hold. Nameless types and facilities are still refused.
    if (optionFlags & kOptionAllUnits) {
        maxLevel = 256;
        region = -1;
        knownMode = -1;
    }
    if (type.name == 0 || typeDefaultFullCount(type) == 0 || (type.flags & kTypeFacility))
        return 0;
    if ((typeEditorOnly(type) & 1) && (world.state.stateFlags & kStateFlagRunning))
        return 0;
    if (int(typeLevel(type)) > maxLevel)
        return 0;
    const Region* r = region >= 0 ? world.region(region) : nullptr;
    if (region >= 0 && region < 256) {
        // Mode 1 asks for designs the region already has, so the region letters do not rule them
        // out; modes 0 and -1 do apply them.
        if (knownMode < 1 && r && !typeAllowedInRegion(type, *r))
            return 0;
        if (knownMode == 0 || knownMode == 1) {
            const bool has = regionHasType(world, type, region);
            if ((knownMode == 1) != has)
                return 0;
        }
    }
    if (useOptions) {
        if (optionFlags & 0x800)
            return 0;
        if (optionFlags & 0x1000)
            checkSuccessor = false;
    }
    // A limit of 3 passes an index of 3.4, which rounds to 3, and refuses 3.5, which rounds to 4.
    // A limit of 0 means no cap.
    if ((!useOptions || !(optionFlags & 0x4000)) && typeLimitByte(type) != 0 && r &&
        float(typeLimitByte(type)) < std::round(r->work.forceSizeIndex))
        return 0;
    // A type gives way to a successor that could be fielded itself. The inner call does not check
    // successors, so the test goes one step and cannot loop. In mode 0 that call rejects a
    // successor the region already has, hence the second test.
    if (checkSuccessor && typeSuccessor(type) != 0) {
        if (const UnitType* successor = unitTypeById(world, typeSuccessor(type))) {
            if (canFieldUnitType(world, *successor, carrierKind, maxLevel, region, false, knownMode, false,
                                 weaponGroupMode, 0))
                return 0;
            if (knownMode == 0 && region >= 0 && region < 256 && regionHasType(world, *successor, region))
                return 0;
        }
    }
    const bool missile = (type.flags & kTypeMissile) != 0;
    if (carrierKind >= 0) {
        if (!missile && typeCarrierKind(type) != carrierKind)
            return 0;
        // A missile matches by bit, not by equality: mask 0x5 admits kinds 0 and 2 but not 1.
        if (missile && !((typeBasingMask(type) >> (carrierKind & 7)) & 1))
            return 0;
    }
    if ((missile || carrierKind < 0) && weaponGroupMode == 1 && (type.flags2 & 0x70000))
        return 0;
    if ((missile || carrierKind < 0) && weaponGroupMode == 2 && !(type.flags2 & 0x70000))
        return 0;
    if ((type.flags2 & 0x4000000) && knownMode == 0)
        return 0;
    return 1;
}

float unitTypeColumnValue(const World& world, int id, const UnitType& t)
{
    const bool missile = (t.flags & kTypeMissile) != 0;
    const uint32_t f = t.flags;
    const uint8_t group = typeClassGroup(t);
    switch (id) {
    case 1: {
        float best = 0.0f;
        for (int i = 0; i < 2; ++i) {
            const uint16_t s = typeSensor(t, i);
            if (s < kSpottingRecords && gSpotting[s].spotRange > best)
                best = gSpotting[s].spotRange;
        }
        return best;
    }
    case 2: return float(typeFireRate(t)) * 10.0f;
    case 3: {
        // Range 400 shows as 40, or 60 for a missile with the extra flag. The clamp keeps a
        // negative range from giving NaN.
        const float v = 2.0f * std::sqrt(std::max(typeRange(t), 0.0f));
        return (missile && (t.flags2 & 0x100000)) ? v * 1.5f : v;
    }
    case 4: return float(typeSpeed(t)) * 0.5f;
    case 5:
        switch (group) {
        case 0:
            return float(10 * (bit(f, 1u << 24) + bit(f, 1u << 11)) + 100 * bit(f, 1u << 25) * bit(f, 1u << 23) +
                         25 * bit(f, 1u << 27) + 30 * bit(f, 1u << 22) + 20 * bit(f, 1u << 17));
        case 1:
            return float(10 * (bit(f, 1u << 21) + bit(f, 1u << 18) + bit(f, 1u << 11)) +
                         20 * (bit(f, 1u << 20) + bit(f, 1u << 19)));
        case 2:
            return float(((typeLoad2PerItem(t) != 0.0f && !(f & 0x10000000)) ? 30 : 0) + 10 * bit(f, 1u << 11) +
                         20 * bit(f, 1u << 9) + 25 * bit(f, 1u << 8));
        case 3: return float(10 * bit(f, 1u << 11));
        default: return 0.0f;
        }
    case 6: return float(typeHangarSlotsPerItem(t));
    case 15:
    case 16: return 0.0f;
    case 21: return 0.0f;   // no special attack value in the bundled rules
    case 22:
    case 66: return typeLoad2PerItem(t);
    case 23: return 70.0f - 5.0f * float(typeManpowerPerItem(t));
    case 28: {
        const float k = missile ? 40.0f : group == 3 ? 2.0f : t.unitCategory == 8 ? 20.0f : (group == 2 || group == 1) ? 2.0f : 20.0f;
        // Columns 23, 28 and 29 are turned round so that a cheaper type scores higher; nothing
        // clamps them, so a missile valued at 3 million gets 100 - 120 = -20.
        return 100.0f - k * typeValueMillions(t) * 0.000001f;
    }
    case 29: {
        const float k = missile ? 40.0f : group == 3 ? 1.0f : t.unitCategory == 8 ? 100.0f : group == 2 ? 1.0f : 100.0f;
        return 100.0f - k * typeBuildWorkPerItem(t);
    }
    case 90: return float(typeLevel(t));
    default: break;
    }
    if (id >= 7 && id <= 14) {
        const float a = float(typeAttack(t, id - 7));
        return (f & 0x40000000) ? a : a * 1.5f;
    }
    if (id >= 17 && id <= 20) return float(t.defenceByMode[id - 17]);
    if (id >= 24 && id <= 27) return t.rangeByClass[id - 24];
    // Column 66 never gets here, as the switch has returned it. The work is that of a
    // standard-size unit: size 12 at 5 per item gives 940.
    if (id >= 30 && id <= 89) {
        float factor = 1.0f;
        if (!(f & 0x1000)) {
            factor = standardSizeOf(world, t);
        }
        return 1000.0f - factor * typeBuildWorkPerItem(t);
    }
    return 0.0f;
}
