// Ordering units built, the types a build branch offers and a unit's own name.
#include "screens/unit_build.h"

#include <algorithm>
#include <cmath>

#include "ai/unit_builds.h"
#include "core/record_text.h"
#include "core/text_chars.h"
#include "military/facilities.h"
#include "military/spotting.h"
#include "military/unit_types.h"
#include "nation/news.h"
#include "world/commands.h"
#include "world/game_options.h"
#include "world/hex.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/units_by_owner.h"
#include "world/world.h"

namespace {

constexpr uint32_t kBuildsUnits2 = 0x10;            // second flag word: a base that builds units
// The mask is 0x1060, so any one of the bits 0x1000, 0x40 or 0x20 rules a base out.
// pickedUnitOrderPanel tests the same bits one by one, ahead of 0x10.
constexpr uint32_t kNotABase2 = 0x1000 | 0x60;      // second flag word: bases that build nothing here
constexpr uint32_t kExtraDeploy2 = 0x80000;         // second flag word: facility deploy flag 4
constexpr uint32_t kFixedBuildFactor = 0x1000;      // flag word: built at full size
constexpr int kBaseUnitKind = 6;                    // kind byte of a hex's base unit
constexpr size_t kMaxNameLength = 31;

// A base counts while it is placed, not removed, of a known type number, not in reserve and not
// aboard a carrier. Every base search here goes through this test, so a base being transported
// takes no orders.
bool baseLive(const CUnitList& u)
{
    return (u.stateFlags & kUnitPlaced) && !(u.stateFlags & kUnitRemoved) && u.unitType != 0 &&
           !(u.viewOrder.statusBits & kOrderStatusReserve) && u.carrier == nullptr;
}

// A base the build orders may place a unit of the carrier kind at: one the daily pass builds
// such units at, on duty as the screens see it, and none of the bases that build nothing here.
bool buildBaseFor(World& world, const CUnitList& u, int carrierKind)
{
    const UnitType* t = unitTypeById(world, u.unitType);
    // The null test must stay first, since the flags are read through t. Callers rely on it too:
    // findBestBuildBase dereferences the type of each base accepted here without testing it again.
    return t != nullptr && baseLive(u) && !(t->flags2 & kNotABase2) && baseBuildsFor(world, u, carrierKind, true);
}

// Returns the packed hex it was given when one of the region's bases there can build the kind,
// else 0, which issueBuildOrder takes as a cue to search all bases.
uint32_t baseAtHex(World& world, uint32_t packed, int region, int carrierKind)
{
    if (packed == 0)
        return 0;
    const Hex* hex = world.hexAt(packedHexX(packed), packedHexY(packed));
    // Ownership of the hex is tested before the walk over the units, so a base of the region
    // standing on another region's hex is not accepted.
    if (hex == nullptr || hex->owner != region)
        return 0;
    for (CUnitList* u : unitsOwnedBy(world, region))
        if (u->position == packed && buildBaseFor(world, *u, carrierKind))
            return packed;
    return 0;
}

// The options' all-units mode, passed to the fielding test: it offers and orders every type.
uint32_t allUnitsOption() { return gGameOptions.flags3 & kOptionAllUnits; }

// A type the build lists offer at all: named, with a build size, not the editor's, not a
// facility.
bool listedType(World& world, const UnitType& t)
{
    return t.name != 0 && !(t.flags & kTypeFacility) && typeEditorOnly(t) == 0 && standardSizeOf(world, t) > 0.0f;
}

} // namespace

