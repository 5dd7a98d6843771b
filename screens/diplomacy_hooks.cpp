// The rows of the state department and the offer screen: the world ranking, relation and
// integrity gauges, stances, stepping through the regions, war and offers, and composing an
// offer half by half. Every change to the world goes out as a command.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/record_text.h"
#include "core/text_format.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "mapview/map_view.h"
#include "nation/offer_acceptance.h"
#include "nation/offers.h"
#include "nation/relations.h"
#include "nation/treaty_kinds.h"
#include "screens/diplomacy_hooks.h"
#include "screens/map_orders.h"
#include "screens/game_app.h"
#include "screens/list_filter.h"
#include "screens/local_command.h"
#include "screens/offer_lists.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/status_lines.h"
#include "world/commands.h"
#include "world/game_options.h"
#include "world/game_outcome.h"
#include "world/loans.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/scenario.h"
#include "world/world.h"

namespace {

constexpr uint32_t kCmdRelationChange = 0xB1;
constexpr uint32_t kCmdRelationPolicy = 0x9D;
constexpr uint32_t kCmdThirdSet = 0xA5;
constexpr int kCategorySlot = 15;   // the offer screen's item category (its tabs)
// The chosen row of a side's available-items list: our side's panels use slot 16, their
// side's copies of the same panels slot 19.
constexpr int kChoiceSlot = 16;
constexpr int kTheirChoiceSlot = 19;

int selectedRegion() { return screenState().selection.selectedRegion; }
// The region the state pages show: the selected one, else (nothing selected yet) our own.
int shownRegion() { return selectedRegion() > 0 ? selectedRegion() : int(theWorld().state.localRegion); }

// The offer screen's category pages, one set per side: "POP_DIP_A<n>" shows category n
// (1 treaties, 3 goods and money, 4 technologies, 5 unit designs, 6 units). Each side has
// its own copies, so both can be shown at once; a page's show value is its side.
constexpr int kOfferPages = 10;
CHap* gOfferPages[2][kOfferPages] = {};
bool gOfferPagesLoaded = false;

// Whether every page loaded is still a registered panel (the screens may have been freed).
bool offerPagesRegistered()
{
    for (const auto& set : gOfferPages)
        for (CHap* page : set) {
            if (page == nullptr)
                continue;
            bool found = false;
            for (CHap* p = firstPanel(); p != nullptr && !found; p = p->nextPanel)
                found = p == page;
            if (!found)
                return false;
        }
    return true;
}

void loadOfferPages()
{
    if (gOfferPagesLoaded && offerPagesRegistered())
        return;
    gOfferPagesLoaded = true;
    for (auto& set : gOfferPages)
        for (CHap*& page : set)
            page = nullptr;
    // Their side first: the newest copy is the one found by name (ours, for scripts).
    for (int side : {1, 0})
        for (int n = 0; n < kOfferPages; ++n) {
            if (n == 7)
                continue;
            char name[16];
            std::snprintf(name, sizeof name, "POP_DIP_A%d", n);
            CHap* page = loadScreenDefinition(name);
            if (page == nullptr || page->root == nullptr)
                continue;
            page->showValue = side;
            if (side == 1)
                walkTree(page->root, -1, [](Cobjects* w) {
                    if (w->obUdefxc[3] == kChoiceSlot)
                        w->obUdefxc[3] = kTheirChoiceSlot;
                });
            gOfferPages[side][n] = page;
        }
}

// The side a widget works on: a category page's own side, else obUdef (0 ours, else theirs).
int offerSide(const HookCall& c)
{
    for (int side : {0, 1})
        for (CHap* page : gOfferPages[side])
            if (page == &c.panel)
                return side;
    return c.widget.obUdef != 0 ? 1 : 0;
}

// The region that gives the side's items, and the one that receives them.
int sideGiver(int side) { return side == 0 ? int(theWorld().state.localRegion) : selectedRegion(); }
int sideReceiver(int side) { return sideGiver(1 - side); }

// The stance of region `of` toward `toward`: 0 itself, 1 allied, 3 at war, 2 otherwise.
int stanceIndex(const Region& toward, int of)
{
    if (of == toward.index)
        return 0;
    if (toward.immediate.allied.has(uint32_t(of)))
        return 1;
    if (toward.immediate.atWar.has(uint32_t(of)))
        return 3;
    return 2;
}

// Shows a raw value on a gauge of the given maximum (through the slider's curve).
void showGauge(Cobjects& w, float value, float maximum)
{
    Cobslidebar* slider = sliderOf(w);
    if (slider == nullptr)
        return;
    const float curve = slider->u.slider.expnum;
    float position = value;
    float top = maximum;
    if (curve != 0.0f) {
        top = std::pow(maximum, 1.0f / curve);
        position = value > 0.0f ? std::pow(value, 1.0f / curve) : 0.0f;
    }
    slider->setValue(top != 0.0f && position != 0.0f && std::isfinite(position) ? position / top : 0.0f);
}

std::string percentText(float fraction100)
{
    char text[kFormatNumberSize];
    formatNumber(text, false, 0, nullptr, false, " %", false, false, std::floor(double(fraction100)));
    return text;
}

void gaugeTip(Cobjects& w, int entry, std::initializer_list<FormatArg> args)
{
    char tip[256];
    safeFormat(tip, sizeof tip, LOCALIZED(localrelate, entry), args);
    setTooltip(&w, 0, tip);
}

// The continents the scenario names (CONTINENTS), in number order.
std::vector<int> namedContinents()
{
    std::vector<int> out;
    const ScenarioTables& t = scenarioTables();
    for (int n = 1; n < kContinentCount; ++n)
        if (t.continents[n].name != 0)
            out.push_back(n);
    return out;
}

int levelOf(float v, int low, int high) { return std::clamp(int(v), low, high); }

// Relation gauges 1 to 3 of `region` toward `other`.
void relationGauge(Cobjects& w, const Region& region, const Region& other, int which)
{
    const int o = other.index;
    if (which < 2) {
        const float value = (which == 0 ? region.regard[o] : region.trust[o]) + 1.0f;
        showGauge(w, value, 2.0f);
        const int level = levelOf(value * 3.0f, 0, 6);
        gaugeTip(w, which, {region.displayName(), LOCALIZED(wmopinion, level), other.displayName()});
        return;
    }
    const float value = std::min(region.grievance[o], 1.0f);
    showGauge(w, value, 1.0f);
    gaugeTip(w, 2, {region.displayName(), percentText(value * 100.0f).c_str(), other.displayName()});
}

} // namespace

int rankedProduct() { return std::clamp<int>(listFilterState().chosenProduct, 0, kProductCount - 1); }

