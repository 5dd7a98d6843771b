// The game set-up's rows: what the new-game page and the network lobby show of the set-up's
// head and what their choices write into it.
#include "game/setup_hooks.h"

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <string>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "game/game_files.h"
#include "game/session.h"
#include "net/net_stage.h"
#include "screens/drop_down.h"
#include "screens/game_app.h"
#include "screens/options_hooks.h"
#include "screens/screen_helpers.h"
#include "screens/screen_hooks.h"
#include "world/game_options.h"
#include "world/game_setup.h"
#include "world/localized_texts.h"
#include "world/scenario.h"
#include "world/world.h"

namespace {

GameSetupHead& head() { return theWorld().setup.head; }

// Only the host of a network game sets the rules; the others see them.
bool mayChange() { return !(gGameApp.networkActive != 0 && !gNetStage.isHost); }

// The host's set-up goes to every other player at once (as the session name's does).
void announce()
{
    World& world = theWorld();
    if (gNetStage.isHost && world.networkSession && gNetStage.sessionActive)
        gNetStage.sendTo(&world.setup.head, 0, false, 0, nullptr);
}

// A rule switch: its flag word (1 the rule flags, 2 the second word), its bit, and whether
// the switch shows the bit cleared as on.
struct RuleSwitch {
    int code;
    int word;
    uint32_t bit;
    bool inverted;
};
constexpr RuleSwitch kSwitches[] = {
    {1700, 1, kRuleLimitDarEffect, true},      {1701, 1, kRuleWmInvolve, false},
    {1702, 1, kRuleGovChoice, false},          {1703, 1, kRuleFogOfWar, false},
    {1706, 1, kRuleMissileNoLimit, true},      {1707, 1, kRuleNoCapitalMove, false},
    {1708, 1, kRuleNoSpotRangeMult, true},     {1709, 1, kRuleNoRangeMult, true},
    {1710, 1, kRuleFastBuild, false},          {1711, 1, kRuleWmdUse, false},
    {1712, 1, kRuleNoSpotRangeMult, true},     {1713, 1, kRuleAlliedVictory, false},
    {1780, 1, kRuleRestrictTechTrade, false},  {1714, 2, kRule2DebtFree, true},
    {1994, 2, kRule2NoUnits, false},
};

const RuleSwitch* switchOf(int code)
{
    for (const RuleSwitch& s : kSwitches)
        if (s.code == code)
            return &s;
    return nullptr;
}

uint32_t& wordOf(GameSetupHead& h, int word) { return word == 1 ? h.ruleFlags : h.ruleFlags2; }

// The choices made since the program started: every value chosen, by its offset in the head
// (-1 none), and the switches turned (mask and values per word). The options keep only three
// of the values from one run to the next (the difficulty, the resources and the funds; the
// options' further set-up bytes have no key of their own), and a game's start reads them anew.
struct RunChoices {
    int16_t byteAt[sizeof(GameSetupHead)];
    uint32_t mask[2] = {}, value[2] = {};
    RunChoices() { std::fill(std::begin(byteAt), std::end(byteAt), int16_t(-1)); }
};
RunChoices& runChoices()
{
    static RunChoices c;
    return c;
}

// A chosen value into the head, kept for the rest of the run.
void choose(uint8_t& field, int32_t value)
{
    field = uint8_t(value);
    const size_t at = size_t(&field - reinterpret_cast<uint8_t*>(&theWorld().setup.head));
    if (at < sizeof(GameSetupHead))
        runChoices().byteAt[at] = int16_t(value);
}

const GameOptions& optionDefaults()
{
    static const GameOptions d = [] {
        GameOptions o{};
        o.setDefaults();
        return o;
    }();
    return d;
}

// The number a value change brings: a list's chosen row, a radio group's chosen button, a
// slider's value, else the widget's own value.
int32_t changedNumber(HookCall& c)
{
    if (c.list != nullptr)
        return c.list->getValue();
    if (Cobslidebar* slider = sliderOf(c.widget))
        return int32_t(slider->value * float(std::max<int32_t>(slider->u.slider.imax, 1)) + 0.5f);
    return choiceValue(c.widget);
}

// "The widget's value": a radio group chooses its button; any other widget keeps the value
// for the drop-down list it opens.
void showValue(HookCall& c, int32_t value)
{
    Cobjects& w = c.widget;
    w.groupValue = value;
    if (w.obFlags & wflag::kRadioGroup)
        for (Cobjects* child = w.firstChild; child != nullptr; child = child->next)
            if (child->obFlags & wflag::kExclusive)
                setStateBits(child, wstate::kOn, child->obUdef == value);
    c.disabled = !mayChange();
}

int difficultyIndex(const Cobjects& w) { return std::clamp<int32_t>(w.obUdef, 0, 2); }

// The game length's step: months / 6, halved (plus 2) above 4 steps.
int32_t lengthStep(uint8_t months)
{
    int32_t g = months / 6;
    if (g > 4)
        g = g / 2 + 2;
    return g;
}
uint8_t lengthMonths(int32_t step) { return uint8_t(step < 5 ? step * 6 : (step - 2) * 12); }

// Content: the switches and the set-up's values.

void switchShown(HookCall& c)
{
    const RuleSwitch* s = switchOf(c.widget.obData);
    if (s == nullptr)
        return;
    GameSetupHead& h = head();
    const bool set = (wordOf(h, s->word) & s->bit) != 0;
    c.on = s->inverted ? !set : set;
    c.disabled = !mayChange();
    if (s->code == 1707)
        c.shown = h.svictorycond != 1;
}

void consoleUsed(HookCall& c) { c.on = (head().ruleFlags & kRuleConsoleCodes) != 0; }
void scenarioOnly(HookCall& c) { c.shown = (head().ruleFlags & kRuleLimitInScenario) != 0; }

void difficultyText(HookCall& c) { c.setText(LOCALIZED(gamediff, head().difficulty[difficultyIndex(c.widget)])); }
void difficultyValue(HookCall& c) { showValue(c, head().difficulty[difficultyIndex(c.widget)]); }
void resourcesText(HookCall& c) { c.setText(LOCALIZED(gameresource, head().resources)); }
void resourcesValue(HookCall& c) { showValue(c, head().resources); }
void fundsText(HookCall& c) { c.setText(LOCALIZED(setinitialfunds, head().initialfunds)); }
void fundsValue(HookCall& c) { showValue(c, head().initialfunds); }
void difficultyWord(HookCall& c) { c.setText(LOCALIZED(gamediff, c.N)); }
void resourceWord(HookCall& c) { c.setText(LOCALIZED(gameresource, c.N)); }
void fundsWord(HookCall& c) { c.setText(LOCALIZED(setinitialfunds, c.N)); }

void fogWordFirst(HookCall& c) { c.setText(LOCALIZED(setadvfogofwar, 0)); }
void fogWord(HookCall& c) { c.setText(LOCALIZED(setadvfogofwar, c.N)); }
void speedControlWord(HookCall& c) { c.setText(LOCALIZED(setspeedcontrol, c.N)); }
void lengthWord(HookCall& c) { c.setText(LOCALIZED(gamelen, c.N)); }

// A game with no time limit (255 months) has no step of its own: it says so.
void lengthText(HookCall& c)
{
    const uint8_t months = head().gamelength;
    if (months == 255)
        c.setText("No limit");
    else
        c.setText(LOCALIZED(gamelen, std::min(lengthStep(months), 12)));
}
void lengthValue(HookCall& c) { showValue(c, lengthStep(head().gamelength)); }

void computerLevelText(HookCall& c) { c.setText(LOCALIZED(levelword, head().approvaleff + 1)); }
void computerLevelValue(HookCall& c) { showValue(c, head().approvaleff); }
void forcesText(HookCall& c) { c.setText(LOCALIZED(unitinit, head().wmdeff + 1)); }
void forcesValue(HookCall& c) { showValue(c, head().wmdeff); }
void forcesWordFrom0(HookCall& c) { c.setText(LOCALIZED(unitinit, c.N)); }
void forcesWord(HookCall& c) { c.setText(LOCALIZED(unitinit, c.N + 1)); }

void relationsText(HookCall& c) { c.setText(LOCALIZED(hotrelations, head().relationseffect)); }
void eventsText(HookCall& c) { c.setText(LOCALIZED(hotrelations, head().randomevents)); }
void relationsWord(HookCall& c) { c.setText(LOCALIZED(hotrelations, c.N)); }

// The first relations setting: shown to the host (or outside a network game) only.
void relationsValue(HookCall& c)
{
    const uint8_t v = head().relationseffect;
    showValue(c, v);
    setTooltip(&c.widget, 0, LOCALIZED(hotrelations, v));
    c.shown = mayChange();
}
void eventsValue(HookCall& c) { showValue(c, head().randomevents); }

void lobbyHeading(HookCall& c) { c.setText(LOCALIZED(lobbyheader, c.N)); }
void lobbyWord(HookCall& c)
{
    switch (c.widget.obData) {
    case 1624: c.setText(LOCALIZED(lobopt1231, c.N)); break;
    case 1632: c.setText(LOCALIZED(lobopt120606, c.N)); break;
    case 1633: c.setText(LOCALIZED(lobopt120035, c.N)); break;
    case 1634: c.setText(LOCALIZED(lobopt1206, c.N)); break;
    case 1642: c.setText(LOCALIZED(lobopt1249, c.N)); break;
    case 1825: c.setText(LOCALIZED(lobopt1825, c.N)); break;
    default: break;
    }
}

// The loaded scenario (the session's, which a client has from the host before it loads
// anything) and the world's counters.
void scenarioName(HookCall& c) { c.setText(lookupFileListName(theWorld().sessionOptions.name)); }
void counterOne(HookCall& c) { c.integer = theWorld().state.counter1; }
void hexScale(HookCall& c) { c.integer = theWorld().header.mapScale; }
void seven(HookCall& c) { c.integer = 7; }
void counterTwo(HookCall& c)
{
    c.integer = theWorld().state.turnCounter;
    c.on = c.integer == 0;
}
void counterTwoShown(HookCall& c) { c.shown = theWorld().state.turnCounter != 0; }

// Activate: a switch turns its rule; it is kept for the next game of this run.

void turnSwitch(HookCall& c)
{
    const RuleSwitch* s = switchOf(c.widget.obAction);
    if (s == nullptr || !mayChange())
        return;
    uint32_t& word = wordOf(head(), s->word);
    word ^= s->bit;
    RunChoices& r = runChoices();
    r.mask[s->word - 1] |= s->bit;
    r.value[s->word - 1] = (r.value[s->word - 1] & ~s->bit) | (word & s->bit);
    announce();
}

// Activate 1785: the set-up back to its defaults, then the chosen scenario read again, so that
// the page shows the scenario's own rules.
void scenarioRules(HookCall&)
{
    if (!mayChange())
        return;
    World& world = theWorld();
    forgetChosenSetup();
    initGameSetup(world.setup, gGameOptions, world.networkSession);
    const SessionOptions& options = world.sessionOptions;
    if (options.name[0] != '\0' && !(options.flags & kSessionSavedGame)) {
        world.allocateForMap();
        if (succeeded(loadScenario(world, options.name, 1, true, gGameApp.gameType, options.source))) {
            mergeRegionGroups(world);
            previewRegionLeaders(world, world.networkSession);
        }
    }
    announce();
}

// Activate 1184: the pause on a sync error of a network game, on or off, said to everyone.
void toggleSyncPause(HookCall&)
{
    gGameOptions.flags3 ^= optFlags3::syncpause;
    keepOptionChanges();
    sendChatLine(theWorld(), 5, (gGameOptions.flags3 & optFlags3::syncpause) ? "Sync Error Pause On" : "Sync Error Pause Off");
}

// Value-changed: the choice into the head, into the options where they keep it.

void chosen(HookCall& c)
{
    keepOptionChanges();
    announce();
    closeChoiceMenu(c.panel);
}

void difficultyChosen(HookCall& c)
{
    if (!mayChange())
        return;
    const int i = difficultyIndex(c.widget);
    const int32_t v = std::clamp(changedNumber(c), 0, 4);
    choose(head().difficulty[i], v);
    (i == 0 ? gGameOptions.opdifficulty : gGameOptions.opdifficultyextra[i - 1]) = uint8_t(v);
    chosen(c);
}

void resourcesChosen(HookCall& c)
{
    if (!mayChange())
        return;
    choose(head().resources, std::clamp(changedNumber(c), 0, 4));
    gGameOptions.opresources = head().resources;
    chosen(c);
}

void fundsChosen(HookCall& c)
{
    if (!mayChange())
        return;
    choose(head().initialfunds, std::clamp(changedNumber(c), 0, 3));
    gGameOptions.opinitialfunds = head().initialfunds;
    chosen(c);
}

void forcesChosen(HookCall& c)
{
    if (!mayChange())
        return;
    choose(head().wmdeff, std::clamp(changedNumber(c), 0, 3));
    gGameOptions.opwmdeffect = head().wmdeff;
    chosen(c);
}

void computerLevelChosen(HookCall& c)
{
    if (!mayChange())
        return;
    choose(head().approvaleff, std::clamp(changedNumber(c), 0, 2));
    gGameOptions.opapprovaleffect = head().approvaleff;
    chosen(c);
}

void relationsChosen(HookCall& c)
{
    if (!mayChange())
        return;
    choose(head().relationseffect, std::clamp(changedNumber(c), 0, 4));
    chosen(c);
}

void eventsChosen(HookCall& c)
{
    if (!mayChange())
        return;
    choose(head().randomevents, std::clamp(changedNumber(c), 0, 4));
    gGameOptions.oprandomevents = head().randomevents;
    chosen(c);
}

void lengthChosen(HookCall& c)
{
    if (!mayChange())
        return;
    choose(head().gamelength, lengthMonths(std::clamp(changedNumber(c), 0, 12)));
    chosen(c);
}

// The victory conditions by name, each row's value the condition plus 10; the set-up's own
// condition is the lit row, in view, whoever set it (a scenario chosen, the host).
constexpr int32_t kVictoryRowBase = 10;
constexpr int kVictoryConditions = 10;

void victoryList(HookCall& c)
{
    if (c.list == nullptr)
        return;
    c.list->saveSelection();
    c.list->clearRows(true);
    for (int i = 0; i < kVictoryConditions; ++i)
        if (const char* name = LOCALIZED(gamevictory, i); name != nullptr && *name != '\0')
            c.list->addTextRowCopy(name, i + kVictoryRowBase, 0, false);
    c.list->restoreSelection(false);
    c.list->layoutRows();
    lightChosenRow(*c.list, head().svictorycond + kVictoryRowBase);
    c.disabled = !mayChange();
}

// A condition picked before the game starts: into the head, kept for the rest of the run, and
// from the host to every other player.
void victoryChosen(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr || !mayChange() || gGameApp.mode == kAppGameRunning)
        return;
    const int32_t v = c.list->selected->obUdef - kVictoryRowBase;
    if (v < 0 || v >= kVictoryConditions || head().svictorycond == uint8_t(v))
        return;
    choose(head().svictorycond, v);
    announce();
}

} // namespace

