// The rows of the score pages (the world's regions ranked by economy, forces, standing,
// treasury and population, with the local player's own row) and of the end of a game: the
// message of the outcome (victory, defeat, a lost election, a union) and playing on after it.
#include <algorithm>
#include <string>

#include "core/text_format.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "platform/threads.h"
#include "nation/world_ranking.h"
#include "screens/diplomacy_hooks.h"
#include "screens/screen_state.h"
#include "screens/game_app.h"
#include "screens/screen_hooks.h"
#include "screens/score_hooks.h"
#include "world/game_outcome.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/world.h"

bool playOnAfterTheEnd(World& world, bool network)
{
    plat::Lock lock(world.worldLock);
    if (localPlayerOut(world.state.gameOutcome) || network)
        return false;
    world.setup.head.ruleFlags &= ~0x4000000u;
    world.state.gameOutcome = 0;
    world.setup.head.svictorycond = 0;
    world.setup.head.gamelength = 0;
    // The victory date goes too: the end-of-day pass tests it every day after it has passed,
    // and would end the game played on the next day again.
    world.state.victoryDay = 0;
    return true;
}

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

constexpr int kScorePages = 5;
constexpr int kScorePageSlot = 43;   // the page the score screen's tabs chose
// The ranking statistic of each page: GDP per head, forces, world standing, treasury, population.
constexpr int kPageStatistic[kScorePages] = {24, 32, 38, 22, 25};

int scorePage() { return std::clamp<int>(screenState().slots[kScorePageSlot].subject, 0, kScorePages - 1); }

std::string pagePanel(const char* stem) { return std::string(stem) + std::to_string(scorePage() + 1); }

// 134: the regions ranked by the page's statistic, one row of the page's row panel each.
void scoreList(HookCall& c)
{
    if (c.list == nullptr)
        return;
    Coblistbox& list = *c.list;
    CHap* entry = findScreen(pagePanel("POP_SCO_LB").c_str());
    World& world = theWorld();
    list.saveSelection();
    list.clearRows(true);
    const int32_t width = list.obRect[2] - list.obRect[0] - 16;
    // By the page's statistic, or by name when the view asks for it (statistic 1).
    const int statistic = screenState().screenView == 1 ? 1 : kPageStatistic[scorePage()];
    for (int r : regionRanking(world, statistic, int(world.state.localRegion), false, false))
        if (entry != nullptr)
            list.addPanelRow(width, r, false, false, false, entry);
    list.restoreSelection(true);
}

// 156: the local player's own row.
void ownScoreRow(HookCall& c)
{
    if (c.list == nullptr)
        return;
    CHap* entry = findScreen(pagePanel("POP_SCO_LB").c_str());
    c.list->clearRows(true);
    if (entry != nullptr)
        c.list->addPanelRow(c.list->obRect[2] - c.list->obRect[0], int32_t(theWorld().state.localRegion), false, true,
                            false, entry);
}

// 137: the page's column heads.
void scoreHeader(HookCall& c)
{
    static int shownPage = -1;
    static Cobjects* host = nullptr;
    if (shownPage == scorePage() && host == &c.widget)
        return;
    shownPage = scorePage();
    host = &c.widget;
    showScreen(pagePanel("POP_SCO_H").c_str(), 0, &c.widget);
}

// 136, the score pages: the page tabs (a radio group) show the page chosen; the first-page
// switch is on while the first page is shown.
void scorePageShown(HookCall& c)
{
    if (c.widget.obFlags & wflag::kRadioGroup)
        showChoice(c.widget, scorePage());
    else
        c.on = scorePage() == 0;
}
// A tab makes its page the one shown; the first-page switch, switched on, goes back to the
// first page.
void scorePageChosen(HookCall& c)
{
    int32_t page = scorePage();
    if (c.widget.obFlags & wflag::kRadioGroup)
        page = std::clamp(choiceValue(c.widget), 0, kScorePages - 1);
    else if (c.widget.getValue() != 0)
        page = 0;
    screenState().slots[kScorePageSlot].subject = page;
    // The tabs keep the page in their own context slot, which the hook's frame writes back.
    if (c.slot == kScorePageSlot)
        c.S = page;
}

void pageTitle(HookCall& c) { c.setText(LOCALIZED(scorelisttitle, std::clamp(c.N, 0, 3))); }

void regionForces(HookCall& c)
{
    if (c.region != nullptr)
        c.number = c.region->poptotalarmy;
}

void worldStandingText(HookCall& c)
{
    if (c.region != nullptr)
        c.setText(LOCALIZED(wmopinion, std::clamp(int(c.region->worldintegrity * 8.0f), 0, 6)));
}

void openScores(HookCall&) { openScreenPopup("POP_SCO", kPopupCentred); }

// 400: a sort switch of the score list: its order's name as tooltip, on for the order shown;
// choosing it makes it the game screen's view.
void sortSwitch(HookCall& c)
{
    setTooltip(&c.widget, 0, LOCALIZED(scorelistsort, c.widget.obUdef));
    c.on = c.widget.obUdef == screenState().screenView;
}
void sortChosen(HookCall& c) { screenState().screenView = c.widget.obUdef; }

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
    c.shown = !localPlayerOut(outcome) && gGameApp.networkActive == 0;
}

void playOn(HookCall& c)
{
    if (playOnAfterTheEnd(theWorld(), gGameApp.networkActive != 0))
        c.panel.closePopup(false);
}

} // namespace

void registerScoreHooks()
{
    addScreenHook(HookKind::Content, 134, scoreList);
    addScreenHook(HookKind::Content, 156, ownScoreRow);
    addScreenHook(HookKind::Content, 137, scoreHeader);
    addScreenHook(HookKind::Content, 136, scorePageShown);
    addScreenHook(HookKind::Changed, 136, scorePageChosen);
    addScreenHook(HookKind::Content, 153, pageTitle);
    addScreenHooks(HookKind::Content, {160, 242}, regionForces);
    addScreenHook(HookKind::Content, 992, worldStandingText);
    addScreenHook(HookKind::Activate, 1390, openScores);
    addScreenHook(HookKind::Content, 400, sortSwitch);
    addScreenHook(HookKind::Activate, 400, sortChosen);
    addHardWiredScreen("POP_SCO");
    addScreenHook(HookKind::Content, 173, endMessage);
    addScreenHook(HookKind::Content, 1393, playOnShown);
    addScreenHook(HookKind::Activate, 1393, playOn);
    for (const char* name : {"POP_ELECT", "POP_VIC", "POP_UNI"})
        addHardWiredScreen(name);
}