// The ranking's value of a region for a statistic (largest first unless negated).
float rankingValue(World& world, const Region& region, int statistic, int compared)
{
    const Region* other = world.region(compared);
    const int product = rankedProduct();
    const ProductRecord& chosen = region.products[product];
    switch (statistic) {
    // Regions in a relation with the compared region: allied (5) or at war (6); -1 otherwise.
    case 5: return other != nullptr && other->immediate.allied.has(region.index) ? float(region.index) : -1.0f;
    case 6: return other != nullptr && other->immediate.atWar.has(region.index) ? float(region.index) : -1.0f;
    // The chosen product: its stock (10 least first, 11 most first), what industry used of it
    // on the last day (12: the day's own figure is gathered anew from the day's end) and what
    // consumers use (13).
    case 10: return -chosen.stock;
    case 11: return chosen.stock;
    case 12: return chosen.industrialUseCopy;
    case 13: return chosen.consumerDemand;
    case 23: return region.otherDebt;
    case 27: return float(region.immediate.defcon);
    case 28: return float(region.ownedHexCount);
    case 29: return float(region.landHexCount);
    case 30: return region.wealthIndex;
    case 31: return float(region.ownedHexCount - region.landHexCount);
    case 33: return float(region.agentCount);
    case 34: return float(region.govtype);
    case 35: {
        const float scale = float(world.header.mapScale);
        return float(region.landHexCount) * scale * scale;
    }
    case 37: return (region.immediate.flags & kBlockWorldMarketMember) != 0 ? 1.0f : 0.0f;
    case 40: return world.researchFactor[region.index];
    case 41: return world.effects[region.index][0];
    case 42: return world.effects[region.index][1];
    case 43: return region.politic;
    // Six ratings that stand together in the record: civil and military approval, the
    // environment, the two subsidy ratings and the credit rating.
    case 50: return region.civapproval;
    case 51: return region.milapproval;
    case 52: return region.envrating;
    case 53: return region.domsubsidyrating;
    case 54: return region.milsubsidyrating;
    case 55: return region.creditrating;
    case 57: {
        float costs[8];
        std::memcpy(costs, region.socialCosts, sizeof costs);
        return std::any_of(std::begin(costs), std::end(costs), [](float v) { return v != 0.0f; }) ? 1.0f : 0.0f;
    }
    case 20: return region.civapproval;
    case 21: return region.milapproval;
    case 22: return region.treasury;
    case 24: return region.gdpc;
    case 25: return region.refpopulation;
    case 26: return region.techlevel;
    case 32: return region.poptotalarmy;
    case 36:
        if (other == nullptr)
            return 0;
        switch (stanceIndex(*other, region.index)) {
        case 3: return 3;
        case 2: return 2;
        case 1: return 1;
        default: return 0;
        }
    case 38: return region.worldintegrity;
    case 39: return region.domsubsidyrating;
    case 56: {
        const Region* local = world.region(int(world.state.localRegion));
        return local != nullptr ? local->grievance[region.index] : 0.0f;
    }
    case 58: return other != nullptr ? relationFactor(world, *other, region.index) : 0.0f;
    default: return float(region.index);
    }
}

std::vector<int> regionRanking(World& world, int statistic, int compared, bool leaveOutCompared, bool positiveOnly)
{
    struct Entry {
        float key;
        std::string name;
        int region;
    };
    std::vector<Entry> entries;
    const int highest = std::min<int>(int(world.state.highestRegionIndex), kMaxRegions - 1);
    for (int r = 1; r <= highest; ++r) {
        const Region* region = world.region(r);
        if (region == nullptr || !region->isLive() || (leaveOutCompared && r == compared))
            continue;
        if (statistic == 1) {
            entries.push_back({0, region->displayName(), r});
            continue;
        }
        const float value = rankingValue(world, *region, statistic, compared);
        // Statistic 10 ranks the amount negated (least first); the leave-out test is on the
        // amount itself, so it keeps the regions that statistic 11 keeps.
        if (positiveOnly && !((statistic == 10 ? -value : value) > 0.0f))
            continue;
        entries.push_back({std::isnan(value) ? INFINITY : -value, {}, r});
    }
    std::stable_sort(entries.begin(), entries.end(), [statistic](const Entry& a, const Entry& b) {
        return statistic == 1 ? a.name < b.name : a.key < b.key;
    });
    std::vector<int> order;
    for (const Entry& e : entries)
        order.push_back(e.region);
    return order;
}

std::vector<RankingRow> groupedRanking(World& world, const std::vector<int>& order, const std::vector<int>& continents,
                                       int openGroup)
{
    std::vector<RankingRow> rows;
    auto continentOf = [&](int r) { return int(world.region(r)->continentnum); };
    auto named = [&](int continent) { return std::find(continents.begin(), continents.end(), continent) != continents.end(); };
    for (int r : order)
        if (!named(continentOf(r)))
            rows.push_back({r, false});
    for (int continent : continents) {
        rows.push_back({continent, true});
        if (openGroup == continent + 1)
            for (int r : order)
                if (continentOf(r) == continent)
                    rows.push_back({r, false});
    }
    return rows;
}

const char* relationPanelName(World& world, const Region& region, int other)
{
    if (other <= 0 || other == region.index || world.region(other) == nullptr)
        return nullptr;
    if (region.immediate.allied.has(uint32_t(other)))
        return "STA2_5C";
    return region.immediate.atWar.has(uint32_t(other)) ? "STA2_5A" : "STA2_5B";
}

int stepRegion(const World& world, int from, int step, int excluded)
{
    const int highest = std::min<int>(int(world.state.highestRegionIndex), kMaxRegions - 1);
    if (highest < 1)
        return from;
    const int delta = step > 0 ? 1 : -1;
    int r = from;
    // One full pass at most: with no other live region the selection stays.
    for (int i = 0; i < highest; ++i) {
        r += delta;
        if (r > highest)
            r = 1;
        if (r < 1)
            r = highest;
        const Region* region = world.region(r);
        if (r != excluded && region != nullptr && region->isLive())
            return r;
    }
    return from;
}

