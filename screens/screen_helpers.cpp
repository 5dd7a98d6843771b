#include "screens/screen_helpers.h"

#include <cstdio>
#include <cstdlib>

#include "display/widget.h"
#include "display/widget_list.h"
#include "military/unit_step.h"
#include "military/unit_types.h"
#include "net/net_stage.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/sound_cues.h"
#include "world/unit_record.h"
#include "world/unit_text.h"
#include "world/world.h"

std::string ordinalText(int32_t number) { return std::to_string(number) + " " + ordinalSuffix(number); }

std::string formatNumberedName(int32_t number, const char* name)
{
    if (name == nullptr || *name == '\0')
        name = LOCALIZED(expwords, 0);
    char text[64];
    std::snprintf(text, sizeof text, "[%2d] %.48s", int(number), name != nullptr ? name : "");
    return text;
}

int politicalClass(float value) { return value <= -0.4f ? 0 : value > 0.4f ? 2 : 1; }

World::SetupChoice& beginSetupChoice(World& world)
{
    World::SetupChoice& choice = world.setupChoice;
    if (!choice.made) {
        if (const Region* local = world.region(int(world.state.localRegion)); local != nullptr) {
            choice.lobbyValue = local->lobbyValue;
            choice.politic = local->politic;
        }
        choice.made = true;
    }
    return choice;
}

// The charge the daily military pass books for the unit is a year's figure (the region's
// upkeep cost sums them), a fifth of it while the unit is in reserve.
float unitRunningCost(World& world, const CUnitList& unit) { return unitYearlyUpkeep(world, unit); }

float typeDailyRunningRate(const World& world, const UnitType& type, const Region& region)
{
    if (type.flags & 0x40)
        return 0.0f;
    // The value by the work of a whole unit of the type (its standard size, one element for a
    // type without one, as the daily pass's upkeep takes it): a type of many elements takes its
    // work by the element.
    float size = standardSizeOf(world, type);
    if (!(size > 0.0f))
        size = 1.0f;
    const float q = typeCostRatio(type) / size;
    if (type.flags & 0x80)
        return q * float(world.header.mapScale) * 0.01f * region.wealthIndex;
    return kWorldCostScale * q * 0.025f * region.wealthIndex;
}

float unitYearlyKeep(const World& world, const CUnitList& unit)
{
    const Region* owner = world.region(unit.owner);
    const UnitType* type = unitTypeById(world, unit.unitType);
    if (owner == nullptr || type == nullptr)
        return 0.0f;
    return (2.0f * float(typeManpowerPerItem(*type)) * owner->gdpc + 365.0f * typeDailyRunningRate(world, *type, *owner)) *
           unit.itemCount;
}

bool networkSessionIdle()
{
    NetStage& net = gNetStage;
    return !net.connecting() && !net.enumerating();
}

void playDepartmentCue(const World& world)
{
    const uint32_t local = world.state.localRegion;
    const bool winning = local < 256 && (world.state.winningSet[local / 32] & (1u << (local % 32))) != 0;
    playInterfaceCue(world.turnNow() < 90 && winning ? 15 : 14, 1.0f);   // the turns pass meanwhile
}

Cobjects* lightChosenRow(Coblistbox& list, int32_t id)
{
    if (id != 0 && list.selected != nullptr && list.selected->obUdef == id && list.selected->on())
        return list.selected;
    Cobjects* row = id != 0 ? list.selectRowById(id, false, true, false) : nullptr;
    if (row == nullptr) {
        list.deselectAll();
        return nullptr;
    }
    // The row in view: the visible height less the strips a list with them keeps.
    int32_t view = list.obRect[3] - list.obRect[1];
    if (list.obFlags & wflag::kHoverReplaces)
        view -= 8;
    if (row->obRect[1] < list.offset || row->obRect[3] > list.offset + view) {
        list.offset = row->obRect[1] - (view - (row->obRect[3] - row->obRect[1])) / 2;
        list.layoutRows();
    }
    return row;
}