// Works in two passes: the first gathers the bases that build the kind, the second scores each by
// the free capacity of its whole hex. Bases sharing a hex pool their slots, so their difference is
// the same and only the scaling of a negative score can set them apart.
uint32_t findBestBuildBase(World& world, int region, int carrierKind)
{
    const std::vector<CUnitList*> units = unitsOwnedBy(world, region);
    std::vector<CUnitList*> bases;
    for (CUnitList* u : units)
        if (buildBaseFor(world, *u, carrierKind))
            bases.push_back(u);
    uint32_t best = 0;
    float bestScore = 0.0f;
    for (CUnitList* base : bases) {
        int capacity = 0;
        for (const CUnitList* other : bases)
            if (other->position == base->position)
                capacity += typeBuildSlots(*unitTypeById(world, other->unitType));
        // The first base unit on the hex that is neither removed nor pending supplies a number to
        // hold back, read from its skills at the carrier kind. The walk covers all units, not just
        // the gathered bases; with no match nothing is held back.
        int kept = 0;
        for (CUnitList* u : units)
            if (u->position == base->position && u->kind == kBaseUnitKind && !(u->stateFlags & kUnitRemoved) &&
                !(u->stateFlags & kUnitPending)) {
                kept = unitSkills(*u)[carrierKind];
                break;
            }
        // Slots of 6 on the hex, 1 held back and 2 units in reserve give a score of 3.
        float score = float(capacity - kept - countHexReserveUnits(world, *base, 1));
        // An overfull hex is rated by its shortfall per slot of this base: a shortfall of 6 is -3
        // for a base with 2 slots but -1.5 for one with 4, so the larger base wins.
        if (score < 0.0f)
            score /= float(typeBuildSlots(*unitTypeById(world, base->unitType)));
        // Testing best for 0 lets the first base in even with a negative score; comparing with the
        // starting 0 alone would leave a region whose bases are all overfull without an answer.
        // Ties keep the earlier base.
        if (best == 0 || score > bestScore) {
            best = base->position;
            bestScore = score;
        }
    }
    return best;
}

int baseKindOf(const UnitType& t)
{
    // The port flag is tested first, so a type carrying both flags counts as a port.
    if (t.flags2 & kType2Port)
        return 2;
    return (t.flags & kTypeAirfield) ? 1 : 0;
}

uint32_t findLeastLoadedBase(World& world, int region, int kind)
{
    uint32_t best = 0;
    int fewest = 0;
    for (CUnitList* u : unitsOwnedBy(world, region)) {
        const UnitType* t = unitTypeById(world, u->unitType);
        // A base that builds nothing itself but serves launch platforms, of the kind asked for.
        if (t == nullptr || !baseLive(*u) || !(t->flags2 & kBuildsUnits2) || (t->flags2 & kNotABase2) ||
            typeBaseRole(*t) != 0 || typeBuildSlots(*t) != 0 || typePlatforms(*t) == 0 || baseKindOf(*t) != kind)
            continue;
        const int held = countHexReserveUnits(world, *u, 1);
        // fewest means nothing until a base has been taken, hence the test of best. The strict
        // comparison keeps the first base found on equal loads.
        if (best == 0 || held < fewest) {
            best = u->position;
            fewest = held;
        }
    }
    return best;
}

namespace {
// The player's status line for units ordered: the type and how many.
void postBuildOrderLine(World& world, int unitType, int count)
{
    constexpr int kStatusUnitsOrdered = 458;
    const uint32_t args[4] = {uint32_t(unitType), uint32_t(count), 0, 0};
    postStatusLine(world, int(world.state.localRegion), kStatusUnitsOrdered, args, 0);
}
} // namespace

bool mayOrderType(World& world, const UnitType& type, int region)
{
    // The all-units mode answers before the region is looked up, so true does not prove that the
    // region exists. issueBuildOrder checks that for itself.
    if (allUnitsOption() != 0)
        return true;
    const Region* r = world.region(region);
    return r != nullptr && typeAllowedInRegion(type, *r) && regionHasType(world, type, region);
}

bool mayPlaceType(World& world, const UnitType& type, int region)
{
    // Just the low bit of the editor value bars placing, whereas listedType refuses any value
    // other than 0.
    return (type.flags & kTypeFacility) && !(typeEditorOnly(type) & 1) && mayOrderType(world, type, region);
}