namespace {

// Fills a list box with panel rows of its entry panel, one per region of the ranking. A list
// that names a header panel of its own (its record's header, as the region list's continent
// head) groups the regions by continent when the scenario names continents: a header row per
// continent (its value the continent's number), the open continent's regions under it (the
// continent of the region the page shows, until the player opens another); regions of a
// continent the scenario does not name come first, without a header. A list without one lists
// every region, the first ranked first (the frame takes a list's row panel as its header
// screen when it names none: that is no continent head).
// A list whose page chooses the statistic takes the row panel named after its entry panel and
// the statistic ("<entry><statistic>") when there is one, so that each row shows the figure ranked.
// The ranked product is the subject of its own context slot, which the rows of a product's ranking
// take as theirs (their figure is of that product) and the page's product name reads.
void fillRanking(HookCall& c, int statistic, int compared, int select, bool rowByStatistic = false)
{
    if (c.list == nullptr)
        return;
    Coblistbox& list = *c.list;
    World& world = theWorld();
    const char* entryName = recordText(list.obUdefxp);
    CHap* entry = nullptr;
    if (rowByStatistic && entryName != nullptr)
        entry = findScreen((std::string(entryName) + std::to_string(statistic)).c_str());
    if (entry == nullptr)
        entry = findScreen(entryName);
    if (entry == nullptr)
        entry = list.headerScreen;
    const char* headerName = recordText(list.u.list.headerhap);
    CHap* header = headerName != nullptr && *headerName != '\0' ? findScreen(headerName) : nullptr;
    if (header == entry)
        header = nullptr;
    const std::vector<int> grouping = header != nullptr ? namedContinents() : std::vector<int>{};
    const bool grouped = !grouping.empty();
    // A grouped list opens on the continent of the region the page shows (the player's own at
    // first), so the regions a player looks for first are listed without a click; when the page
    // turns to another region (its < and > buttons) the list opens that region's continent, and
    // a continent the player opened stays open while the page shows the same region.
    const int shownIndex = shownRegion();
    if (grouped && (!list.openGroupSet || list.openedFor != shownIndex)) {
        const Region* shown = shownIndex > 0 ? world.region(shownIndex) : nullptr;
        const int continent = shown != nullptr ? int(shown->continentnum) : -1;
        const bool named = std::find(grouping.begin(), grouping.end(), continent) != grouping.end();
        list.setViewIndex(named ? continent + 1 : 0);
        list.openedFor = shownIndex;
    }
    list.saveSelection();
    list.clearRows(true);
    const int32_t width = rowWidth(list);
    const std::vector<int> order = regionRanking(world, statistic, compared, false, false);
    const bool productRanking = statistic >= 10 && statistic <= 13;
    screenState().slots[kRankedProductSlot].subject = rankedProduct();
    for (const RankingRow& r : groupedRanking(world, order, grouping, list.openGroup)) {
        if (r.header) {
            if (Cobjects* row = list.addPanelRow(width, r.id, false, false, false, header))
                row->groupValue = kHeaderRow;
            continue;
        }
        Cobjects* row = entry != nullptr ? list.addPanelRow(width, r.id, false, false, false, entry)
                                         : list.addTextRowCopy(world.region(r.id)->displayName(), r.id, r.id, false);
        if (row != nullptr && grouped)
            row->groupValue = world.region(r.id)->continentnum + 1;
        if (row != nullptr && entry != nullptr && productRanking)
            row->obUdefxc[3] = uint8_t(kRankedProductSlot);
    }
    list.restoreSelection(true);
    if (select > 0)
        list.selectRowById(select, false, true, false);
}

// Content: the state department.

// A ranking list ranks by its own statistic; one without (obUdef 0) by the statistic chosen on
// its page (the slot's third value).
constexpr int kRankingChoiceSlot = 48;
void rankingList(HookCall& c)
{
    const int statistic = c.widget.obUdef != 0 ? c.widget.obUdef : screenState().slots[kRankingChoiceSlot].subject;
    fillRanking(c, statistic != 0 ? statistic : 1, c.regionIndex, 0, c.widget.obUdef == 0);
}

// 990: the rankings' Market figure, whether the subject region is a member of the world market:
// `wmstatus` entry 1 (a member) or 0 (not).
void worldMarketMember(HookCall& c)
{
    if (c.region == nullptr)
        return;
    const char* word = LOCALIZED(wmstatus, (c.region->immediate.flags & kBlockWorldMarketMember) ? 1 : 0);
    c.setText(word != nullptr ? word : "");
}

void regionChooser(HookCall& c) { fillRanking(c, c.widget.obUdef == 0 ? 1 : c.widget.obUdef, c.regionIndex, selectedRegion()); }

void relationGaugeRow(HookCall& c)
{
    World& world = theWorld();
    const Region* n = world.region(c.N);
    c.shown = n != nullptr && c.region != nullptr && c.N != c.regionIndex && c.N > 0;
    if (c.shown)
        relationGauge(c.widget, *n, *c.region, c.widget.obData - 614);
}

void integrityGauge(HookCall& c)
{
    if (c.region == nullptr)
        return;
    const Region& r = *c.region;
    switch (c.widget.obData) {
    case 617: {
        const float value = r.treatyintegrity + r.integrityrating;
        showGauge(c.widget, value, 2.0f);
        gaugeTip(c.widget, 3, {r.displayName(), percentText(value * 50.0f).c_str()});
        break;
    }
    case 618: {
        showGauge(c.widget, r.worldintegrity, 1.0f);
        gaugeTip(c.widget, 4, {LOCALIZED(wmopinion, levelOf(r.worldintegrity * 8.0f, 0, 6)), r.displayName()});
        break;
    }
    default:
        showGauge(c.widget, r.domsubsidyrating, 1.0f);
        gaugeTip(c.widget, 5, {r.displayName(), percentText(r.domsubsidyrating * 100.0f).c_str()});
        break;
    }
}

void relationFactorGauge(HookCall& c)
{
    World& world = theWorld();
    const Region* n = world.region(c.N);
    c.shown = c.region != nullptr && n != nullptr && c.N != c.regionIndex;
    if (!c.shown)
        return;
    const float value = relationFactor(world, *c.region, c.N);
    showGauge(c.widget, value, 1.0f);
    gaugeTip(c.widget, 7, {c.region->displayName(), n->displayName(), LOCALIZED(levelword, levelOf(value * 2.5f + 1.25f, 1, 3))});
}

// 1928: the third gauge of the region toward N, for regions neither allied nor at war.
void neutralGauge(HookCall& c)
{
    const Region* n = theWorld().region(c.N);
    c.shown = c.region != nullptr && n != nullptr && c.N != c.regionIndex && stanceIndex(*c.region, c.N) == 2;
    if (c.shown)
        relationGauge(c.widget, *c.region, *n, 2);
}

void stanceSwitch(HookCall& c)
{
    if (c.region == nullptr)
        return;
    if (c.N < 0) {
        c.on = false;
        c.shown = true;
        return;
    }
    const int s = stanceIndex(*c.region, c.N);
    c.on = s == 3;
    c.shown = s == 1 || s == 3;
    setTooltip(&c.widget, 0, LOCALIZED(stance, s));
}

// 230: the stance of the region the page shows toward the subject region; 545: region N's.
void stanceText(HookCall& c)
{
    if (c.region == nullptr)
        return;
    const int of = c.widget.obData == 230 ? shownRegion() : c.N;
    static const int kText[4] = {0, 1, 2, 3};
    c.setText(LOCALIZED(stance, kText[stanceIndex(*c.region, of)]));
}

void stancePicture(HookCall& c)
{
    if (c.region == nullptr || c.widget.type != 6)
        return;
    const int s = stanceIndex(*c.region, c.N);
    c.widget.u.picture.currframe = s;
    setTooltip(&c.widget, 0, LOCALIZED(stance, s));
}

// Once the game has ended, until the player plays on, the state pages declare no war and
// make no offer: the world goes on behind the end's popup, but its outcome stands.
bool gameEnded() { return theWorld().state.gameOutcome != kOutcomeRunning; }

// 138 (war) shown while not at war with the selected region; 207 (an offer of peace) while at war.
void warButton(HookCall& c)
{
    const Region* r = localRegion();
    c.shown = r != nullptr && selectedRegion() > 0 && selectedRegion() != r->index && !r->immediate.atWar.has(uint32_t(selectedRegion()));
    c.disabled = gameEnded();
}

void peaceButton(HookCall& c)
{
    const Region* r = localRegion();
    c.shown = r != nullptr && r->immediate.atWar.has(uint32_t(selectedRegion()));
    c.disabled = gameEnded();
}

// The region an offer would go to: the selected one, when there is one and it is not ours
// (with none selected the state pages show our own region).
const Region* offerPartner()
{
    const Region* local = localRegion();
    const int s = selectedRegion();
    if (s <= 0 || local == nullptr || s == local->index)
        return nullptr;
    return theWorld().region(s);
}

void offerButton(HookCall& c)
{
    const Region* s = offerPartner();
    c.disabled = s == nullptr || !s->isLive() || gameEnded();
}

void standing(HookCall& c)
{
    if (c.region != nullptr && c.N >= 0 && c.N <= 3)
        c.setText(LOCALIZED(regionoverview, dipOfferScreenValue(theWorld(), c.regionIndex, c.N)));
}

// Agreements between two regions: treaties in force, then open agreements.
void agreementList(HookCall& c)
{
    if (c.list == nullptr || c.region == nullptr)
        return;
    World& world = theWorld();
    const int local = int(world.state.localRegion);
    // 547 and 307 list the subject region's side; 546 the local region's.
    const bool theirs = c.widget.obData == 547 || c.widget.obData == 307;
    const int a = theirs ? c.regionIndex : local;
    const int b = theirs ? local : c.regionIndex;
    const Region* region = world.region(a);
    Coblistbox& list = *c.list;
    list.saveSelection();
    list.clearRows(true);
    // The offer page's list (1275) gives each treaty a row panel of its own, which adds the
    // kind it goes together with to its name.
    CHap* const treatyRow = c.widget.obData == 1275 ? findScreen("POP_DIP_LB2") : nullptr;
    if (region != nullptr && a != b) {
        // Each row carries its whole text as its tip too.
        for (int kind = 1; kind < 128; ++kind)
            if (region->immediate.treaties[kind].has(uint32_t(b)))
                if (const char* name = recordText(gRegionalTreatyKinds[kind].name)) {
                    Cobjects* row = treatyRow != nullptr ? list.addPanelRow(rowWidth(list), kind, false, false, false, treatyRow)
                                                         : list.addTextRowCopy(name, kind, kind, false);
                    setTooltip(row, 0, name);
                }
        plat::Lock lock(world.loansLock);
        for (CLListItem* it = world.loans.first; it != nullptr; it = it->next) {
            const auto* loan = static_cast<const CLoans*>(it);
            if (loan->state == kLoanClosed || loan->borrower != a || loan->counterparty != b)
                continue;
            // Money as goods: what each payment moves.
            const std::string text = agreementText(*loan);
            setTooltip(list.addTextRowCopy(text.c_str(), int32_t(loan->loanId), 0, false), 0, text.c_str());
        }
    }
    if (treatyRow != nullptr)
        list.layoutRows();
    list.restoreSelection(true);
}

// 1048, 1656, 1657: a bit of the local region's relation record toward N.
uint32_t relationBit(const HookCall& c)
{
    switch (c.widget.obData) {
    case 1656: return 0x80000000u;
    case 1657: return 0x80000u;
    default: return c.widget.obUdef >= 0 && c.widget.obUdef < 32 ? 1u << c.widget.obUdef : 0;
    }
}

void relationFlag(HookCall& c)
{
    const Region* r = localRegion();
    const uint32_t bit = relationBit(c);
    c.on = r != nullptr && bit != 0 && c.N > 0 && c.N < 256 && (r->immediate.relations[c.N].flags & bit) != 0;
}

// 52: the panel of how region N stands with the subject region, shown inside the widget:
// allied, at war, or neither; none for the region itself.
void relationPanel(HookCall& c)
{
    const char* name = c.region != nullptr ? relationPanelName(theWorld(), *c.region, c.N) : nullptr;
    c.shown = name != nullptr;
    if (c.shown)
        showScreen(name, c.N, &c.widget);
}

// 53: shown while region N is at war with the subject region.
void atWarShown(HookCall& c) { c.shown = c.region != nullptr && c.N > 0 && c.region->immediate.atWar.has(uint32_t(c.N)); }

// 1655: region N in the local region's third region set; the switch sets it by command.
void thirdSetFlag(HookCall& c)
{
    const Region* r = localRegion();
    c.on = r != nullptr && c.N > 0 && c.N < 256 && r->immediate.clearedByWar.has(uint32_t(c.N));
}

void thirdSetChanged(HookCall& c)
{
    const int s = selectedRegion();
    if (s > 0 && s < 256)
        issueLocalCommand(kCmdThirdSet, uint32_t(s), (c.widget.obState & wstate::kOn) ? 1 : 0, 0);
}

// Content: the offer screen.

DipOffer* currentOffer()
{
    const int s = selectedRegion();
    const Region* r = theWorld().region(s);
    const Region* local = localRegion();
    if (r == nullptr || local == nullptr || s == local->index)
        return nullptr;
    return &workingDipOffer(s);
}

// The half a widget edits: the local player's side or the counterpart's (offerSide).
DipOfferHalf* offerHalf(const HookCall& c)
{
    DipOffer* offer = currentOffer();
    if (offer == nullptr)
        return nullptr;
    return offerSide(c) == 0 ? &offer->offered : &offer->requested;
}

int chosenCategory()
{
    const int k = screenState().slots[kCategorySlot].subject;
    return k == kOfferItemAgreement || k == kOfferItemTechnology || k == kOfferItemDesign || k == kOfferItemUnit
               ? k
               : kOfferItemTreaty;
}

int categoryOfCode(int code)
{
    switch (code) {
    case 1093: return kOfferItemTreaty;
    case 1095: return kOfferItemAgreement;
    case 1097:
    case 1246: return kOfferItemDesign;
    case 1098:
    case 1963: return kOfferItemUnit;
    default: return kOfferItemTechnology;
    }
}

// The arm the design and unit pages list (the defence pages' build branch, 0 to 3).
int chosenArm() { return std::clamp(listFilterState().buildBranch, 0, 3); }

void fillRows(Coblistbox& list, const std::vector<OfferRow>& rows, bool withKinds)
{
    const int32_t chosen = list.selected != nullptr ? list.selected->obUdef : INT32_MIN;
    list.saveSelection();
    list.clearRows(true);
    for (const OfferRow& row : rows)
        list.addTextRowCopy(row.text.c_str(), row.id, withKinds ? row.kind : row.id, false);
    list.restoreSelection(true);
    if (chosen != INT32_MIN)
        list.selectRowById(chosen, false, true, false);
}

// What the side may still give. The design and unit lists show the chosen arm: 1097 and
// 1098 for the first three arms, 1246 and 1963 for the fourth.
void choiceList(HookCall& c)
{
    const int code = c.widget.obData;
    const int category = categoryOfCode(code);
    c.shown = category == chosenCategory();
    if (category == kOfferItemDesign || category == kOfferItemUnit)
        c.shown = c.shown && (chosenArm() == 3) == (code == 1246 || code == 1963);
    DipOffer* offer = currentOffer();
    if (c.list == nullptr || offer == nullptr || !c.shown)
        return;
    const int side = offerSide(c);
    const bool armed = category == kOfferItemDesign || category == kOfferItemUnit;
    const std::vector<OfferRow> rows = offerChoices(theWorld(), side == 0 ? offer->offered : offer->requested, category,
                                                    sideGiver(side), sideReceiver(side), armed ? chosenArm() : -1);
    // The treaties are rows of their own panel (its value the treaty kind, 1000 more for one to
    // end), which names each from the catalogue.
    CHap* const treatyRow = category == kOfferItemTreaty ? findScreen("POP_DIP_LB1") : nullptr;
    if (treatyRow == nullptr) {
        fillRows(*c.list, rows, false);
        return;
    }
    Coblistbox& list = *c.list;
    const int32_t chosen = list.selected != nullptr ? list.selected->obUdef : INT32_MIN;
    list.saveSelection();
    list.clearRows(true);
    for (const OfferRow& row : rows)
        list.addPanelRow(rowWidth(list), row.id, false, false, false, treatyRow);
    list.layoutRows();
    list.restoreSelection(true);
    if (chosen != INT32_MIN)
        list.selectRowById(chosen, false, true, false);
}

// 1120: the page of the chosen category for the side obUdef names (0 ours, 1 theirs),
// shown inside the widget; a category without a page leaves the widget as it is.
void categoryPage(HookCall& c)
{
    loadOfferPages();
    const int side = c.widget.obUdef != 0 ? 1 : 0;
    const int n = chosenCategory();
    // Until a tab is chosen the treaties show, and their tab is lit.
    screenState().slots[kCategorySlot].subject = n;
    if (CHap* page = n >= 0 && n < kOfferPages ? gOfferPages[side][n] : nullptr)
        page->show(side, &c.widget);
}

void descriptionList(HookCall& c)
{
    DipOfferHalf* half = offerHalf(c);
    if (c.list == nullptr || half == nullptr)
        return;
    std::vector<OfferRow> rows;
    describeOfferHalf(theWorld(), *half, &rows);
    fillRows(*c.list, rows, true);
}

void clearShown(HookCall& c)
{
    DipOfferHalf* half = offerHalf(c);
    c.shown = half != nullptr && !half->empty();
}

// The most the side's giver can pay of goods tab `item`: its stock or its treasury.
float dealCeiling(int side, int item)
{
    const Region* r = theWorld().region(sideGiver(side));
    if (r == nullptr || item < 0 || item >= kOfferDealRecords)
        return 0.0f;
    const float top = item < kProductCount ? r->products[item].stock : r->treasury;
    return std::isfinite(top) ? std::max(top, 0.0f) : 0.0f;
}

// The deal record of the chosen goods tab (N).
void dealShown(HookCall& c) { c.shown = chosenCategory() == kOfferItemAgreement && c.N >= 0 && c.N < kOfferDealRecords; }

void dealSlider(HookCall& c)
{
    dealShown(c);
    Cobslidebar* slider = sliderOf(c.widget);
    if (!c.shown || slider == nullptr)
        return;
    const float top = dealCeiling(offerSide(c), c.N);
    c.disabled = !(top > 0.0f);
    slider->setValue(top > 0.0f ? offerDeal(c.N).amount / top : 0.0f);
}

void dealAmount(HookCall& c)
{
    dealShown(c);
    if (c.shown)
        c.number = offerDeal(c.N).amount;
}

void dealCount(HookCall& c)
{
    dealShown(c);
    if (!c.shown)
        return;
    const OfferDeal& deal = offerDeal(c.N);
    // The count alone: the period has its own field and buttons on the page, and the field's
    // tip names it. A count of 0 pays at its period until the agreement is ended (No end is
    // lit): the field is left empty.
    const std::string period = LOCALIZED(payfrequency, deal.period);
    if (deal.count == 0) {
        c.setText("");
        setTooltip(&c.widget, 0, ("Paid " + period + " until the agreement is ended").c_str());
    } else {
        c.integer = deal.count;
        setTooltip(&c.widget, 0, ("The number of payments (" + period + ")").c_str());
    }
}

// 1131: the deal pays without end (count 0); offered only for a deal paid by period.
void dealOpenEnded(HookCall& c)
{
    dealShown(c);
    if (!c.shown)
        return;
    const OfferDeal& deal = offerDeal(c.N);
    c.shown = deal.period != 0;
    c.on = deal.count == 0;
}

// 1136: the period choice of the deal (its buttons' values are the period kinds).
void dealPeriodChoice(HookCall& c)
{
    dealShown(c);
    if (c.shown)
        showChoice(c.widget, offerDeal(c.N).period);
}

void dealPeriodTips(HookCall& c)
{
    int i = 0;
    for (Cobjects* child = c.widget.firstChild; child != nullptr && i < 5; child = child->next, ++i)
        setTooltip(child, 0, LOCALIZED(payfrequency, i));
}

void dealPeriodText(HookCall& c)
{
    dealShown(c);
    if (c.shown)
        c.setText(LOCALIZED(payfrequency, offerDeal(c.N).period));
}

// 1138: shown while the deal has a count of payments (not one without end).
void dealCounted(HookCall& c)
{
    dealShown(c);
    c.shown = c.shown && offerDeal(c.N).count > 0;
}

// The treaty catalogue the offer's treaty rows come from: an item number n names kind n mod
// 1000 (n of 1000 and more ends a treaty in force). The short text is the kind's name; the
// long text adds the kind it goes together with.
const RegionalTreatyKind* catalogueEntry(int32_t n)
{
    const int k = n >= 0 ? int(n % 1000) : 0;
    return k >= 1 && k < kTreatyKinds && gRegionalTreatyKinds[k].present ? &gRegionalTreatyKinds[k] : nullptr;
}

void catalogueShortText(HookCall& c)
{
    const RegionalTreatyKind* k = catalogueEntry(c.N);
    const char* name = k != nullptr ? recordText(k->name) : nullptr;
    if (c.widget.obData == 1276) {
        c.shown = c.N > 0 && name != nullptr;
        if (c.shown)
            c.setText(name);
        return;
    }
    // 1269: the prefix of a treaty to end, on for one.
    c.on = c.N >= 1000;
    c.setText(std::string(c.on ? LOCALIZED(localwords, 6) : "") + (name != nullptr ? name : ""));
}

void catalogueLongText(HookCall& c)
{
    const RegionalTreatyKind* k = catalogueEntry(c.N);
    std::string text;
    if (k != nullptr) {
        const char* name = recordText(k->name);
        text = name != nullptr ? name : "";
        if (const RegionalTreatyKind* linked = catalogueEntry(k->linkedKind))
            if (const char* other = recordText(linked->name))
                text += std::string("\n") + LOCALIZED(localwords, 5) + " " + other;
    }
    if (c.widget.type == 23)
        static_cast<Cobwordlist&>(c.widget).setWordText(text.c_str(), false);
    else
        c.setText(text);
}

void tradeItemName(HookCall& c) { c.setText(LOCALIZED(tradeitems, c.N)); }

// 1128: shown for a deal paid at a period; 1130 the deal's value: its amount for each payment
// (one for a deal without a count), at the world's price for goods.
void dealPeriodic(HookCall& c)
{
    dealShown(c);
    c.shown = c.shown && offerDeal(c.N).period != 0;
}

void dealValue(HookCall& c)
{
    dealShown(c);
    if (!c.shown)
        return;
    const OfferDeal& deal = offerDeal(c.N);
    float w = 1.0f;
    if (c.N < kProductCount)
        if (const Region* worldEntity = theWorld().region(0))
            w = worldEntity->products[c.N].domesticPrice;
    c.number = deal.amount * float(std::max<int>(1, deal.count)) * w;
}

// 1491: the deal's period as a frame, its name as the tooltip (and the text of a button).
void dealPeriodMark(HookCall& c)
{
    dealShown(c);
    if (!c.shown)
        return;
    const int period = std::clamp<int>(offerDeal(c.N).period, 0, 4);
    if (c.widget.type == kPictureWidget)
        c.widget.u.picture.currframe = period;
    setTooltip(&c.widget, 0, LOCALIZED(payfrequency, period));
    if (c.text != nullptr)
        c.setText(LOCALIZED(payfrequency, period));
}

// 1287: the days an offer stays open for choice N.
void durationOfChoice(HookCall& c) { c.integer = dipOfferValidityDays(std::clamp(c.N, 0, 2)); }

// 1132: the add button, shown while a category is chosen and its list has a chosen row.
void addShown(HookCall& c)
{
    const bool onPage = c.slot == kChoiceSlot || c.slot == kTheirChoiceSlot;
    c.shown = screenState().slots[kCategorySlot].subject > 0 &&
              screenState().slots[onPage ? c.slot : kChoiceSlot].hasSelection != 0;
}

// The deal quantities of the two sides (entry P, the side a page copy stands for): how much of
// a reserve unit goes with the offer, 0 meaning all of it.
int32_t& dealQuantity(int side)
{
    static int32_t quantities[2] = {0, 0};
    return quantities[side != 0 ? 1 : 0];
}

bool otherArm() { return chosenArm() == 3; }

// 1964: all of the unit goes (on) or a number of it; 1965 shown for a number; 1967 the
// number; 1968 shown on our side's page.
void wholeUnitSwitch(HookCall& c)
{
    c.shown = otherArm();
    c.on = dealQuantity(c.panel.showValue) == 0;
}

void partShown(HookCall& c) { c.shown = otherArm() && dealQuantity(c.panel.showValue) > 0; }

void partCount(HookCall& c) { c.integer = dealQuantity(c.panel.showValue); }

void ourPageShown(HookCall& c) { c.shown = otherArm() && c.panel.showValue == 0; }

// 827: shown while region N stands neither allied nor at war with the subject region.
void neitherStance(HookCall& c)
{
    c.shown = c.region != nullptr && c.N > 0 && c.N < kMaxRegions && theWorld().region(c.N) != nullptr &&
              stanceIndex(*c.region, c.N) == 2;
}

// 832: shown in a network game; 860 shown for a region a person leads, not the local one; 871
// (obUdef not 0) shown while a region other than the local one is selected; 867 shown while
// the slot's list has a chosen row.
void networkShown(HookCall& c) { c.shown = gGameApp.networkActive != 0; }

// The label and the leader's name (231) read one fact: a player who left leaves neither
// "led by a person" nor the person's name behind.
void personLedShown(HookCall& c)
{
    const World& world = theWorld();
    c.shown = c.region != nullptr && c.region->ledByPerson(world) && c.regionIndex != int(world.state.localRegion);
}

void otherRegionShown(HookCall& c)
{
    const int s = selectedRegion();
    if (c.widget.obUdef != 0)
        c.shown = s > 0 && s != int(theWorld().state.localRegion) && theWorld().region(s) != nullptr;
}

void rowChosenShown(HookCall& c) { c.shown = screenState().slots[c.slot].hasSelection != 0; }

// 859: a strip of the trade items (lit by the shared strip row); its buttons' tooltips name
// the items; a choice makes the item the slot's subject and lets both popup choices go.
void tradeItemTips(HookCall& c)
{
    // Each button by its number, the goods tab it stands for.
    for (int i = 0; i < kOfferDealRecords; ++i)
        if (Cobjects* child = findById(&c.widget, i, 1, true))
            setTooltip(child, 0, LOCALIZED(tradeitems, i));
}

void tradeItemChosen(HookCall& c)
{
    c.S = choiceValue(c.widget);
    ScreenSelection& s = screenState().selection;
    s.popupSubject = 0;
    s.selectedListValue = 0;
}

void periodName(HookCall& c)
{
    if (c.N >= 0 && c.N < 5)
        c.setText(LOCALIZED(payfrequency, c.N));
}

// A half's flag word, its empty bit brought up to date: bit 0 the player's mark that the side
// gives nothing on purpose (1282), bit 1 while the half holds nothing.
constexpr uint32_t kHalfNothingMeant = 1u, kHalfEmpty = 2u;
uint32_t halfFlags(DipOfferHalf& half)
{
    describeOfferHalf(theWorld(), half, nullptr);
    return half.halfFlags;
}

void halfMark(HookCall& c)
{
    if (DipOfferHalf* half = offerHalf(c))
        c.on = (halfFlags(*half) & kHalfNothingMeant) != 0;
}

void halfEmpty(HookCall& c)
{
    DipOfferHalf* half = offerHalf(c);
    c.shown = half != nullptr && (halfFlags(*half) & kHalfEmpty) != 0;
}

// 1284 (the send button): shown when both sides give something, or one side does and the
// other is marked as giving nothing on purpose.
void halvesShown(HookCall& c)
{
    DipOffer* offer = currentOffer();
    c.shown = false;
    if (offer == nullptr)
        return;
    const uint32_t a = halfFlags(offer->offered), b = halfFlags(offer->requested);
    c.shown = ((a & kHalfEmpty) && (a & kHalfNothingMeant) && !(b & kHalfEmpty)) ||
              (!(a & kHalfEmpty) && (!(b & kHalfEmpty) || (b & kHalfNothingMeant)));
}

void durationChoice(HookCall& c)
{
    if (DipOffer* offer = currentOffer())
        showChoice(c.widget, std::min<int>(offer->validity, 2));
}

void durationDays(HookCall& c)
{
    if (DipOffer* offer = currentOffer())
        c.integer = dipOfferValidityDays(offer->validity);
}

// 1285: the money a side pays (obUdef 0 ours, else theirs).
void sideMoney(HookCall& c)
{
    if (DipOfferHalf* half = offerHalf(c))
        c.number = offerHalfMoney(*half);
}

// The money the side of obUdef would have to add to even the two sides' money: positive
// when that side pays less.
float moneyShortfall(const HookCall& c)
{
    DipOffer* offer = currentOffer();
    if (offer == nullptr)
        return 0;
    const float d = offerHalfMoney(offer->requested) - offerHalfMoney(offer->offered);
    return offerSide(c) != 0 ? -d : d;
}

void balanceShown(HookCall& c) { c.shown = moneyShortfall(c) > 100000.0f; }

void balanceMoney(HookCall& c)
{
    DipOfferHalf* half = offerHalf(c);
    const float d = moneyShortfall(c);
    if (half == nullptr || !(d > 0.0f))
        return;
    // The money deal record lends the amount for the moment and is put back.
    OfferDeal& deal = offerDeal(kOfferMoneyItem);
    const OfferDeal kept = deal;
    deal = {0, 1, d};
    World& world = theWorld();
    const int local = int(world.state.localRegion);
    const bool theirs = offerSide(c) != 0;
    addOfferItem(world, *half, kOfferItemAgreement, kOfferMoneyItem, theirs ? selectedRegion() : local,
                 theirs ? local : selectedRegion(), true);
    deal = kept;
}

void acceptanceLight(HookCall& c)
{
    DipOffer* offer = currentOffer();
    if (offer == nullptr)
        return;
    World& world = theWorld();
    const int g = std::clamp(dipOfferScoreText(world, selectedRegion(), int(world.state.localRegion), *offer), 0, 2);
    c.setText(LOCALIZED(tradeaccept, g));
    if (c.widget.type == 6)
        c.widget.u.picture.currframe = g;
}

// Changed and double-click.

void regionChosen(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr)
        return;
    if (c.list->selected->groupValue == kHeaderRow) {
        const int group = c.list->selected->obUdef + 1;
        c.list->setViewIndex(c.list->openGroup == group ? 0 : group);
        c.list->selectRowById(selectedRegion(), false, true, false);
        return;
    }
    const int32_t r = c.list->selected->obUdef;
    if (r != 0 && r != selectedRegion())
        screenState().selection.selectedRegion = r;
    c.S = r;
}

