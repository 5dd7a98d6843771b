// The rows of the state pages: a region's government and politics (its form of government,
// leader, political leaning, how its figures moved since the day began), its people and
// standing (literacy, tourism, loyalty, territory, population), its forces by class, and the
// game's victory condition.
#include <algorithm>
#include <cmath>

#include "core/record_text.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "nation/region_ops.h"
#include "screens/economy_common.h"
#include "screens/game_app.h"
#include "screens/screen_helpers.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "world/game_setup.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/scenario.h"
#include "world/technology.h"
#include "world/world.h"

namespace {

// The world's political leaning (the world entity's, region 0); before a game runs, the leaning the new game starts with (the one chosen
// on the set-up page, else the local region's).
float worldLeaning()
{
    World& w = theWorld();
    if (gGameApp.mode != kAppGameRunning) {
        if (w.setupChoice.made)
            return w.setupChoice.politic;
        if (const Region* local = w.region(int(w.state.localRegion)); local != nullptr)
            return local->politic;
    }
    const Region* world = w.region(0);
    return world != nullptr ? world->politic : 0.0f;
}

// Content: government and politics.

void govTypeText(HookCall& c)
{
    if (c.region != nullptr)
        c.setText(LOCALIZED(govtype, c.region->govtype));
}

void leaderText(HookCall& c)
{
    if (c.region != nullptr)
        c.setText(c.region->leaderName(theWorld()));
}

void trendText(HookCall& c)
{
    if (c.region != nullptr)
        c.setText(LOCALIZED(politic, politicalClass(c.region->politic)));
}

void politicText(HookCall& c) { c.setText(LOCALIZED(politic, c.N)); }

// 1461: the world's leaning as a frame (and the widget's value) with its name as the tooltip;
// 1878 its name.
void worldLeaningMark(HookCall& c)
{
    const int cls = politicalClass(worldLeaning());
    if (c.widget.type == kPictureWidget)
        c.widget.u.picture.currframe = cls;
    else if (c.widget.obFlags & wflag::kRadioGroup)
        showChoice(c.widget, cls);
    setTooltip(&c.widget, 0, LOCALIZED(politic, cls));
}

void worldLeaningText(HookCall& c) { c.setText(LOCALIZED(politic, politicalClass(worldLeaning()))); }

// The region's second political value (the government setting chosen in the lobby).
void secondPoliticalValue(HookCall& c)
{
    if (c.region == nullptr)
        return;
    c.integer = c.region->lobbyValue;
    c.shown = c.region->lobbyValue != 0;
}

void republicOnly(HookCall& c) { c.shown = c.region != nullptr && c.region->govtype == 1; }

void republicWithSetting(HookCall& c) { c.shown = c.region != nullptr && c.region->govtype == 1 && c.region->lobbyValue != 0; }

void victoryKind(HookCall& c) { c.setText(LOCALIZED(gamevictory, theWorld().setup.head.svictorycond)); }

void notRegionN(HookCall& c) { c.shown = c.region != nullptr && c.region->index != c.N; }

void leaderAssessment(HookCall& c) { c.setText(LOCALIZED(leadass, c.N)); }

// 945: at peace with everyone, or at war.
void warOrPeace(HookCall& c)
{
    if (c.region != nullptr)
        c.setText(LOCALIZED(localphrases, c.region->immediate.atWar.empty() ? 15 : 16));
}

// 995: the live regions the world community backs.
void backedRegions(HookCall& c)
{
    World& world = theWorld();
    int n = 0;
    const int highest = std::min<int>(int(world.state.highestRegionIndex), kMaxRegions - 1);
    for (int r = 1; r <= highest; ++r)
        if (const Region* region = world.region(r); region != nullptr && region->isLive() &&
                                                    (region->worldFlags & kWorldFavour))
            ++n;
    c.integer = n;
}

// The day's start against now: on while the figure stood higher when the day began (it
// fell), hidden while it has not moved. 292 treasury, 293 GDP per head, 294 population,
// 295 and 296 civil and military approval, 298 the output (GDP: the region's whole output,
// which the GDP pass moves each day, where 293 is its share a head), 300 debt; 297 and 299
// the two counters (hexes held and settled), on while the counter is below its mark.
void dayTrend(HookCall& c)
{
    const Region* r = c.region;
    if (r == nullptr)
        return;
    const RegionDaySnapshot& s = r->work.snapshot;
    float then = 0, now = 0;
    switch (c.widget.obData) {
    case 292: then = s.treasury, now = r->treasury; break;
    case 293: then = s.gdpc, now = r->gdpc; break;
    case 294: then = s.refpopulation, now = r->refpopulation; break;
    case 295: then = s.civapproval, now = r->civapproval; break;
    case 296: then = s.milapproval, now = r->milapproval; break;
    case 298: then = s.gdp, now = r->gdp; break;
    case 300: then = s.loansTotal, now = r->loanDebt; break;
    case 297: then = float(s.counterA), now = float(r->work.counterA); break;
    case 299: then = float(s.counterB), now = float(r->work.counterB); break;
    default: return;
    }
    c.shown = then != now;
    c.on = then > now;
}

// Content: people and standing.

void literacy(HookCall& c) { if (c.region != nullptr) c.number = c.region->literacy; }
void tourism(HookCall& c) { if (c.region != nullptr) c.number = c.region->tourismrating; }
void loyalty(HookCall& c) { if (c.region != nullptr) c.number = c.region->loyalty; }
void lifeExpectancy(HookCall& c) { if (c.region != nullptr) c.number = c.region->lifeexp; }
void crime(HookCall& c) { if (c.region != nullptr) c.number = c.region->crimerate; }
void environment(HookCall& c) { if (c.region != nullptr) c.number = c.region->envrating; }
void wealthIndex(HookCall& c) { if (c.region != nullptr) c.number = c.region->wealthIndex; }
void births(HookCall& c) { if (c.region != nullptr) c.number = c.region->yearlyBirths; }
void deaths(HookCall& c) { if (c.region != nullptr) c.number = c.region->yearlyDeaths; }
void naturalGrowth(HookCall& c)
{
    if (c.region != nullptr) {
        c.number = c.region->yearlyBirths - c.region->yearlyDeaths;
        c.on = c.number < 0.0f;
    }
}
void worldValue(HookCall& c) { if (c.region != nullptr) c.integer = int32_t(scaledWorldValue(theWorld(), *c.region)); }
void taxBurdenFigure(HookCall& c) { if (c.region != nullptr) c.number = c.region->blockAverage(0); }

// 240: the territory won less the territory lost in play, as an area; on when it shrank.
void territoryChange(HookCall& c)
{
    if (c.region == nullptr)
        return;
    const int32_t* t = c.region->landTallies;
    const int64_t net = int64_t(t[3]) + t[4] + t[5] - t[0] - t[1] - t[2];
    const int64_t scale = theWorld().header.mapScale;
    c.integer = int32_t(std::clamp<int64_t>(net * scale * scale, INT32_MIN, INT32_MAX));
    c.on = net < 0;
}

// 260: hexes lost (N 0..2) or won (3..5) in play, as the distance they span; 261 the
// casualties of kind N.
void landTally(HookCall& c)
{
    if (c.region != nullptr && c.N >= 0 && c.N < 6)
        c.integer = c.region->landTallies[c.N] * theWorld().header.mapScale;
}

void casualtiesOfKind(HookCall& c)
{
    if (c.region != nullptr && c.N >= 0 && c.N < 4)
        c.number = c.region->casualties[c.N];
}

// 1743..1746: the people living on the region's land, the people under arms, the reserve
// pool and everyone.
void populationFigure(HookCall& c)
{
    const Region* r = c.region;
    if (r == nullptr)
        return;
    switch (c.widget.obData) {
    case 1743: c.number = r->hexBasePopulation; break;
    case 1744: c.number = r->poptotalarmy; break;
    case 1745: c.number = r->popminreserve; break;
    default: c.number = r->totalPopulation; break;
    }
}

// 1864: victory score obUdef (the scores of the victory conditions that only grow).
void victoryScore(HookCall& c)
{
    const int i = c.widget.obUdef;
    if (c.region != nullptr && i >= 0 && i < 6)
        c.number = c.region->victoryScores[i];
}

// 226..228: the region's research factor, the technologies it knows and its technology rank.
// Hidden for a region outside the scenario when the set-up keeps such regions' figures to
// themselves.
void researchStanding(HookCall& c)
{
    const Region* r = c.region;
    World& world = theWorld();
    if (r == nullptr)
        return;
    if ((world.setup.head.ruleFlags & 0x40000000u) && !(r->scenarioFlags & kRegionInScenario)) {
        c.shown = false;
        return;
    }
    switch (c.widget.obData) {
    case 226: c.number = world.researchFactor[r->index]; break;
    case 227: {
        int known = 0;
        for (const Technology& t : world.technologies)
            known += t.knownBy.has(r->index) ? 1 : 0;
        c.integer = known;
        break;
    }
    default: c.number = r->techlevel; break;
    }
}

// 200: the region's agents; 201: its operations (agents, intelligence posts and built
// programmes together).
void agents(HookCall& c) { if (c.region != nullptr) c.integer = c.region->agentCount; }
void operationsCount(HookCall& c)
{
    const Region* r = c.region;
    if (r != nullptr)
        c.integer = int32_t(r->agentCount) + r->work.intelligenceCount + r->programmeBuilt[0] + r->programmeBuilt[1] +
                    r->programmeBuilt[2];
}

// The units in active service (or in reserve), as the day's military pass counted them.
int32_t unitsOf(const Region& r, bool active)
{
    int32_t n = 0;
    for (int k = 0; k < 4; ++k)
        n += r.work.unitClassCounts[active ? 4 + k : k];
    return n;
}

// 232 and 234: the hexes the region holds and the settled ones among them, as the day's hex
// pass counted them.
void hexesHeld(HookCall& c) { if (c.region != nullptr) c.integer = c.region->work.counterA; }
void settledHexes(HookCall& c) { if (c.region != nullptr) c.integer = c.region->work.counterB; }

// 1388 (active) and 1389 (reserve): land (N 0), air (1), sea (2: surface and submarine
// together) and all (3).
void unitsByClass(HookCall& c)
{
    const Region* r = c.region;
    if (r == nullptr || c.N < 0 || c.N > 3)
        return;
    const bool active = c.widget.obData == 1388;
    const uint16_t* counts = r->work.unitClassCounts + (active ? 4 : 0);
    c.integer = c.N == 3 ? unitsOf(*r, active) : c.N == 2 ? counts[2] + counts[3] : counts[c.N];
}

void socialName(HookCall& c) { c.setText(LOCALIZED(socials, c.N)); }
void unitUnitsName(HookCall& c) { c.setText(LOCALIZED(produnitss, c.N)); }

// 285: the class name of the subject unit type.
void typeClassName(HookCall& c)
{
    if (c.unitType != nullptr)
        c.setText(LOCALIZED(milclass, c.unitType->classByte));
}

// 1741: the region's description: its full name, short name and what its people are called,
// from the scenario's region texts.
constexpr int kPeopleWord = 23;   // the interface word before what a region's people are called

void regionDescription(HookCall& c)
{
    std::string text;
    if (c.region != nullptr) {
        const char* full = regionText(c.region->id, 0);
        const char* adjective = regionText(c.region->id, 2);
        text = full != nullptr ? full : c.region->displayName();
        if (adjective != nullptr && *adjective != '\0')
            text += std::string("\n") + LOCALIZED(localwords, kPeopleWord) + " " + adjective;
        text += std::string("\n") + LOCALIZED(govtype, c.region->govtype) + ", " + c.region->leaderName(theWorld());
    }
    if (c.widget.type == 23)
        static_cast<Cobwordlist&>(c.widget).setWordText(text.c_str(), false);
    else
        c.setText(text);
}

// 1461 changed: the leaning chosen on a set-up screen (0..2) as the set-up's political value
// (-1, 0 or +1), which the local region takes when the game starts (the rest of the choice
// keeps the region's own values).
void leaningChosen(HookCall& c)
{
    beginSetupChoice(theWorld()).politic = float(std::clamp(choiceValue(c.widget), 0, 2) - 1);
}

} // namespace