void applyChosenSetup(GameSetupHead& h)
{
    // From an earlier run, the options' choices that the person moved from their defaults.
    const GameOptions& o = gGameOptions;
    const GameOptions& d = optionDefaults();
    if (o.opdifficulty != d.opdifficulty)
        h.difficulty[0] = std::min<uint8_t>(o.opdifficulty, 4);
    if (o.opresources != d.opresources)
        h.resources = std::min<uint8_t>(o.opresources, 4);
    if (o.opinitialfunds != d.opinitialfunds)
        h.initialfunds = std::min<uint8_t>(o.opinitialfunds, 3);
    // From this run, everything chosen.
    const RunChoices& r = runChoices();
    auto* bytes = reinterpret_cast<uint8_t*>(&h);
    for (size_t at = 0; at < sizeof(GameSetupHead); ++at)
        if (r.byteAt[at] >= 0)
            bytes[at] = uint8_t(r.byteAt[at]);
    h.ruleFlags = (h.ruleFlags & ~r.mask[0]) | (r.value[0] & r.mask[0]);
    h.ruleFlags2 = (h.ruleFlags2 & ~r.mask[1]) | (r.value[1] & r.mask[1]);
}

void forgetChosenSetup() { runChoices() = RunChoices{}; }

void registerSetupHooks()
{
    for (const RuleSwitch& s : kSwitches) {
        addScreenHook(HookKind::Content, s.code, switchShown);
        addScreenHook(HookKind::Activate, s.code, turnSwitch);
    }
    addScreenHook(HookKind::Content, 1117, consoleUsed);
    addScreenHook(HookKind::Content, 1912, scenarioOnly);
    addScreenHook(HookKind::Content, 1553, difficultyText);
    addScreenHook(HookKind::Content, 1668, difficultyValue);
    addScreenHook(HookKind::Content, 1554, resourcesText);
    addScreenHook(HookKind::Content, 1669, resourcesValue);
    addScreenHook(HookKind::Content, 1558, fundsText);
    addScreenHook(HookKind::Content, 1670, fundsValue);
    addScreenHook(HookKind::Content, 1671, difficultyWord);
    addScreenHook(HookKind::Content, 1672, resourceWord);
    addScreenHook(HookKind::Content, 1673, fundsWord);
    addScreenHook(HookKind::Content, 1715, fogWordFirst);
    addScreenHook(HookKind::Content, 1726, fogWord);
    addScreenHook(HookKind::Content, 1723, speedControlWord);
    addScreenHook(HookKind::Content, 1724, lengthWord);
    addScreenHook(HookKind::Content, 1719, lengthText);
    addScreenHook(HookKind::Content, 1720, lengthValue);
    addScreenHook(HookKind::Content, 1781, computerLevelText);
    addScreenHook(HookKind::Content, 1782, computerLevelValue);
    addScreenHook(HookKind::Content, 1717, forcesText);
    addScreenHook(HookKind::Content, 1718, forcesValue);
    addScreenHook(HookKind::Content, 1293, forcesWordFrom0);
    addScreenHooks(HookKind::Content, {1725, 1729, 1733}, forcesWord);
    addScreenHook(HookKind::Content, 1955, relationsText);
    addScreenHook(HookKind::Content, 1985, eventsText);
    addScreenHooks(HookKind::Content, {1956, 1984}, relationsWord);
    addScreenHook(HookKind::Content, 1957, relationsValue);
    addScreenHook(HookKind::Content, 1986, eventsValue);
    addScreenHook(HookKind::Content, 1987, lobbyHeading);
    addScreenHooks(HookKind::Content, {1624, 1632, 1633, 1634, 1642, 1825}, lobbyWord);
    addScreenHook(HookKind::Content, 1070, scenarioName);
    addScreenHook(HookKind::Content, 1072, counterOne);
    addScreenHook(HookKind::Content, 1073, hexScale);
    addScreenHook(HookKind::Content, 1074, seven);
    addScreenHook(HookKind::Content, 1075, counterTwo);
    addScreenHook(HookKind::Content, 1080, counterTwoShown);

    addScreenHook(HookKind::Activate, 1785, scenarioRules);
    addScreenHook(HookKind::Activate, 1184, toggleSyncPause);

    addScreenHook(HookKind::Changed, 1668, difficultyChosen);
    addScreenHook(HookKind::Changed, 1669, resourcesChosen);
    addScreenHook(HookKind::Changed, 1670, fundsChosen);
    addScreenHook(HookKind::Changed, 1718, forcesChosen);
    addScreenHook(HookKind::Changed, 1782, computerLevelChosen);
    addScreenHook(HookKind::Changed, 1957, relationsChosen);
    addScreenHook(HookKind::Changed, 1986, eventsChosen);
    addScreenHook(HookKind::Changed, 1720, lengthChosen);
    addScreenHook(HookKind::Content, 686, victoryList);
    addScreenHook(HookKind::Changed, 686, victoryChosen);

    for (const char* name : {"LOB_SETUP", "POP_SETUP", "DD_DIFF", "DD_RES", "DD_FUNDS", "DD_LENGTH", "DD_UNITS",
                             "DD_RELATE", "DD_EVENTS"})
        addHardWiredScreen(name);
}
