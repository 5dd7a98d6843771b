#include "screens/screen_helpers.h"

#include <cstdio>
#include <cstdlib>

#include "military/unit_step.h"
#include "net/net_stage.h"
#include "world/localized_texts.h"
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

// The charge the daily military pass books for the unit is a year's figure (the region's
// upkeep cost sums them), a fifth of it while the unit is in reserve.
float unitRunningCost(World& world, const CUnitList& unit) { return unitDailyUpkeep(world, unit); }

bool networkSessionIdle()
{
    NetStage& net = gNetStage;
    return !net.connecting() && !net.enumerating();
}

void playDepartmentCue(const World& world)
{
    const uint32_t local = world.state.localRegion;
    const bool winning = local < 256 && (world.state.winningSet[local / 32] & (1u << (local % 32))) != 0;
    playInterfaceCue(world.state.turnCounter < 90 && winning ? 15 : 14, 1.0f);
}