void regionOpened(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr || c.list->selected->groupValue == kHeaderRow)
        return;
    const int32_t r = c.list->selected->obUdef;
    screenState().selection.selectedRegion = r;
    centreMapOnCapital(r);
    if ((gGameOptions.flags3 & optFlags3::bdippopdclick) && r != int32_t(theWorld().state.localRegion))
        openScreenPopup("POP_DIP", kPopupCentred);
}

// Content 1275: the agreements between the local region and the subject region; bit 3 of
// the screens' flag word says whether there are any.
void agreementsShown(HookCall& c)
{
    constexpr uint32_t kListEmptyBit = 0x8;
    agreementList(c);
    const bool rows = c.list != nullptr && c.list->rows != nullptr && c.list->rows->firstChild != nullptr;
    if (rows)
        gGameApp.screenFlags.fetch_or(kListEmptyBit);
    else
        gGameApp.screenFlags.fetch_and(~kListEmptyBit);
}

// Double-click 1752: as 815; the diplomacy popup opens for another region when the widget
// asks for it always (obUdef 2) or as the option says (obUdef 1).
void regionOpenedAsAsked(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr || c.list->selected->groupValue == kHeaderRow)
        return;
    const int32_t r = c.list->selected->obUdef;
    screenState().selection.selectedRegion = r;
    centreMapOnCapital(r);
    const bool asked = c.widget.obUdef == 2 ||
                       (c.widget.obUdef >= 1 && (gGameOptions.flags3 & optFlags3::bdippopdclick));
    if (asked && r != int32_t(theWorld().state.localRegion))
        openScreenPopup("POP_DIP", kPopupCentred);
}

