// The rows of the end of a game: the message of the outcome (victory, defeat, a lost
// election, a union) and playing on after it.
#include <string>

#include "core/text_format.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "nation/world_ranking.h"
#include "screens/game_app.h"
#include "screens/screen_hooks.h"
#include "world/game_outcome.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/world.h"

std::string endOfGameText(World& world, bool network)
{
    const uint32_t c = world.state.gameOutcome;
    const int leader = worldSupport().leadingRegion;
    const Region* r = world.region(leader);
    const char* name = r != nullptr ? r->displayName() : "";
    char text[512];
    // The texts come from the data: they are filled by the checked formatter only.
    if (c == kOutcomeUnion && network)
        safeFormat(text, sizeof text, LOCALIZED(losetextmp, 5), {name, r != nullptr ? r->leaderName(world) : ""});
    else if (c == kOutcomeUnion)
        safeFormat(text, sizeof text, LOCALIZED(losetext, 5), {name});
    else if (c >= 90)
        safeFormat(text, sizeof text, "%s%s%s",
                   {LOCALIZED(losetext, int(c) - 90), c == kOutcomeLocalOut ? "" : "\n\n",
                    c == kOutcomeLocalOut ? "" : LOCALIZED(uitext, 9)});
    else
        safeFormat(text, sizeof text, "%s\n\n%s", {LOCALIZED(wintext, int(c)), LOCALIZED(uitext, 8)});
    return text;
}

namespace {

void endMessage(HookCall& c)
{
    const std::string text = endOfGameText(theWorld(), gGameApp.networkActive != 0);
    if (c.widget.type == 23)
        static_cast<Cobwordlist&>(c.widget).setWordText(text.c_str(), false);
    else
        c.setText(text);
}

// Playing on is offered while the local player is still in the game, outside network games.
void playOnShown(HookCall& c)
{
    const uint32_t outcome = theWorld().state.gameOutcome;
    c.shown = outcome != kOutcomeLocalOut && outcome != 0x63 && gGameApp.networkActive == 0;
}

void playOn(HookCall& c)
{
    World& world = theWorld();
    const uint32_t outcome = world.state.gameOutcome;
    if (outcome == kOutcomeLocalOut || gGameApp.networkActive != 0)
        return;
    c.panel.closePopup(false);
}

} // namespace

void registerScoreHooks()
{
    addScreenHook(HookKind::Content, 173, endMessage);
    addScreenHook(HookKind::Content, 1393, playOnShown);
    addScreenHook(HookKind::Activate, 1393, playOn);
    for (const char* name : {"POP_ELECT", "POP_VIC", "POP_UNI"})
        addHardWiredScreen(name);
}