// Checks everything before issuing, so a refused order leaves no command and no status line
// behind. Missiles and units then take separate paths, and the same command fields carry different
// things in each.
int issueBuildOrder(World& world, int unitType, int count)
{
    const UnitType* t = unitTypeById(world, unitType);
    const int region = int(world.state.localRegion);
    if (t == nullptr || count <= 0 || world.region(region) == nullptr || !mayOrderType(world, *t, region))
        return 0;
    // The deploy word is built from bits: 1 for automatic deployment, 2 for continuous building,
    // so both options on give 3. The missile path may add 4 from the type's own flag.
    uint32_t deploy = 0;
    if (gGameOptions.flags2 & optFlags2::bautodeployset)
        deploy |= 1;
    if (gGameOptions.flags2 & optFlags2::bcontinuousset)
        deploy |= 2;
    GameCommand command{};
    // A missile is bought in lots, as the computer players buy them, not built at a base.
    if (t->flags & kTypeMissile) {
        initCommandHeader(world, command, kCmdProduceStockUnit);
        command.region = uint8_t(region);
        command.a0 = uint32_t(unitType);
        // For a missile a1 is the plain count; in the unit path below the same field holds the
        // bits of a float, the size factor.
        command.a1 = uint32_t(count);
        command.a2 = deploy | ((t->flags2 & kExtraDeploy2) ? 4u : 0u);
        issueCommand(world, command, true);
        postBuildOrderLine(world, unitType, count);
        return 1;
    }
    const float factor = (t->flags & kFixedBuildFactor) ? 1.0f : standardSizeOf(world, *t);
    // The base that takes the order builds the unit's carrier kind, as the daily pass asks.
    const int kind = typeCarrierKind(*t);
    // Without a cursor hex the value is 0, which baseAtHex answers with 0, and the best base is
    // searched for instead.
    const uint32_t cursor = world.cursorHex != nullptr ? packHex(world.state.cursorX, world.state.cursorY) : 0;
    uint32_t hex = baseAtHex(world, cursor, region, kind);
    if (hex == 0)
        hex = findBestBuildBase(world, region, kind);
    if (hex == 0)
        return 0;
    // The hex is chosen once, before the loop, so all the units of one order go to the same base
    // even if it fills up. Each pass starts from a blank command so that nothing carries over from
    // the one before.
    for (int i = 0; i < count; ++i) {
        command = GameCommand{};
        initCommandHeader(world, command, kCmdProduceUnit);
        command.region = uint8_t(region);
        command.position = hex;
        command.a0 = uint32_t(unitType);
        command.a1 = floatWord(factor);
        command.a2 = deploy;
        issueCommand(world, command, true);
    }
    postBuildOrderLine(world, unitType, count);
    return count;
}

int typeBuildArm(World& world, int unitType)
{
    const UnitType* t = unitTypeById(world, unitType);
    // An unknown type gives -1, which matches none of the branches 0 to 3, so callers comparing
    // with a branch drop it without a separate test.
    if (t == nullptr)
        return -1;
    // The limits are tested in rising order, each relying on the one before: category 5 fails the
    // first, passes the second and gives 1.
    if (t->unitCategory <= 3)
        return 0;
    if (t->unitCategory <= 5)
        return 1;
    return t->unitCategory <= 7 ? 2 : 3;
}