void offerRowChosen(HookCall& c)
{
    if (c.list != nullptr && c.list->selected != nullptr) {
        c.S = c.list->selected->obUdef;
        c.V = c.list->selected->groupValue;
    }
}

void addChosen(HookCall& c, int category, int32_t item)
{
    DipOffer* offer = currentOffer();
    if (offer == nullptr)
        return;
    World& world = theWorld();
    const int local = int(world.state.localRegion);
    const int other = selectedRegion();
    if (category == kOfferItemTreaty) {
        // A treaty binds both sides.
        addOfferItem(world, offer->requested, category, item, other, local, true);
        addOfferItem(world, offer->offered, category, item, local, other, true);
        return;
    }
    const bool theirs = offerSide(c) != 0;
    DipOfferHalf& half = theirs ? offer->requested : offer->offered;
    const size_t before = half.units.size();
    addOfferItem(world, half, category, item, theirs ? other : local, theirs ? local : other, true);
    // A unit goes whole, or a reserve unit in the part the side's count says.
    if (category == kOfferItemUnit && half.units.size() > before && !half.unitCounts.empty())
        half.unitCounts.back() = dealQuantity(theirs ? 1 : 0);
}

// Double-click 1275: a treaty in force goes into the offer as its ending (the loans listed
// after the treaties are not offer items).
void agreementOpened(HookCall& c)
{
    if (c.list != nullptr && c.list->selected != nullptr && c.list->selected->obUdef > 0 && c.list->selected->obUdef < 128)
        addChosen(c, kOfferItemTreaty, c.list->selected->obUdef + 1000);
}

