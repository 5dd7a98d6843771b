// The research rows of the unit-type and technology figures: the three research fields'
// spending (moved by a slider, sent as a command of the local region) and cost, a
// technology's second cost and the days it takes at the region's rate, a research row's
// category, progress, cost, risk, prerequisites and trade flag, and the public's opinion of
// a technology's values.
#include <algorithm>
#include <cmath>

#include "display/widget.h"
#include "display/widget_list.h"
#include "nation/research_queue.h"
#include "nation/technology_tree.h"
#include "screens/economy_common.h"
#include "screens/local_command.h"
#include "screens/research_hooks.h"
#include "screens/screen_hooks.h"
#include "world/commands.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/technology.h"
#include "world/unit_types.h"
#include "world/world.h"

namespace {

constexpr uint32_t kCmdResearchSpending = 0x88;
constexpr uint32_t kTechnologyTradeable = 0x4;

const Technology* technologyAt(const World& world, int t)
{
    if (t <= 0 || size_t(t) >= world.technologies.size() || world.technologies[size_t(t)].level == 0)
        return nullptr;
    return &world.technologies[size_t(t)];
}

// Research field N (0 research, 1 projects, 2 facilities), or -1.
int researchField(const HookCall& c) { return c.N >= 0 && c.N < 3 ? int(c.N) : -1; }

// The region's spending level of a field: the local region's as it last set it.
float spendingLevel(const Region& r, int field)
{
    return field >= 0 ? r.immediate.researchSpending[field] : 0.0f;
}

// 455: what the field costs at its spending level; 461 the level itself.
void fieldCost(HookCall& c)
{
    const int field = researchField(c);
    if (c.region == nullptr || field < 0)
        return;
    c.number = perPeriod(c.region->researchCostBase[field] * spendingLevel(*c.region, field));
}
void fieldLevel(HookCall& c)
{
    const int field = researchField(c);
    if (c.region != nullptr && field >= 0)
        c.number = spendingLevel(*c.region, field);
}

// 458: the spending level on a slider (facilities up to 2, the others up to 1).
void fieldSlider(HookCall& c)
{
    const int field = researchField(c);
    if (c.region == nullptr || field < 0)
        return;
    showFigure(c, spendingLevel(*c.region, field), field == 2 ? 2.0f : 1.0f);
}

// Value changed 458: the new level goes out as the region's command.
void fieldMoved(HookCall& c)
{
    const int field = researchField(c);
    float level = 0.0f;
    if (field < 0 || !sliderTarget(c, field == 2 ? 2.0f : 1.0f, level))
        return;
    issueLocalCommand(kCmdResearchSpending, uint32_t(field), floatWord(level));
}

// The technology of a row (the row item, 483 to 488) or of number N (459, 460, 490).
int rowTechnology(World& world, const HookCall& c)
{
    const ResearchSubject s = researchSubject(world, c.N);
    return s.kind == kResearchTechnology ? s.item : 0;
}

// 459: the technology's second cost figure.
void secondCost(HookCall& c)
{
    World& world = theWorld();
    if (const Technology* t = technologyAt(world, rowTechnology(world, c)))
        c.number = t->values[0];
}

// 460, 485: the days the item takes at the region's research rate (the research budget by the
// day); hidden while the region spends nothing on research.
void daysToResearch(HookCall& c)
{
    World& world = theWorld();
    const ResearchSubject s = researchSubject(world, c.N);
    const float rate = c.region != nullptr ? c.region->researchCostBase[0] / 365.0f : 0.0f;
    c.shown = s.kind != 0 && rate > 0.0f;
    if (c.shown)
        c.number = ResearchItem::costText(world, ResearchItem{s.item, s.kind}) / rate;
}

// 482: a row's category: a technology's category, a design's class.
void rowCategory(HookCall& c)
{
    World& world = theWorld();
    const ResearchSubject s = researchSubject(world, c.N);
    if (s.kind == kResearchTechnology)
        c.integer = technologyCategory(world, s.item);
    else if (s.kind == kResearchDesign && size_t(s.item) < world.unitTypes.size())
        c.integer = world.unitTypes[size_t(s.item)].classByte;
}

// 483: what is done of a row's item, in research points; 484 its cost.
void rowProgress(HookCall& c)
{
    World& world = theWorld();
    const ResearchSubject s = researchSubject(world, c.N);
    if (s.kind == 0)
        return;
    const ResearchItem item{s.item, s.kind};
    const float cost = ResearchItem::costText(world, item);
    c.number = c.widget.obData == 483 ? ResearchItem::progress(world, item) * cost : cost;
}

// 486: a technology row's risk.
void rowRisk(HookCall& c)
{
    World& world = theWorld();
    if (const Technology* t = technologyAt(world, rowTechnology(world, c)))
        c.setText(LOCALIZED(levelword, Technology::riskLevel(*t)));
    else
        c.setText("");
}

// 487, 490: on while the technology may be traded.
void tradeable(HookCall& c)
{
    World& world = theWorld();
    const Technology* t = technologyAt(world, rowTechnology(world, c));
    c.shown = t != nullptr;
    c.on = t != nullptr && (t->flags & kTechnologyTradeable) != 0;
}

// 488: prerequisite obUdef of the row's item: its name, shown when it exists, greyed when the
// local region knows it.
void rowPrerequisite(HookCall& c)
{
    World& world = theWorld();
    const ResearchSubject s = researchSubject(world, c.N);
    const int link = c.widget.obUdef;
    const int p = s.kind != 0 && (link == 0 || link == 1) ? ResearchItem::prerequisite(world, ResearchItem{s.item, s.kind}, link) : 0;
    const Technology* pre = technologyAt(world, p);
    c.shown = pre != nullptr;
    if (!c.shown) {
        c.setText("");
        return;
    }
    c.setText(Technology::nameOf(world, p));
    c.disabled = pre->knownBy.has(world.state.localRegion);
}

// 1801, 1802: what the public thinks of value 0 or 1 of technology N: five grades.
void valueOpinion(HookCall& c)
{
    World& world = theWorld();
    const int t = rowTechnology(world, c);
    if (technologyAt(world, t) == nullptr) {
        c.setText("");
        return;
    }
    const float v = ResearchItem::value(world, ResearchItem{t, kResearchTechnology}, c.widget.obData - 1801);
    const int grade = std::isfinite(v) ? std::clamp(int((v + 1.0f) * 2.5f), 0, 4) : 2;
    c.setText(LOCALIZED(publicopinion, grade));
}

// 508: the research status of item N; 757 shown while it may be researched; 758 the name of
// technology N; 759 the item's picture (1 for a technology held back by its flag, else by
// its second word).
void itemStatus(HookCall& c)
{
    World& world = theWorld();
    const ResearchSubject s = researchSubject(world, c.N);
    if (s.kind == 0) {
        c.setText("");
        return;
    }
    int code = 0;
    {
        plat::Lock lock(world.researchLock);
        code = researchStateCode(world, s.project != nullptr ? s.project
                                                             : findResearchProject(world, int(world.state.localRegion), s.kind, s.item),
                                 s.item, s.kind);
    }
    c.setText(LOCALIZED(techstatus, code));
}
void itemAvailable(HookCall& c)
{
    World& world = theWorld();
    const ResearchSubject s = researchSubject(world, c.N);
    c.shown = s.kind != 0 && ResearchItem::isAvailable(world, ResearchItem{s.item, s.kind}, int(world.state.localRegion));
}
void technologyNameN(HookCall& c)
{
    World& world = theWorld();
    const int t = rowTechnology(world, c);
    c.setText(technologyAt(world, t) != nullptr ? Technology::nameOf(world, t) : "");
}
void itemPicture(HookCall& c)
{
    World& world = theWorld();
    const ResearchSubject s = researchSubject(world, c.N);
    c.shown = s.kind != 0;
    if (!c.shown || c.widget.type != kPictureWidget)
        return;
    const Technology* t = technologyAt(world, s.kind == kResearchTechnology ? s.item : 0);
    c.widget.u.picture.currframe = t == nullptr ? 0 : (t->flags & 0x2) ? 1 : (t->flags & 0x4) ? 2 : 0;
}

} // namespace

void registerResearchFigureHooks()
{
    addScreenHook(HookKind::Content, 455, fieldCost);
    addScreenHook(HookKind::Content, 461, fieldLevel);
    addScreenHook(HookKind::Content, 458, fieldSlider);
    addScreenHook(HookKind::Changed, 458, fieldMoved);
    addScreenHook(HookKind::Content, 459, secondCost);
    addScreenHooks(HookKind::Content, {460, 485}, daysToResearch);
    addScreenHook(HookKind::Content, 482, rowCategory);
    addScreenHooks(HookKind::Content, {483, 484}, rowProgress);
    addScreenHook(HookKind::Content, 486, rowRisk);
    addScreenHooks(HookKind::Content, {487, 490}, tradeable);
    addScreenHook(HookKind::Content, 488, rowPrerequisite);
    addScreenHooks(HookKind::Content, {1801, 1802}, valueOpinion);
    addScreenHook(HookKind::Content, 508, itemStatus);
    addScreenHook(HookKind::Content, 757, itemAvailable);
    addScreenHook(HookKind::Content, 758, technologyNameN);
    addScreenHook(HookKind::Content, 759, itemPicture);
}