std::vector<int32_t> buildableTypes(World& world, int region, int branch, int sortColumn)
{
    std::vector<int32_t> ids;
    const Region* r = world.region(region);
    if (r == nullptr)
        return ids;
    // Type ids are indexes into the table, and 0 stands for no type, so the walk starts at 1.
    for (size_t id = 1; id < world.unitTypes.size(); ++id) {
        const UnitType& t = world.unitTypes[id];
        if (!listedType(world, t) || (t.flags & kTypeMissile))
            continue;
        // The technology level is cut to a whole number, so 87.9 counts as 87. The all-units
        // option goes into both the fielding test and mayOrderType, since either could otherwise
        // refuse the type.
        if (typeBuildArm(world, int(id)) != branch ||
            !canFieldUnitType(world, t, -1, int(std::trunc(r->techlevel)), region, false, 1, false, 0, allUnitsOption()) ||
            !mayOrderType(world, t, region))
            continue;
        ids.push_back(int32_t(id));
    }
    auto name = [&](int32_t id) {
        const char* n = recordText(world.unitTypes[size_t(id)].name);
        return std::string(n != nullptr ? n : "");
    };
    // The stable sorts leave types with equal names or levels in rising id order, as the table
    // walk added them. Any column other than 0 and 2 sorts by falling id.
    if (sortColumn == 0)
        std::stable_sort(ids.begin(), ids.end(), [&](int32_t a, int32_t b) { return name(a) < name(b); });
    else if (sortColumn == 2)
        std::stable_sort(ids.begin(), ids.end(), [&](int32_t a, int32_t b) {
            return typeLevel(world.unitTypes[size_t(a)]) > typeLevel(world.unitTypes[size_t(b)]);
        });
    else
        std::sort(ids.begin(), ids.end(), std::greater<>());
    return ids;
}

bool setUnitCustomName(World& world, CUnitList& unit, const std::string& name)
{
    if (unit.owner != world.state.localRegion || (unit.stateFlags & kUnitRemoved))
        return false;
    // The name ends at its first zero byte, if there is one, before the length limit is applied.
    const std::string kept = headOfWholeChars(name.substr(0, name.find('\0')), kMaxNameLength);
    // Freeing the old text and storing the new one happen under one hold of the lock, so nobody
    // else holding it meets the unit halfway through the change.
    plat::Lock lock(world.unitLock);
    freeRecordText(unit.name);
    if (!kept.empty())
        unit.name = newRecordText(kept);
    return true;
}

namespace {

// The region may have the type at any technology level, whatever it knows.
bool availableAtAnyLevel(World& world, const UnitType& t, int region)
{
    return canFieldUnitType(world, t, -1, 256, region, false, -1, false, 0) != 0;
}

// A missing or empty name becomes "--", and such types sort under that text. The id indexes the
// table directly, so it must come from a walk over it.
std::string typeName(World& world, int32_t id)
{
    const char* n = recordText(world.unitTypes[size_t(id)].name);
    return n != nullptr && *n != '\0' ? n : "--";
}

// The group is compared first in every order, which keeps each group's entries together. Newest
// first, (1,40), (0,12), (1,55) becomes (0,12), (1,55), (1,40).
void sortEntries(World& world, TypeGroups& g, int sortColumn)
{
    if (sortColumn == 0)
        std::stable_sort(g.entries.begin(), g.entries.end(), [&](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : typeName(world, a.second) < typeName(world, b.second);
        });
    else if (sortColumn == 2)
        std::stable_sort(g.entries.begin(), g.entries.end(), [&](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first
                                      : typeLevel(world.unitTypes[size_t(a.second)]) >
                                            typeLevel(world.unitTypes[size_t(b.second)]);
        });
    else
        std::sort(g.entries.begin(), g.entries.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second > b.second;
        });
}

} // namespace

TypeGroups designGroups(World& world, int region, int branch, int openGroup, int sortColumn)
{
    TypeGroups g;
    if (world.region(region) == nullptr)
        return g;
    for (size_t id = 1; id < world.unitTypes.size(); ++id) {
        const UnitType& t = world.unitTypes[id];
        if (!listedType(world, t) || (t.flags & kTypeMissile) || typeBuildArm(world, int(id)) != branch ||
            !availableAtAnyLevel(world, t, region))
            continue;
        const int cls = t.classByte;
        // The class byte can exceed the 22 groups; such a type is dropped here, before it could
        // index past the end of counts.
        if (cls >= TypeGroups::kGroups)
            continue;
        // Counting comes before the open-group test, so closed groups still report how many types
        // they hold while adding no entries.
        ++g.counts[cls];
        if (openGroup < 0 || cls == openGroup)
            g.entries.emplace_back(cls, int32_t(id));
    }
    sortEntries(world, g, sortColumn);
    return g;
}