void choiceOpened(HookCall& c)
{
    if (c.list != nullptr && c.list->selected != nullptr)
        addChosen(c, categoryOfCode(c.widget.obAction), c.list->selected->obUdef);
}

void descriptionOpened(HookCall& c)
{
    DipOfferHalf* half = offerHalf(c);
    if (half != nullptr && c.list != nullptr && c.list->selected != nullptr)
        removeOfferItem(theWorld(), *half, c.list->selected->groupValue, c.list->selected->obUdef, true);
}

void dealSliderChanged(HookCall& c)
{
    Cobslidebar* slider = sliderOf(c.widget);
    if (slider == nullptr || c.N < 0 || c.N >= kOfferDealRecords || (c.widget.obState & wstate::kMarker))
        return;
    const float top = dealCeiling(offerSide(c), c.N);
    if (!(top > 0.0f))
        return;
    offerDeal(c.N).amount = std::floor(slider->value * top);
}

// Activate.

void declareWar(HookCall&)
{
    const int other = selectedRegion();
    if (other <= 0)
        return;
    issueLocalCommand(kCmdRelationChange, uint32_t(other), 0, 0);
    // The news of it comes when the order takes effect in the simulation, which a paused game
    // holds back: the player hears at once what the click did.
    if (const Region* r = theWorld().region(other))
        postScreenStatusLine(std::string("War declared on ") + r->displayName());
}