void registerStateHooks()
{
    addScreenHooks(HookKind::Content, {255, 1076}, govTypeText);
    addScreenHook(HookKind::Content, 231, leaderText);
    addScreenHook(HookKind::Content, 229, trendText);
    addScreenHook(HookKind::Content, 1459, politicText);
    addScreenHook(HookKind::Content, 1461, worldLeaningMark);
    addScreenHook(HookKind::Content, 1878, worldLeaningText);
    addScreenHook(HookKind::Content, 1077, secondPoliticalValue);
    addScreenHook(HookKind::Content, 1078, republicOnly);
    addScreenHook(HookKind::Content, 1081, republicWithSetting);
    addScreenHook(HookKind::Content, 1079, victoryKind);
    addScreenHook(HookKind::Content, 1308, notRegionN);
    addScreenHook(HookKind::Content, 1646, leaderAssessment);
    addScreenHook(HookKind::Content, 945, warOrPeace);
    addScreenHook(HookKind::Content, 995, backedRegions);
    addScreenHooks(HookKind::Content, {292, 293, 294, 295, 296, 297, 298, 299, 300}, dayTrend);
    addScreenHook(HookKind::Content, 241, literacy);
    addScreenHook(HookKind::Content, 243, tourism);
    addScreenHook(HookKind::Content, 236, loyalty);
    addScreenHook(HookKind::Content, 238, lifeExpectancy);
    addScreenHook(HookKind::Content, 251, crime);
    addScreenHook(HookKind::Content, 253, environment);
    addScreenHooks(HookKind::Content, {263, 282}, wealthIndex);
    addScreenHooks(HookKind::Content, {237, 289}, births);
    addScreenHooks(HookKind::Content, {239, 290}, deaths);
    addScreenHook(HookKind::Content, 288, naturalGrowth);
    addScreenHook(HookKind::Content, 240, territoryChange);
    addScreenHook(HookKind::Content, 244, worldValue);
    addScreenHooks(HookKind::Content, {286, 911}, taxBurdenFigure);
    addScreenHook(HookKind::Content, 260, landTally);
    addScreenHook(HookKind::Content, 261, casualtiesOfKind);
    addScreenHooks(HookKind::Content, {1743, 1744, 1745, 1746}, populationFigure);
    addScreenHook(HookKind::Content, 1864, victoryScore);
    addScreenHooks(HookKind::Content, {226, 227, 228}, researchStanding);
    addScreenHook(HookKind::Content, 200, agents);
    addScreenHook(HookKind::Content, 201, operationsCount);
    addScreenHook(HookKind::Content, 232, hexesHeld);
    addScreenHook(HookKind::Content, 234, settledHexes);
    addScreenHooks(HookKind::Content, {1388, 1389}, unitsByClass);
    addScreenHook(HookKind::Content, 291, socialName);
    addScreenHook(HookKind::Content, 208, unitUnitsName);
    addScreenHook(HookKind::Content, 285, typeClassName);
    addScreenHook(HookKind::Content, 1741, regionDescription);
    addScreenHook(HookKind::Changed, 1461, leaningChosen);
}