TypeGroups missileDesignGroups(World& world, int region, int openGroup, bool hadOnly)
{
    TypeGroups g;
    const Region* r = world.region(region);
    if (r == nullptr)
        return g;
    const int level = int(std::trunc(r->techlevel));
    for (size_t id = 1; id < world.unitTypes.size(); ++id) {
        const UnitType& t = world.unitTypes[id];
        // With hadOnly the fielding test gets 1 and the all-units option, and the order test
        // follows; without it the test gets -1 and 0, and the region's own designs are not asked
        // for.
        if (!listedType(world, t) || !(t.flags & kTypeMissile) ||
            !canFieldUnitType(world, t, -1, level, region, false, hadOnly ? 1 : -1, false, 0,
                              hadOnly ? allUnitsOption() : 0) ||
            (hadOnly && !mayOrderType(world, t, region)))
            continue;
        // A type is entered once per bit of its mask: mask 5 puts it in groups 0 and 2, so the
        // counts can add up to more than the number of missiles.
        for (int platform = 0; platform < 4; ++platform) {
            if (!(typeBasingMask(t) & (1u << platform)))
                continue;
            ++g.counts[platform];
            if (openGroup < 0 || platform == openGroup)
                g.entries.emplace_back(platform, int32_t(id));
        }
    }
    sortEntries(world, g, 0);
    return g;
}

TypeCosts typeCosts(World& world, const UnitType& type)
{
    const float p = standardSizeOf(world, type);
    // Price groups above 3 share the factors of group 3, which keeps the index within the range
    // used for both factor tables.
    const int group = std::min<int>(typePriceGroup(type), 3);
    TypeCosts c;
    // With p 2, build cost 10 and base cost 4 the prices are 20.9 and 8. The 0.9 belongs to the
    // build price, so the group's factor multiplies it as well.
    c.buildPrice = p * typeBuildCost(type) + 0.9f;
    c.basePrice = p * typeBaseCost(type);
    c.buildTotal = c.buildPrice * kPriceGroupBuildFactor[group];
    c.runningCost = c.basePrice * kPriceGroupRunningFactor[group];
    return c;
}

float typeComponentPrice(World& world, const UnitType& type, int component)
{
    const float value = typeCostComponent(type, component);
    // Leaving here keeps an absent component at 0; otherwise the added 0.09 would show as a price.
    if (value == 0.0f)
        return 0.0f;
    float price = standardSizeOf(world, type) * value + 0.09f;
    // The halving comes after the addition: at size 1 a value of 10 becomes 10.09, then 5.045.
    if (component == 3 && typePriceGroup(type) == 2 && type.unitCategory != 8)
        price *= 0.5f;
    return price;
}

bool typeFieldableBy(World& world, int typeId, int region)
{
    if (typeId == 0)
        return true;
    const UnitType* t = unitTypeById(world, typeId);
    return t != nullptr && region >= 0 && region < 256 && regionHasType(world, *t, region);
}

// The type itself is not tested, just those after it. The first one the region has gives true; a
// chain that ends or names an unknown type gives false.
bool successorFieldableBy(World& world, const UnitType& type, int region)
{
    // The chain is walked at most once round the table: a loop in the data ends it.
    int next = typeSuccessor(type);
    for (size_t steps = 0; next != 0 && steps < world.unitTypes.size(); ++steps) {
        const UnitType* t = unitTypeById(world, next);
        if (t == nullptr)
            return false;
        if (regionHasType(world, *t, region))
            return true;
        next = typeSuccessor(*t);
    }
    return false;
}

float typeSensorRange(World& world, const UnitType& type, bool countTerm)
{
    float best = 0.0f;
    for (int i = 0; i < 2; ++i) {
        const int index = typeSensor(type, i);
        float r = sensorRange(world, index);
        // A sensor without range gains nothing from its strength. With strength 300 and a curve
        // value of 10 the range grows by 10 x 100 / 200, which is 5.
        if (countTerm && r != 0.0f && gSpotting[index].spotStrength > 200)
            r += world.state.spotCurveB * float(gSpotting[index].spotStrength - 200) / 200.0f;
        best = std::max(best, r);
    }
    return best;
}