void newOffer(HookCall&)
{
    if (selectedRegion() > 0)
        openNewDipOffer(theWorld(), selectedRegion());
}

void openOffer(HookCall& c)
{
    if (offerPartner() == nullptr)
        return;
    if (c.widget.obAction == 1900)
        selectDepartment(4);
    openScreenPopup("POP_DIP", c.widget.obAction == 1953 ? c.S : kPopupCentred);
}

void nextRegion(HookCall& c)
{
    World& world = theWorld();
    screenState().selection.selectedRegion =
        stepRegion(world, selectedRegion(), c.widget.obUdef == 0 ? -1 : c.widget.obUdef, int(world.state.localRegion));
}

void relationFlagChanged(HookCall& c)
{
    const uint32_t bit = relationBit(c);
    if (bit != 0 && c.N > 0 && c.N < 256)
        issueLocalCommand(kCmdRelationPolicy, bit, uint32_t(c.N), (c.widget.obState & wstate::kOn) ? 1 : 0);
}

// "We give" / "They give": the chosen row of the side's list (a page's own slot), or on the
// offer screen itself the row chosen in our side's list.
void addButton(HookCall& c)
{
    const bool onPage = c.slot == kChoiceSlot || c.slot == kTheirChoiceSlot;
    const ContextSlot& chosen = screenState().slots[onPage ? c.slot : kChoiceSlot];
    if (chosen.hasSelection)
        addChosen(c, chosenCategory(), chosen.subject);
}

void removeButton(HookCall& c)
{
    DipOfferHalf* half = offerHalf(c);
    if (half == nullptr)
        return;
    c.S = removeOfferItem(theWorld(), *half, c.V, c.S, true) ? 1 : 0;
    screenState().slots[c.slot].hasSelection = c.S;
}

void clearHalf(HookCall& c)
{
    DipOfferHalf* half = offerHalf(c);
    if (half == nullptr)
        return;
    half->clear();
    c.S = 0;
    screenState().slots[c.slot].hasSelection = 0;
}

void chooseDuration(HookCall& c)
{
    if (DipOffer* offer = currentOffer())
        offer->validity = uint8_t(std::clamp(c.widget.getValue(), 0, 2));
}

void dealCountStep(HookCall& c)
{
    if (c.N < 0 || c.N >= kOfferDealRecords)
        return;
    OfferDeal& deal = offerDeal(c.N);
    const int step = gGameApp.keyHeld(16) ? 10 : 1;
    deal.count = int16_t(c.widget.obUdef != 0 ? std::min(deal.count + step, 999) : std::max(deal.count - step, 1));
}

void dealOpenEndedSwitch(HookCall& c)
{
    if (c.N < 0 || c.N >= kOfferDealRecords)
        return;
    OfferDeal& deal = offerDeal(c.N);
    deal.count = int16_t((c.widget.obState & wstate::kOn) ? 0 : defaultDealCount(deal.period));
}

void chooseDealPeriod(HookCall& c)
{
    if (c.N < 0 || c.N >= kOfferDealRecords)
        return;
    OfferDeal& deal = offerDeal(c.N);
    deal.period = uint8_t(std::clamp(c.widget.getValue(), 0, 4));
    deal.count = int16_t(defaultDealCount(deal.period));
}

void markHalf(HookCall& c)
{
    if (DipOfferHalf* half = offerHalf(c))
        half->halfFlags = (c.widget.obState & wstate::kOn) ? (half->halfFlags | kHalfNothingMeant)
                                                          : (half->halfFlags & ~kHalfNothingMeant);
}

// 1964: on takes all of the unit, off a part of one.
void wholeUnitChanged(HookCall& c) { dealQuantity(c.panel.showValue) = isOn(&c.widget) ? 0 : 1; }

// 1966: one more (obUdef not 0) or one fewer, ten with Shift, within 1..999.
void partStep(HookCall& c)
{
    int32_t& q = dealQuantity(c.panel.showValue);
    const int step = gGameApp.keyHeld(16) ? 10 : 1;
    q = c.widget.obUdef != 0 ? std::min(q + step, 999) : std::max(q - step, 1);
}

// 1967 and 1127: a number typed in: at least 1 (the deal's payments at most 999).
int32_t typedNumber(const HookCall& c)
{
    const char* text = c.text != nullptr ? textOf(c.text) : nullptr;
    return text != nullptr ? int32_t(std::strtol(text, nullptr, 10)) : 0;
}

void partTyped(HookCall& c) { dealQuantity(c.panel.showValue) = std::clamp(typedNumber(c), 1, 999); }

void dealCountTyped(HookCall& c)
{
    if (c.N >= 0 && c.N < kOfferDealRecords)
        offerDeal(c.N).count = int16_t(std::clamp(typedNumber(c), 1, 999));
}

void dealPeriodStep(HookCall& c)
{
    if (c.N < 0 || c.N >= kOfferDealRecords)
        return;
    OfferDeal& deal = offerDeal(c.N);
    deal.period = uint8_t((deal.period + 1) % 5);
    deal.count = int16_t(defaultDealCount(deal.period));
}

void sendOffer(HookCall& c)
{
    World& world = theWorld();
    const int other = selectedRegion();
    const Region* local = localRegion();
    if (c.widget.obUdef != 0 || local == nullptr || other <= 0 || other == local->index || world.region(other) == nullptr)
        return;
    const uint32_t expiry = sendWorkingDipOffer(world, other);
    gGameApp.closeTransientPopups(0);
    GameDate date{};
    makeDate(date, expiry);
    postScreenStatusLine(std::string("Offer sent to ") + world.region(other)->displayName() + ": the answer comes as mail (it stands until " +
                         formatDateShort(date) + ")");
}

// Breaking relations both ways: each side ends its treaties (kind 246) and cancels its loans
// toward the other. The other side's two commands go out in its name; the peers take exactly
// these from the player who breaks.
constexpr uint32_t kBreakTreatyKind = 246;

void breakRelations(HookCall& c)
{
    const int r = c.regionIndex;
    const int s = selectedRegion();
    const Region* ours = theWorld().region(r);
    const Region* theirs = theWorld().region(s);
    if (s <= 0 || s == r || ours == nullptr || theirs == nullptr)
        return;
    issueRegionCommand(*ours, 0xB7, uint32_t(s), 0, 0, kBreakTreatyKind);
    issueRegionCommand(*theirs, 0xB7, uint32_t(r), 1, 0, kBreakTreatyKind);
    issueRegionCommand(*ours, 0xBB, uint32_t(s), 0);
    issueRegionCommand(*theirs, 0xBB, uint32_t(r), 1);
}

// Offered while a treaty binds the two regions.
void breakShown(HookCall& c)
{
    const int s = selectedRegion();
    c.shown = false;
    if (c.region == nullptr || s <= 0 || s == c.regionIndex)
        return;
    for (int kind = 1; kind < 128 && !c.shown; ++kind)
        c.shown = c.region->immediate.treaties[kind].has(uint32_t(s));
}


