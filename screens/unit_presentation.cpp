#include "screens/unit_presentation.h"

#include <cstdio>

#include "core/record_text.h"
#include "military/unit_types.h"
#include "screens/map_orders.h"
#include "world/localized_texts.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

constexpr uint32_t kFacilityType = 0x2;   // flag word A bit 1

// "st", "nd", "rd" or the general suffix for a number.
const char* ordinalSuffix(int n)
{
    const int last = n % 10, teen = n % 100;
    const char* s = (teen >= 11 && teen <= 13) || last == 0 || last > 3 ? LOCALIZED(numsuffix, 3)
                                                                       : LOCALIZED(numsuffix, last - 1);
    return s != nullptr ? s : "";
}

// The text up to its n-th blank.
std::string cutAtBlank(std::string text, int n)
{
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == ' ' && --n == 0) {
            text.resize(i);
            break;
        }
    return text;
}

} // namespace

std::string unitLongName(const World& world, const CUnitList& u)
{
    const UnitType* t = unitTypeById(world, u.unitType);
    if (t == nullptr)
        return {};
    const char* typeName = recordText(t->name);
    const std::string type = typeName != nullptr ? typeName : "";
    if ((t->flags & kFacilityType) || (u.viewOrder.stateFlags & (1u << 29)))
        return type;
    const char* cls = LOCALIZED(milclassabbr, t->classByte);
    const int32_t group = unitGroup(u);
    const bool tagged = group > 0 && relationOf(world, u.owner) == kRelOwn;
    char text[96];
    if (tagged)
        std::snprintf(text, sizeof text, "[%d] %d%s %s %s", int(group), int(u.serial), ordinalSuffix(u.serial),
                      cls != nullptr ? cls : "", type.c_str());
    else
        std::snprintf(text, sizeof text, "%d%s %s %s", int(u.serial), ordinalSuffix(u.serial), cls != nullptr ? cls : "",
                      type.c_str());
    std::string name = cutAtBlank(text, tagged ? 4 : 3);
    if (name.size() > 34)
        name.resize(34);
    return name;
}

int unitTypeIconClass(const UnitType& t)
{
    if (t.flags & (1u << 4))
        return 6;
    if (t.flags2 & ((1u << 17) | (1u << 18)))
        return 5;
    if (t.flags & (1u << 2))
        return 3;
    // The type's element counts and its carrying capacity.
    const int p = t.col22[0], q = t.col22[1], r = t.col20;
    if (q > r && q > p)
        return 2;
    if (r < p && p > q)
        return 1;
    if (r >= p && r - p != 0)
        return 0;
    return 4;
}

int unitTypeSizeClass(const UnitType& t)
{
    if (typeHitSize(t) >= 4)
        return 0;
    if (t.flags2 & (1u << 20))
        return 1;
    if (typeWeightPerItem(t) >= 200.0f)
        return 2;
    return 3;
}

int unitTypeAttribute(int classByte, int column)
{
    static constexpr int kColumns[22][4] = {
        {8, 9, 16, 20}, {5, 9, 3, 2},   {8, 9, 17, 19}, {9, 17, 3, 2},   {8, 9, 14, 34}, {5, 11, 12, 13},
        {5, 29, 3, 2},  {8, 9, 15, 29}, {10, 8, 9, 14}, {5, 11, 12, 34}, {8, 9, 12, 34}, {8, 9, 12, 34},
        {8, 9, 3, 34},  {5, 29, 3, 2},  {5, 29, 3, 2},  {5, 14, 15, 34}, {5, 29, 3, 2},  {5, 14, 15, 34},
        {5, 14, 15, 34}, {5, 29, 3, 2}, {5, 29, 3, 2},  {0, 0, 0, 0},
    };
    if (classByte < 0 || classByte >= 22 || column < 0 || column > 3)
        return 0;
    return kColumns[classByte][column];
}

bool unitTypeAttributeValue(const UnitType& t, int id, float& value, int& count)
{
    count = -1;
    switch (id) {
    case 2: value = float(typeSpeed(t)); return true;
    case 3: value = typeRange(t); return true;
    case 5: value = float(typeSensor(t, 0)); return true;
    case 28: value = float(t.col20); return true;
    case 29: value = typeValueMillions(t); return true;
    case 34: {
        int v = t.col20;
        if ((t.flags & (1u << 12)) && (t.unitCategory == 3 || t.classByte == 8 || t.unitCategory != 0))
            v /= 4;
        value = float(v);
        return true;
    }
    default: break;
    }
    if (id >= 8 && id <= 16) {
        value = (t.flags & kFacilityType) ? typeRange(t) : t.rangeByClass[id == 15 ? 3 : (id - 8) / 3];
        count = typeAttack(t, id - 8);
        return true;
    }
    if (id >= 17 && id <= 20) {
        value = float(t.defenceByMode[id - 17]);
        return true;
    }
    return false;
}
