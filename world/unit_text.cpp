// A unit's display name and the ordinal suffixes of unit numbers.
#include "world/unit_text.h"

#include <cstdio>
#include <cstdlib>

#include "core/record_text.h"
#include "world/game_options.h"
#include "world/local_relation.h"
#include "world/localized_texts.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

// Types shown by their name alone: facilities (flag word A bit 0) and stock items (bit 1).
constexpr uint32_t kTypeFacilityFlag = 0x1;
// Both flags lead to the same result in the two name builders: the type's name alone, with no
// number or class.
constexpr uint32_t kTypeStockFlag = 0x2;
constexpr uint32_t kMarkTypeName = 1u << 29; // the unit's mark: show the type's name

// Falls back to "" for a missing type or a type without a name text, so the result can go straight
// into a std::string or a %s.
const char* typeNameOf(const UnitType* type)
{
    const char* name = type != nullptr ? recordText(type->name) : nullptr;
    return name != nullptr ? name : "";
}

// The group prefix applies to the local player's own grouped units.
int groupPrefix(const World& world, const CUnitList& unit)
{
    // A unit outside any formation, or one that another region owns, yields 0, which both name
    // builders read as "no prefix".
    return unit.formation != 0 && relationOf(world, unit.owner) == kRelOwn ? int(unit.formation) : 0;
}

bool markedForTypeName(const CUnitList& unit) { return (unit.viewOrder.stateFlags & kMarkTypeName) != 0; }

std::string cut(std::string text)
{
    if (text.size() > kUnitNameLength)
        text.resize(kUnitNameLength);
    return text;
}

// The text up to its n-th blank.
std::string cutAtBlank(std::string text, int n)
{
    // n counts down at each blank, so a text with fewer than n blanks comes back whole. With n =
    // 3, "22nd Arm. Heavy Tank" becomes "22nd Arm. Heavy".
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == ' ' && --n == 0) {
            text.resize(i);
            break;
        }
    return text;
}

} // namespace

const char* ordinalSuffix(int32_t number)
{
    // Widened before abs, because the magnitude of the lowest int32_t does not fit in 32 bits.
    const int64_t n = std::abs(int64_t(number));
    const int last = int(n % 10), tens = int(n % 100);
    constexpr int kGeneral = 4;   // the suffix of every number the other entries leave
    int entry = kGeneral;
    // For 22, last is 2 and tens is 22, so entry 2 is taken; for 112, tens is 12, which equals 10
    // + last, so the general entry stays.
    if (n == 0)
        entry = 0;
    else if (last >= 1 && last <= 3 && tens != 10 + last)
        entry = last;
    const char* s = LOCALIZED(numsuffix, entry);
    return s != nullptr ? s : "";
}

// The tests run in order of precedence and the first match returns: custom name, plain type name,
// long form, then number and class.
std::string formatUnitName(const World& world, const CUnitList* unit, bool longForm)
{
    if (unit == nullptr)
        return {};
    const CUnitList& u = *unit;
    const int group = groupPrefix(world, u);
    char text[96];
    // An empty custom text counts as no custom name. The buffer holds more than kUnitNameLength
    // characters, so the bound on snprintf loses nothing that cut() would keep.
    if (const char* custom = recordText(u.name); custom != nullptr && *custom != '\0') {
        if (group != 0)
            std::snprintf(text, sizeof text, "[%d] %s", group, custom);
        else
            std::snprintf(text, sizeof text, "%s", custom);
        return cut(text);
    }
    const UnitType* type = unitTypeById(world, u.unitType);
    // A unit whose type is not found has no flags; it can still reach the numbered form, with an
    // empty class.
    const uint32_t typeFlags = type != nullptr ? type->flags : 0;
    if ((typeFlags & (kTypeFacilityFlag | kTypeStockFlag)) || markedForTypeName(u))
        return cut(typeNameOf(type));
    const int relation = relationOf(world, u.owner);
    const uint32_t options = gGameOptions.flags0;
    const bool mixed = (options & optFlags0::bshowmixedinlists) != 0;
    // With both options set the mixed one wins and the tests go on.
    if ((options & optFlags0::bshowequipinlists) && !mixed)
        return cut(typeNameOf(type));
    // A removed unit skips this test even if its order still says it is arriving.
    if (type != nullptr && !(u.stateFlags & kUnitRemoved) && (u.simOrder.statusBits & kOrderStatusArriving))
        return cut(typeNameOf(type));
    if (relation != kRelOwn && relation != kRelAllied)
        return cut(typeNameOf(type));
    if (mixed && longForm)
        return formatUnitNameLong(world, u);
    const char* cls = type != nullptr ? LOCALIZED(milclassshort, type->classByte) : nullptr;
    const int n = u.serial;
    if (group != 0)
        std::snprintf(text, sizeof text, "[%d] %d%s %s", group, n, ordinalSuffix(n), cls != nullptr ? cls : "");
    else
        std::snprintf(text, sizeof text, "%d%s %s", n, ordinalSuffix(n), cls != nullptr ? cls : "");
    return cut(text);
}

std::string formatUnitNameLong(const World& world, const CUnitList& u)
{
    const UnitType* type = unitTypeById(world, u.unitType);
    // Tested again here because this function can also be called directly, without the tests of
    // formatUnitName.
    if ((type != nullptr && (type->flags & (kTypeFacilityFlag | kTypeStockFlag))) || markedForTypeName(u))
        return cut(typeNameOf(type));
    const char* cls = type != nullptr ? LOCALIZED(milclassabbr, type->classByte) : nullptr;
    const int group = groupPrefix(world, u);
    const int n = u.serial;
    // The third blank ends the first word of the type's name; a leading "[g] " adds one more, so
    // the cut below then falls at the fourth.
    char text[128];
    if (group != 0)
        std::snprintf(text, sizeof text, "[%d] %d%s %s %s", group, n, ordinalSuffix(n), cls != nullptr ? cls : "",
                      typeNameOf(type));
    else
        std::snprintf(text, sizeof text, "%d%s %s %s", n, ordinalSuffix(n), cls != nullptr ? cls : "", typeNameOf(type));
    // The first word of the type's name stays.
    return cut(cutAtBlank(text, group != 0 ? 4 : 3));
}