// The offer screen opened on a text (a new offer or a counter-offer): the counterpart
// becomes the selected region, the map goes to its capital, the state department shows.
void showOfferScreen(int otherRegion)
{
    if (theWorld().region(otherRegion) == nullptr)
        return;
    screenState().selection.selectedRegion = otherRegion;
    centreMapOnCapital(otherRegion);
    selectDepartment(4);
    openScreenPopup("POP_DIP", kPopupCentred);
}

} // namespace

void registerDiplomacyHooks()
{
    setDipOfferScreenOutlet(showOfferScreen);

    addScreenHooks(HookKind::Content, {399, 821}, rankingList);
    addScreenHook(HookKind::Content, 815, regionChooser);
    addScreenHook(HookKind::Content, 990, worldMarketMember);
    addScreenHooks(HookKind::Content, {614, 615, 616}, relationGaugeRow);
    addScreenHooks(HookKind::Content, {617, 618, 619}, integrityGauge);
    addScreenHook(HookKind::Content, 1732, relationFactorGauge);
    addScreenHook(HookKind::Content, 1928, neutralGauge);
    addScreenHook(HookKind::Content, 106, stanceSwitch);
    addScreenHooks(HookKind::Content, {230, 545}, stanceText);
    addScreenHook(HookKind::Content, 548, stancePicture);
    addScreenHook(HookKind::Content, 138, warButton);
    addScreenHook(HookKind::Content, 207, peaceButton);
    addScreenHooks(HookKind::Content, {1900, 1953}, offerButton);
    addScreenHook(HookKind::Content, 1643, standing);
    addScreenHooks(HookKind::Content, {546, 547, 307}, agreementList);
    addScreenHooks(HookKind::Content, {1048, 1656, 1657}, relationFlag);

    addScreenHooks(HookKind::Content, {1093, 1095, 1096, 1097, 1098, 1246, 1963}, choiceList);
    addScreenHook(HookKind::Content, 1120, categoryPage);
    for (const char* page : {"POP_DIP_A1", "POP_DIP_A3", "POP_DIP_A4", "POP_DIP_A5", "POP_DIP_A6"})
        addHardWiredScreen(page);
    addScreenHook(HookKind::Content, 1136, dealPeriodChoice);
    addScreenHook(HookKind::State, 1136, dealPeriodTips);
    addScreenHook(HookKind::Content, 1137, dealPeriodText);
    addScreenHook(HookKind::Content, 1138, dealCounted);
    addScreenHook(HookKind::Content, 1490, periodName);
    addScreenHook(HookKind::Content, 1282, halfMark);
    addScreenHook(HookKind::Content, 1283, halfEmpty);
    addScreenHook(HookKind::Content, 1284, halvesShown);
    addScreenHook(HookKind::Content, 1655, thirdSetFlag);
    addScreenHook(HookKind::Content, 52, relationPanel);
    addScreenHook(HookKind::Content, 53, atWarShown);
    for (const char* page : {"STA2_5A", "STA2_5B", "STA2_5C"})
        addHardWiredScreen(page);
    addScreenHook(HookKind::Content, 865, descriptionList);
    addScreenHook(HookKind::Content, 868, clearShown);
    addScreenHook(HookKind::Content, 1133, dealSlider);
    addScreenHook(HookKind::Content, 1134, dealAmount);
    addScreenHook(HookKind::Content, 1135, dealShown);
    addScreenHook(HookKind::Content, 1127, dealCount);
    addScreenHook(HookKind::Content, 1131, dealOpenEnded);
    addScreenHook(HookKind::Content, 1277, durationChoice);
    addScreenHook(HookKind::Content, 1278, durationDays);
    addScreenHook(HookKind::Content, 1286, acceptanceLight);
    addScreenHook(HookKind::Content, 1285, sideMoney);
    addScreenHook(HookKind::Content, 1440, balanceShown);
    addScreenHook(HookKind::Activate, 1440, balanceMoney);

    addScreenHook(HookKind::Changed, 815, regionChosen);
    addScreenHook(HookKind::DoubleClick, 815, regionOpened);
    addScreenHook(HookKind::DoubleClick, 1752, regionOpenedAsAsked);
    addScreenHook(HookKind::Content, 1275, agreementsShown);
    addScreenHook(HookKind::DoubleClick, 1275, agreementOpened);
    addScreenHooks(HookKind::Changed, {1093, 1095, 1096, 1097, 1098, 1246, 1963, 865}, offerRowChosen);
    addScreenHooks(HookKind::DoubleClick, {1093, 1095, 1096, 1097, 1098, 1246, 1963}, choiceOpened);
    addScreenHook(HookKind::DoubleClick, 865, descriptionOpened);
    addScreenHook(HookKind::Changed, 1133, dealSliderChanged);

    addScreenHook(HookKind::Activate, 138, declareWar);
    addScreenHook(HookKind::Activate, 1946, breakRelations);
    addScreenHook(HookKind::Content, 1946, breakShown);
    addScreenHook(HookKind::Activate, 207, newOffer);
    addScreenHooks(HookKind::Activate, {1900, 1953}, openOffer);
    addScreenHook(HookKind::Activate, 1281, nextRegion);
    addScreenHooks(HookKind::Activate, {1048, 1656, 1657}, relationFlagChanged);
    addScreenHook(HookKind::Activate, 1132, addButton);
    addScreenHook(HookKind::Activate, 867, removeButton);
    addScreenHook(HookKind::Activate, 868, clearHalf);
    addScreenHook(HookKind::Activate, 1277, chooseDuration);
    addScreenHook(HookKind::Changed, 1277, chooseDuration);
    addScreenHook(HookKind::Activate, 1129, dealCountStep);
    addScreenHook(HookKind::Activate, 1491, dealPeriodStep);
    addScreenHooks(HookKind::Activate, {1136}, chooseDealPeriod);
    addScreenHook(HookKind::Changed, 1136, chooseDealPeriod);
    addScreenHook(HookKind::Activate, 1282, markHalf);
    addScreenHook(HookKind::Activate, 1655, thirdSetChanged);
    addScreenHook(HookKind::Activate, 1131, dealOpenEndedSwitch);
    addScreenHook(HookKind::Activate, 871, sendOffer);
    addScreenHook(HookKind::Content, 1121, tradeItemName);
    addScreenHooks(HookKind::Content, {1124, 1280}, catalogueLongText);
    addScreenHooks(HookKind::Content, {1269, 1276}, catalogueShortText);
    addHardWiredScreen("POP_DIP_LB1");
    addHardWiredScreen("POP_DIP_LB2");
    addScreenHook(HookKind::Content, 1128, dealPeriodic);
    addScreenHook(HookKind::Content, 1130, dealValue);
    addScreenHook(HookKind::Content, 1491, dealPeriodMark);
    addScreenHook(HookKind::Content, 1287, durationOfChoice);
    addScreenHook(HookKind::Content, 1132, addShown);
    addScreenHook(HookKind::Content, 1964, wholeUnitSwitch);
    addScreenHook(HookKind::Content, 1965, partShown);
    addScreenHook(HookKind::Content, 1967, partCount);
    addScreenHook(HookKind::Content, 1968, ourPageShown);
    addScreenHook(HookKind::Activate, 1964, wholeUnitChanged);
    addScreenHook(HookKind::Activate, 1966, partStep);
    addScreenHook(HookKind::Changed, 1967, partTyped);
    addScreenHook(HookKind::Changed, 1127, dealCountTyped);
    addScreenHook(HookKind::Content, 827, neitherStance);
    addScreenHook(HookKind::Content, 832, networkShown);
    addScreenHook(HookKind::Content, 860, personLedShown);
    addScreenHook(HookKind::Content, 871, otherRegionShown);
    addScreenHook(HookKind::Content, 867, rowChosenShown);
    addScreenHook(HookKind::State, 859, tradeItemTips);
    addScreenHook(HookKind::Changed, 859, tradeItemChosen);
    addHardWiredScreen("POP_DIP");
}
