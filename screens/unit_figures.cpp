// The unit screens' figures of a unit type and of one unit of it.
#include "screens/unit_figures.h"

#include <algorithm>
#include <cmath>

#include "military/unit_types.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"

float marketClassFactor(const World& world, const UnitType& type, const CUnitList* unit)
{
    const float standard = standardSizeOf(world, type);
    if (!(standard > 0.0f) || !std::isfinite(standard))
        return 1.0f;
    if (type.flags & kTypeFlag1000)
        return 1.0f;
    const float own = unit != nullptr ? unit->itemCount : standard;
    if (own > 0.0f && own != standard && std::isfinite(own))
        return std::sqrt(own * standard);
    return standard;
}

float unitStrengthFactor(const CUnitList* unit) { return unit != nullptr ? unit->strength : 1.0f; }

float carriedCapacity(const World& world, const CUnitList& unit)
{
    if (unit.carrier != nullptr)
        return 0.0f;
    float total = 0.0f;
    for (const CUnitList* r = unit.nextCarried; r != nullptr; r = r->nextCarried) {
        const UnitType* t = unitTypeById(world, r->unitType);
        if (t == nullptr || (r->stateFlags & kUnitRemoved))
            continue;
        total += float(typeDeckCapacity(*t)) * r->strength;
    }
    return total;
}

namespace {

// A type figure per element, times the unit's strength factor when there is a unit.
float perElement(float figure, const CUnitList* unit) { return figure * unitStrengthFactor(unit); }

// The price of one of the type's cost figures at the market's class factor.
float classPrice(const World& world, const UnitType& t, const CUnitList* unit, float figure)
{
    return figure * marketClassFactor(world, t, unit);
}

} // namespace

bool unitStatistic(const World& world, int code, int index, const UnitType& t, const CUnitList* u,
                   const Region* region, float& value)
{
    const float f = unitStrengthFactor(u);
    switch (code) {
    // Prices: the base cost, the material cost, the build price, the running cost and the
    // type's value, each at the class factor; the cost to the region; the unit's whole value.
    case 433: value = classPrice(world, t, u, typeValueMillions(t)); return value != 0.0f;
    case 445: value = classPrice(world, t, u, typeBaseCost(t)); return true;
    case 446: value = classPrice(world, t, u, typeBuildCost(t)); return true;
    case 447: value = classPrice(world, t, u, typeBuildCost(t)) + 0.9f; return true;
    case 448:
        value = classPrice(world, t, u, typeBaseCost(t)) * kPriceGroupRunningFactor[std::min<int>(typePriceGroup(t), 3)];
        return true;
    case 463: {
        // What the region pays: the base price, its maintenance rate and the 0.9 of a region
        // that builds its own.
        const float rate = region != nullptr && region->immediate.milspendmaint > 0.0f ? region->immediate.milspendmaint
                                                                                        : 1.0f;
        value = classPrice(world, t, u, typeBaseCost(t)) * rate * 0.9f;
        return true;
    }
    case 449: {
        const float gdpc = region != nullptr && std::isfinite(region->gdpc) ? region->gdpc : 0.0f;
        value = 0.45f * typeValueMillions(t) * f + 0.1f * float(typeManpowerPerItem(t)) * f * gdpc;
        return true;
    }
    // Strength and combat.
    case 440: value = u != nullptr ? u->strength : typeBuildWorkPerItem(t); return true;
    case 451: value = typeBuildWorkPerItem(t) * f + (u != nullptr ? float(u->defenceBonus) : 0.0f); return true;
    case 450:
        if (u == nullptr)
            return false;
        value = float(u->killCount);
        return true;
    // Per element, times the unit's strength factor.
    case 464: value = perElement(typeWeightPerItem(t), u); return true;
    case 466: value = perElement(typeLoad0PerItem(t), u); return true;
    case 468: value = perElement(typeLoad1PerItem(t), u); return true;
    case 470: value = perElement(typeLoad2PerItem(t), u); return true;
    case 492: value = perElement(float(typeManpowerPerItem(t)), u); return true;
    // The unit's own figures, shown only with a unit.
    case 465:
    case 467:
    case 469:
    case 473:
    case 491:
    case 493:
    case 496:
        if (u == nullptr)
            return false;
        value = code == 465   ? u->load0
                : code == 467 ? u->load1
                : code == 469 ? u->load2
                : code == 473 ? u->itemCount
                : code == 491 ? u->experience
                : code == 493 ? u->condition
                              : u->wear;
        return true;
    case 471: value = u != nullptr ? carriedCapacity(world, *u) : float(typeDeckCapacity(t)); return true;
    case 472: value = float(typePlatforms(t)); return true;
    case 494:
        // Shots a full fire stock gives: the stock over the load one shot takes.
        value = typeShotLoadPerItem(t) != 0.0f ? typeLoad1PerItem(t) / typeShotLoadPerItem(t) : 0.0f;
        return true;
    case 495: {
        // How full the unit's fuel is against what its elements carry.
        const float full = typeLoad0PerItem(t) * f * 0.99f;
        value = u == nullptr || full == 0.0f ? 0.0f : u->load0 / full;
        return true;
    }
    case 474: value = float(typeDeckCapacity(t)); return true;
    case 476: value = typeRange(t); return true;
    case 477: value = float(typeSpeed(t)); return true;
    case 478:
    case 479:
        if (index < 0 || index > 8)
            return false;
        value = float(typeAttack(t, index));
        return true;
    case 480:
    case 481:
        if (index < 0 || index > 3)
            return false;
        value = float(t.defenceByMode[index]);
        return true;
    case 500:
        // Ranges against the four classes, the speed, the sight, the strength and the room
        // aboard; hidden when 0.
        switch (index) {
        case 0:
        case 1:
        case 2:
        case 3: value = t.rangeByClass[index]; break;
        case 4: value = float(typeSpeed(t)); break;
        case 5: value = float(typeSensor(t, 0)); break;
        case 6: value = typeBuildWorkPerItem(t); break;
        case 7: value = float(typeHangarSlotsPerItem(t)); break;
        default: return false;
        }
        return value != 0.0f;
    case 506: {
        // An attack value; a type that fights at range (flag 0x4) counts it on a scale of 400
        // widened by the world's range curve.
        if (index < 0 || index > 8)
            return false;
        value = float(typeAttack(t, index));
        if (t.flags & 0x4)
            value = std::min(value, 400.0f) * (1.0f + 0.0025f * world.state.spotCurveA) + world.state.spotCurveB;
        return true;
    }
    case 576: {
        // How the unit stands against a full unit of its type at the class's standard size.
        if (u == nullptr)
            return false;
        const float full = typeBuildWorkPerItem(t) * standardSizeOf(world, t);
        value = full > 0.0f ? std::clamp(u->strength / full, 0.0f, 1.0f) : 0.0f;
        return true;
    }
    case 713:
        if (u == nullptr)
            return false;
        value = u->effectiveStrength;
        return true;
    case 790:
        if (u == nullptr)
            return false;
        value = std::trunc(u->strength);
        return true;
    case 792:
        // What the unit carries in all: fuel, fire stock and supply.
        if (u == nullptr || (u->stateFlags & kUnitTypeFlag800))
            return false;
        value = u->load0 + u->load1 + u->load2;
        return true;
    default: return false;
    }
}