int branchProductionSlots(World& world, int region, int branch, const CUnitList* chosen)
{
    const std::vector<CUnitList*> units = unitsOwnedBy(world, region);
    if (chosen != nullptr && chosen->position != 0) {
        int slots = 0;
        // found tells bases that offer 0 slots in total, a valid answer, from no fitting base at
        // all, which falls through to the count of units.
        bool found = false;
        for (const CUnitList* u : units) {
            // The branches are the carrier kinds: land, air, sea.
            if (u->position != chosen->position || !baseLive(*u) || !baseBuildsFor(world, *u, branch, true))
                continue;
            slots += typeBuildSlots(*unitTypeById(world, u->unitType));
            found = true;
        }
        if (found)
            return slots;
    }
    int count = 0;
    // The branch comparison also shields the lookup after it: an unknown type gives -1 there, so
    // for a real branch its missing record is never read.
    for (const CUnitList* u : units)
        if (!(u->stateFlags & kUnitRemoved) && u->unitType != 0 && typeBuildArm(world, u->unitType) == branch &&
            !(unitTypeById(world, u->unitType)->flags & kTypeFacility))
            ++count;
    return count;
}

// The tests run from the most particular to the most general and the first match wins, so their
// order decides the panel for a type with several of the flags.
const char* pickedUnitOrderPanel(World& world, const CUnitList* unit)
{
    const UnitType* t = unit != nullptr && !(unit->stateFlags & kUnitRemoved) ? unitTypeById(world, unit->unitType)
                                                                              : nullptr;
    // The page is about a facility: a unit picked from a hex's unit list (a brigade, a ship)
    // is none, rather than a base by that unit's name.
    if (t == nullptr || !(t->flags & kTypeFacility))
        return "LAN2_2C1";
    // The state bit 0x20000000 is enough alone, while the top state bit counts only together with
    // order flag 0x2.
    if (((unit->viewOrder.orderFlags & 0x2) && (unit->stateFlags & 0x80000000u)) || (unit->stateFlags & 0x20000000u))
        return "LAN2_2C1N";
    const uint8_t support = typeBaseCategory(*t);   // the base category: which base it goes on
    // Within this kind bit 0x4 outranks 0x2: a base category of 6 gives the A panel, 2 gives C,
    // and anything with neither bit gives B.
    if (t->flags2 & 0x1000)
        return (support & 0x4) ? "LAN2_2C1A" : (support & 0x2) ? "LAN2_2C1C" : "LAN2_2C1B";
    if (t->flags2 & 0x40)
        return "LAN2_2C1B";
    if (t->flags2 & 0x20)
        return "LAN2_2C1G";
    if (t->flags2 & 0x10) {
        // The branch is the class group (the carrier kind's own byte); the first extra byte is
        // the first of the record's bytes that no column fills.
        switch (typeClassGroup(*t)) {
        case 1: return "LAN2_2C1L";
        case 2: return "LAN2_2C1J";
        case 3: return "LAN2_2C1K";
        case 4: return "LAN2_2C1H";
        case 0:
            if (typeDerivedBits(*t) != 0)
                return "LAN2_2C1D";
            if (typePlatforms(*t) != 0)
                return "LAN2_2C1E";
            break;
        default: break;
        }
        // Reached by group 0 with neither extra bits nor platforms, and by any group above 4; the
        // first sensor then decides.
        return typeSensor(*t, 0) != 0 ? "LAN2_2C1I" : "LAN2_2C1F";
    }
    if (t->flags2 & 0x100)
        return "LAN2_2C1O";
    return (support & 0x1) ? "LAN2_2C1M" : support != 0 ? "LAN2_2C1B" : "LAN2_2C1F";
}
