// The research department's rows: the project queue and the technology lists, the figures
// and texts of a technology and of a project, and the buttons that queue, hold, resume and
// cancel research. Every change goes out as a command for the local region.
#include "screens/research_hooks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "nation/news.h"
#include "core/record_text.h"
#include "core/text_format.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "nation/research_queue.h"
#include "military/unit_types.h"
#include "nation/technology_tree.h"
#include "platform/threads.h"
#include "screens/economy_common.h"
#include "screens/local_command.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/technology.h"
#include "world/unit_types.h"
#include "world/world.h"

namespace {

constexpr uint32_t kCmdCreateProject = 0x180;
constexpr uint32_t kCmdCancelProject = 0x181;
constexpr uint32_t kCmdProjectFlags = 0x182;
constexpr uint32_t kProjectFinished = kProjectDone | kProjectCancelled;

// The choices of the research screens, kept for the whole run.
struct ResearchScreen {
    int32_t chosenTechnology = 0;       // the technology last chosen in a technology list
    int32_t listModeA = 0;              // the relation lists' mode (switches 225 and 647)
    int32_t categoryMode = 0;           // the category switch (606)
};
ResearchScreen& researchScreen()
{
    static ResearchScreen s;
    return s;
}

const Technology* technologyAt(const World& world, int t)
{
    if (t <= 0 || size_t(t) >= world.technologies.size() || world.technologies[size_t(t)].level == 0)
        return nullptr;
    return &world.technologies[size_t(t)];
}




// A project that still counts: neither done nor cancelled in its immediate flag word.
bool openProject(const CResearchList* p) { return p != nullptr && !(p->flags[0] & kProjectFinished); }

} // namespace

ResearchSubject researchSubject(World& world, int32_t n);

namespace {

// 1908: a research project for a unit design: shown when the subject is one; a press puts the
// project's id into context slot 8 and opens the design's details.
void designProjectShown(HookCall& c)
{
    const ResearchSubject s = researchSubject(theWorld(), c.N);
    c.shown = s.project != nullptr && s.kind == kResearchDesign;
}

void designProjectOpened(HookCall& c)
{
    World& world = theWorld();
    const ResearchSubject s = researchSubject(world, c.S);
    if (c.S == 0 || s.project == nullptr || s.kind != kResearchDesign)
        return;
    const UnitType* type = unitTypeById(world, s.item);
    if (type == nullptr)
        return;
    screenState().slots[8].subject = c.S;
    screenState().selection.pickedUnitType = type;
    openScreenPopup("POP_UNIT", 0);
}

} // namespace

ResearchSubject researchSubject(World& world, int32_t n)
{
    ResearchSubject s;
    const uint32_t id = uint32_t(n);
    if (id >> 24 != 0) {
        plat::Lock lock(world.researchLock);
        if (CResearchList* p = findResearchById(world, id)) {
            s.item = p->item;
            s.kind = p->kind;
            s.project = p;
        }
        return s;
    }
    if (technologyAt(world, n) != nullptr) {
        s.item = n;
        s.kind = kResearchTechnology;
    }
    return s;
}

int researchStateCode(World& world, const CResearchList* project, int item, int kind)
{
    const int local = int(world.state.localRegion);
    const Region* region = world.region(local);
    int code = 0;
    if (kind == kResearchTechnology) {
        const Technology* t = technologyAt(world, item);
        if (t == nullptr || t->knownBy.has(unsigned(local)))
            code = 4;
    } else if (kind == kResearchDesign && size_t(item) < world.unitTypes.size()) {
        if (ResearchItem::isAvailable(world, ResearchItem{item, kind}, local) && knowsDesign(world, item, local))
            code = 4;
        else if (const CResearchList* own = findResearchProject(world, local, kind, item);
                 own != nullptr && !(own->flags[0] & kProjectFinished))
            code = 2;
    }
    const bool live = project != nullptr && !(project->flags[0] & kProjectFinished);
    if (live) {
        if (project->flags[0] & kProjectOnHold)
            return 3;
        code = (project->flags[1] & kProjectProgressedToday) ? 2 : 1;
    } else if (code != 1 && code != 2) {
        return code;
    }
    if (region != nullptr && region->immediate.researchSpending[1] == 0.0f)
        return 5;
    if (kind == kResearchDesign && !ResearchItem::isAvailable(world, ResearchItem{item, kind}, local))
        return 6;
    return code;
}

int technologyCategory(const World& world, int technology)
{
    const Technology* t = technologyAt(world, technology);
    if (t == nullptr || !std::isfinite(t->values[3]))
        return 0;
    return std::clamp(int(t->values[3]), 0, 6);
}

uint32_t technologyKinds(const World& world, int region, int technology, uint32_t mask, int chosen,
                         const UnitType* chosenType)
{
    const Technology* t = technologyAt(world, technology);
    if (t == nullptr)
        return 0;
    if ((mask & 4) && chosen > 0 && Technology::requiresTech(world, chosen, technology))
        return 4;
    if ((mask & 0x10) && chosen > 0 && (t->prerequisites[0] == chosen || t->prerequisites[1] == chosen))
        return 0x10;
    if ((mask & 8) && chosenType != nullptr &&
        (chosenType->prerequisiteTechs[0] == technology || chosenType->prerequisiteTechs[1] == technology))
        return 8;
    if (t->knownBy.has(unsigned(region)))
        return 1;
    // Open to research: not known, within reach of the region's technology level and not
    // already a live project of the region.
    const Region* r = const_cast<World&>(world).region(region);
    if (r == nullptr || float(t->era) > std::floor(r->techlevel))
        return 0;
    const CResearchList* p = findResearchProject(const_cast<World&>(world), region, kResearchTechnology, technology);
    if (p != nullptr && CResearchList::isLive(p->flags[0]))
        return 0;
    return 2;
}

std::vector<TechnologyRow> technologyListRows(const World& world, int region, uint32_t mask, int sortColumn,
                                              bool grouped, int openGroup, int chosen, const UnitType* chosenType)
{
    struct Entry {
        int technology;
        int group;
        float key;
        std::string name;
    };
    std::vector<Entry> entries;
    for (size_t t = 1; t < world.technologies.size(); ++t) {
        const uint32_t kinds = technologyKinds(world, region, int(t), mask, chosen, chosenType);
        if (kinds == 0 || (mask != 0 && (kinds & mask) == 0))
            continue;
        const Technology& tech = world.technologies[t];
        const char* name = Technology::nameOf(world, int(t));
        entries.push_back({int(t), technologyCategory(world, int(t)),
                           sortColumn == 1 ? -float(tech.era) : -float(t),
                           name != nullptr && *name != '\0' ? name : "--"});
    }
    std::stable_sort(entries.begin(), entries.end(), [sortColumn](const Entry& a, const Entry& b) {
        return sortColumn == 0 ? a.name < b.name : a.key < b.key;
    });
    std::vector<TechnologyRow> rows;
    for (int g = 0; g <= 6; ++g) {
        if (grouped && g > 0)
            rows.push_back({g + 1, 0});
        if (grouped && g > 0 && openGroup != g + 1)
            continue;
        for (const Entry& e : entries)
            if (e.group == g)
                rows.push_back({g, e.technology});
    }
    return rows;
}

void researchTechnology(World& world, int t)
{
    const Technology* tech = technologyAt(world, t);
    const Region* r = localRegion();
    if (tech == nullptr || r == nullptr || tech->knownBy.has(r->index))
        return;
    const int local = r->index;
    for (const int16_t pre : tech->prerequisites) {
        const Technology* p = technologyAt(world, pre);
        if (p == nullptr || p->knownBy.has(unsigned(local)))
            continue;
        if (!openProject(findResearchProject(world, local, kResearchTechnology, pre)))
            queueResearchWithPrerequisites(world, local, pre, kResearchTechnology);
    }
    uint32_t existing = 0;
    {
        plat::Lock lock(world.researchLock);
        if (const CResearchList* p = findResearchProject(world, local, kResearchTechnology, t))
            existing = p->id;
    }
    if (existing != 0) {
        issueLocalCommand(kCmdProjectFlags, existing, kProjectOnHold, 0);
        issueLocalCommand(kCmdProjectFlags, existing, kProjectActive, 1);
        issueLocalCommand(kCmdProjectFlags, existing, kProjectCancelled | kProjectOnHold, 0);
    } else {
        issueLocalCommand(kCmdCreateProject, kResearchTechnology, uint32_t(t), 0);
    }
}

int32_t chosenTechnology() { return researchScreen().chosenTechnology; }
void forgetChosenTechnology() { researchScreen().chosenTechnology = 0; }

namespace {

// Content: a technology or a project.

void itemPicture(HookCall& c)
{
    const ResearchSubject s = researchSubject(theWorld(), c.N);
    c.widget.u.picture.currframe = s.kind == kResearchTechnology ? technologyCategory(theWorld(), s.item) : 0;
}

void rowItemPicture(HookCall& c)
{
    const ResearchSubject s = researchSubject(theWorld(), c.N);
    c.shown = s.kind == kResearchTechnology || s.kind == kResearchDesign;
    if (c.shown)
        itemPicture(c);
}

void itemName(HookCall& c)
{
    const ResearchSubject s = researchSubject(theWorld(), c.N);
    if (s.kind != 0)
        c.setText(ResearchItem::name(theWorld(), ResearchItem{s.item, s.kind}));
}

// The cost bar: the part of the item's cost that is paid.
void itemCostBar(HookCall& c)
{
    if (c.widget.type != 21)
        return;
    World& world = theWorld();
    const ResearchSubject s = researchSubject(world, c.N);
    const float cost = s.kind != 0 ? ResearchItem::costText(world, ResearchItem{s.item, s.kind}) : 0.0f;
    float left = cost;
    if (s.project != nullptr) {
        plat::Lock lock(world.researchLock);
        left = s.project->remainingCost;
    }
    const bool usable = cost > 0.0f && std::isfinite(cost) && std::isfinite(left);
    c.disabled = !usable;
    static_cast<Cobslidebar&>(c.widget).setValue(usable ? (cost - left) / cost : 0.0f);
}

uint32_t projectFlags(const ResearchSubject& s)
{
    plat::Lock lock(theWorld().researchLock);
    return s.project != nullptr ? s.project->flags[0] : 0;
}

void shownWhenNotHeld(HookCall& c)
{
    const ResearchSubject s = researchSubject(theWorld(), c.N);
    c.shown = s.project != nullptr && openProject(s.project) && !(projectFlags(s) & kProjectOnHold);
}

void shownWhenHeld(HookCall& c)
{
    const ResearchSubject s = researchSubject(theWorld(), c.N);
    c.shown = s.project != nullptr && openProject(s.project) && (projectFlags(s) & kProjectOnHold);
}

void disabledWithoutNumber(HookCall& c) { c.disabled = c.N == 0; }


void disabledWithoutSelection(HookCall& c) { c.disabled = screenState().slots[c.slot].hasSelection == 0; }

// 222: Research, disabled without a chosen row; gone while the chosen technology is known or
// already under way, where it would do nothing (a disabled button looks like any other).
void researchButton(HookCall& c)
{
    disabledWithoutSelection(c);
    World& world = theWorld();
    const int32_t chosen = screenState().slots[c.slot].subject;
    const Technology* t = technologyAt(world, chosen);
    if (t == nullptr)
        return;
    const int local = int(world.state.localRegion);
    const CResearchList* p = findResearchProject(world, local, kResearchTechnology, chosen);
    c.shown = !t->knownBy.has(unsigned(local)) && (p == nullptr || !CResearchList::isLive(p->flags[0]));
}

void researchDepartmentText(HookCall& c) { c.setText(LOCALIZED(resdept, c.N)); }

void technologyDescription(HookCall& c)
{
    const int32_t t = researchScreen().chosenTechnology;
    const Technology* tech = technologyAt(theWorld(), t);
    c.shown = t > 0 && tech != nullptr;
    if (c.list == nullptr || c.widget.type != 23)
        return;
    const char* text = c.shown ? recordText(tech->description) : nullptr;
    static_cast<Cobwordlist*>(c.list)->setWordText(text != nullptr ? text : "", false);
}

void techLevel(HookCall& c)
{
    if (c.region != nullptr)
        c.integer = int32_t(c.region->techlevel);
}

void techLevelProgress(HookCall& c)
{
    if (c.region == nullptr || c.widget.type != 21)
        return;
    const float level = c.region->techlevel;
    const int hundredths = std::isfinite(level) ? int(level * 100.0f) % 100 : 0;
    static_cast<Cobslidebar&>(c.widget).setValue(float(std::max(hundredths, 0)) / 100.0f);
    char tip[kFormatNumberSize];
    setTooltip(&c.widget, 0, formatNumber(tip, false, 0, nullptr, false, " %", false, false, double(hundredths)));
}

void researchSpendingYearly(HookCall& c)
{
    if (c.region != nullptr)
        c.number = perPeriod(c.region->researchCostBase[0] + c.region->researchCostBase[1] + c.region->researchCostBase[2]);
}

void weightedRates(HookCall& c)
{
    if (c.region != nullptr)
        c.number = perPeriod(c.region->weightedRates(0));
}

void categoryName(HookCall& c) { c.setText(LOCALIZED(techcategory, c.N)); }

void technologyName(HookCall& c)
{
    const ResearchSubject s = researchSubject(theWorld(), c.N);
    const char* name = s.kind == kResearchTechnology ? Technology::nameOf(theWorld(), s.item) : "";
    c.shown = name != nullptr && *name != '\0';
    if (c.shown)
        c.setText(name);
}

void technologyCategoryNumber(HookCall& c)
{
    const ResearchSubject s = researchSubject(theWorld(), c.N);
    if (s.kind == kResearchTechnology)
        c.integer = technologyCategory(theWorld(), s.item);
}

void technologyCost(HookCall& c)
{
    const ResearchSubject s = researchSubject(theWorld(), c.N);
    if (s.kind != 0)
        c.number = ResearchItem::costText(theWorld(), ResearchItem{s.item, s.kind});
}

void technologyRisk(HookCall& c)
{
    const ResearchSubject s = researchSubject(theWorld(), c.N);
    if (const Technology* t = s.kind == kResearchTechnology ? technologyAt(theWorld(), s.item) : nullptr)
        c.setText(LOCALIZED(levelword, Technology::riskLevel(*t)));
}

// Prerequisite obUdef (0 or 1) of the technology: its name, greyed when the region knows it.
void technologyPrerequisite(HookCall& c)
{
    World& world = theWorld();
    const ResearchSubject s = researchSubject(world, c.N);
    const int link = c.widget.obUdef;
    const int p = s.kind != 0 && (link == 0 || link == 1) ? ResearchItem::prerequisite(world, ResearchItem{s.item, s.kind}, link) : 0;
    const Technology* pre = technologyAt(world, p);
    c.shown = pre != nullptr;
    if (!c.shown)
        return;
    c.setText(Technology::nameOf(world, p));
    c.disabled = pre->knownBy.has(world.state.localRegion);
}

void researchStatus(HookCall& c)
{
    World& world = theWorld();
    const ResearchSubject s = researchSubject(world, c.N);
    if (s.kind == 0)
        return;
    const CResearchList* project = s.project;
    if (project == nullptr)
        project = findResearchProject(world, int(world.state.localRegion), s.kind, s.item);
    int code = 0;
    {
        plat::Lock lock(world.researchLock);
        code = researchStateCode(world, project, s.item, s.kind);
    }
    c.setText(LOCALIZED(techstatus, code));
}

// Opinion of the public on effect 0 or 1 of the technology: five grades.
void publicOpinion(HookCall& c, int effect)
{
    const Technology* t = technologyAt(theWorld(), researchSubject(theWorld(), c.N).item);
    if (t == nullptr)
        return;
    const float v = t->effectValues[effect];
    const int grade = std::isfinite(v) ? std::clamp(int((v + 1.0f) * 2.5f), 0, 4) : 2;
    c.setText(LOCALIZED(publicopinion, grade));
}
void publicOpinionFirst(HookCall& c) { publicOpinion(c, 0); }
void publicOpinionSecond(HookCall& c) { publicOpinion(c, 1); }

void technologyEffect(HookCall& c)
{
    const ResearchSubject s = researchSubject(theWorld(), c.N);
    const int slot = c.widget.obUdef;
    if (s.kind == kResearchTechnology && (slot == 0 || slot == 1))
        c.setText(Technology::effectText(theWorld(), s.item, slot));
}

// Shown while the item's prerequisites are not all known.
void notAvailable(HookCall& c)
{
    const ResearchSubject s = researchSubject(theWorld(), c.N);
    c.shown = s.kind != 0 &&
              !ResearchItem::isAvailable(theWorld(), ResearchItem{s.item, s.kind}, int(theWorld().state.localRegion));
}

void technologyAvailability(HookCall& c)
{
    const ResearchSubject s = researchSubject(theWorld(), c.N);
    if (s.kind == kResearchTechnology)
        notAvailable(c);
    else
        c.setText("");
}

// A switch of one of the research list modes: a row of buttons shows the mode lit on the
// button that stands for it; a single button is on while it stands for it.
void showMode(HookCall& c, int32_t mode)
{
    if (c.widget.obFlags & wflag::kRadioGroup)
        showChoice(c.widget, mode);
    else
        c.on = c.widget.obUdef == mode;
}
void listModeSwitch(HookCall& c) { showMode(c, researchScreen().listModeA); }
void categorySwitch(HookCall& c) { showMode(c, researchScreen().categoryMode); }

// Lists.

// Adds the header row of a group (1-based); its panel shows the group's 0-based number. A
// header opens or closes its group when clicked and is never a subject.
Cobjects* addHeaderRow(Coblistbox& list, int32_t width, int group, CHap* header, bool clickable)
{
    Cobjects* row = list.addPanelRow(width, group - 1, false, false, false, header);
    if (row != nullptr) {
        row->groupValue = kHeaderRow;
        if (!clickable)
            row->obFlags &= ~wflag::kToggle;
    }
    return row;
}


// One live project of a region's research list, as its lists show it.
struct ProjectRow {
    uint32_t id;
    int item, kind;
    std::string name;
};
// The region's projects that are neither done nor cancelled: by name when asked, else the
// newest item first; equal keys keep the list's order.
std::vector<ProjectRow> liveProjects(World& world, int region, bool byName)
{
    std::vector<ProjectRow> rows;
    {
        plat::Lock lock(world.researchLock);
        for (CLListItem* it = world.researchLists[region].first; it != nullptr; it = it->next) {
            const CResearchList& p = *static_cast<const CResearchList*>(it);
            if (!(p.flags[0] & kProjectFinished))
                rows.push_back({p.id, p.item, p.kind, ResearchItem::name(world, ResearchItem{p.item, p.kind})});
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [byName](const ProjectRow& a, const ProjectRow& b) {
        return byName ? a.name < b.name : a.item > b.item;
    });
    return rows;
}

// The research queue of the screen's region: a header row, then the live projects, the
// newest technology first (sort column 1: by name).
void researchQueue(HookCall& c)
{
    if (c.list == nullptr || c.region == nullptr)
        return;
    World& world = theWorld();
    Coblistbox& list = *c.list;
    CHap* header = findScreen("RES1_LB0");
    CHap* entry = findScreen("RES1_LB1");
    list.setViewIndex(1);
    const std::vector<ProjectRow> entries = liveProjects(world, c.region->index, list.sortColumns[0] == 1);
    list.saveSelection();
    list.clearRows(true);
    addHeaderRow(list, rowWidth(list), 1, header, false);
    if (list.openGroup == 1 && entry != nullptr)
        for (const ProjectRow& e : entries)
            if (Cobjects* row = list.addPanelRow(rowWidth(list), int32_t(e.id), false, false, false, entry))
                row->groupValue = 1;
    list.restoreSelection(false);
}

// The lists whose chosen row becomes the chosen technology: the known and the open
// technologies and the technologies page's list. The relation lists only show.
bool choosesTechnology(const Cobjects& list) { return list.obData == 604 || list.obData == 605 || list.obData == 1769; }
// The known and the open technologies: their open category follows the category switch.
bool followsCategory(const Cobjects& list) { return list.obData == 604 || list.obData == 605; }

// Lights the row of technology t (none when the list does not hold it); header rows are
// never the chosen one, whatever their number.
void lightTechnologyRow(Coblistbox& list, int32_t t)
{
    Cobjects* row = list.rows != nullptr ? list.rows->firstChild : nullptr;
    while (row != nullptr && (t <= 0 || row->groupValue == kHeaderRow || row->obUdef != t))
        row = row->next;
    if (row == nullptr)
        list.selectRowById(0, false, false, false);
    else if (list.selected != row)
        list.selectRow(row, false, false);
}

// A technology's name, "--" for one that has none.
const char* technologyNameOr(const World& world, int t)
{
    const char* name = Technology::nameOf(world, t);
    return name != nullptr && *name != '\0' ? name : "--";
}

// The research projects of the screen's region, live ones only, in one group without a head:
// by name (sort column 0), else the newest item first. The rows are drawn by the list's entry
// panel (each a project), or show the project's name where the list names none. A lit project
// row that is no longer the chosen technology or design goes out.
void researchList(HookCall& c)
{
    if (c.list == nullptr || c.region == nullptr)
        return;
    World& world = theWorld();
    Coblistbox& list = *c.list;
    CHap* entry = findScreen(recordText(list.obUdefxp));
    const std::vector<ProjectRow> entries = liveProjects(world, c.region->index, list.sortColumns[0] == 0);
    list.saveSelection();
    list.clearRows(true);
    for (const ProjectRow& e : entries) {
        if (entry != nullptr)
            list.addPanelRow(rowWidth(list), int32_t(e.id), false, false, false, entry);
        else
            list.addTextRowCopy(e.name.empty() ? "--" : e.name.c_str(), int32_t(e.id), 0, false);
    }
    list.restoreSelection(false);
    if (const Cobjects* row = list.selected) {
        const ResearchSubject s = researchSubject(world, row->obUdef);
        const bool chosen = s.kind == kResearchTechnology
                                ? s.item == researchScreen().chosenTechnology
                                : s.kind == kResearchDesign && screenState().selection.pickedUnitType != nullptr &&
                                      screenState().selection.pickedUnitType == unitTypeById(world, s.item);
        if (!chosen)
            list.selectRowById(0, false, false, false);
    }
}

// A project chosen in the research list: its technology becomes the chosen technology, its
// design the chosen design.
void chooseProjectItem(int32_t id)
{
    World& world = theWorld();
    const ResearchSubject s = researchSubject(world, id);
    if (s.kind == kResearchTechnology)
        researchScreen().chosenTechnology = s.item;
    else if (s.kind == kResearchDesign)
        screenState().selection.pickedUnitType = unitTypeById(world, s.item);
}

// A technology list; the list kind is its filter mask. Its rows are drawn by the list's
// entry panel, under the category heads of its header panel; a list that names no entry
// panel shows each technology by name. The known and open lists open the category the
// category switch chose. A list that chooses shows the chosen technology's row lit: one
// technology is chosen, in whichever list it was chosen, and it stays chosen while it is
// in none of them (its research just ordered).
void technologyList(HookCall& c, uint32_t kind)
{
    if (c.list == nullptr || c.region == nullptr)
        return;
    World& world = theWorld();
    Coblistbox& list = *c.list;
    list.listKind = int32_t(kind);
    CHap* entry = findScreen(recordText(list.obUdefxp));
    CHap* header = list.headerScreen != entry ? list.headerScreen : nullptr;
    const bool grouped = header != nullptr;
    if (grouped && followsCategory(list)) {
        const int category = std::clamp(researchScreen().categoryMode, 0, 6);
        list.setViewIndex(category > 0 ? category + 1 : 0);
    } else if (grouped && !list.openGroupSet) {
        list.setViewIndex(1);
    }
    const auto rows = technologyListRows(world, c.region->index, kind, list.sortColumns[0], grouped, list.openGroup,
                                         researchScreen().chosenTechnology, screenState().selection.pickedUnitType);
    list.saveSelection();
    list.clearRows(true);
    for (const TechnologyRow& r : rows) {
        Cobjects* row = nullptr;
        if (r.technology == 0)
            row = addHeaderRow(list, rowWidth(list), r.group, header, true);
        else if (entry != nullptr)
            row = list.addPanelRow(rowWidth(list), r.technology, false, false, false, entry);
        else
            row = list.addTextRowCopy(technologyNameOr(world, r.technology), r.technology, 0, false);
        if (row != nullptr && r.technology != 0)
            row->groupValue = r.group + 1;
    }
    list.restoreSelection(false);
    if (!choosesTechnology(list))
        return;
    const int32_t chosen = researchScreen().chosenTechnology;
    lightTechnologyRow(list, chosen);
    screenState().slots[c.slot].subject = chosen;
}

void knownTechnologies(HookCall& c) { technologyList(c, 1); }
void openTechnologies(HookCall& c) { technologyList(c, 2); }
void unitTypePrerequisites(HookCall& c)
{
    c.shown = researchScreen().listModeA == 0;
    if (c.shown)
        technologyList(c, 8);
}
void technologyRelations(HookCall& c)
{
    c.shown = researchScreen().listModeA < 2;
    if (c.shown)
        technologyList(c, researchScreen().listModeA >= 1 ? 0x10 : 4);
}
void styledTechnologies(HookCall& c) { technologyList(c, 0); }

// State.

void childTooltips(HookCall& c, const TextHandle* list, int entries, int first, int count)
{
    for (int i = 0; i < count; ++i)
        if (Cobjects* child = findById(&c.widget, i, 1, true))
            setTooltip(child, 0, localizedText(list, entries, first + i));
}
void resinfoTips(HookCall& c) { childTooltips(c, gLocalizedTexts.resinfo, 4, 1, 3); }
void categoryTips(HookCall& c) { childTooltips(c, gLocalizedTexts.techcategory, 7, 0, 7); }
void resinfoUnitTips(HookCall& c) { childTooltips(c, gLocalizedTexts.resinfounit, 4, 1, 3); }
void clearSlotSubject(HookCall& c) { screenState().slots[c.slot].subject = 0; }
// The technologies page opens with no technology chosen.
void technologiesPageOpened(HookCall&) { forgetChosenTechnology(); }

// Value changed.

// A chosen row of a list: a header opens (or closes) its group, in the known and open
// technologies by choosing its category (closing it goes back to the first); an entry becomes
// the subject, and in a technology list the chosen technology.
void rowChosen(HookCall& c)
{
    if (c.list == nullptr)
        return;
    Cobjects* row = c.list->selected;
    if (row != nullptr && row->groupValue == kHeaderRow) {
        const int group = row->obUdef + 1;
        const bool closing = c.list->openGroup == group;
        c.list->setViewIndex(closing ? 0 : group);
        if (followsCategory(*c.list))
            researchScreen().categoryMode = closing ? 0 : group - 1;
        c.list->selectRowById(0, false, false, false);
        c.S = 0;
        return;
    }
    c.S = row != nullptr ? row->obUdef : 0;
    if (row != nullptr && choosesTechnology(*c.list))
        researchScreen().chosenTechnology = row->obUdef;
    else if (row != nullptr && c.list->obData == 613)
        chooseProjectItem(row->obUdef);
}

void listModeChosen(HookCall& c) { researchScreen().listModeA = std::clamp(choiceValue(c.widget), 0, 2); }

// The list mode's and the chosen items' marks of the technology lists page.
void shownInModeTwo(HookCall& c) { c.shown = researchScreen().listModeA == 2; }
void shownPastModeZero(HookCall& c) { c.shown = researchScreen().listModeA > 0; }
void shownWithTechnology(HookCall& c) { c.shown = researchScreen().chosenTechnology > 0; }
// 627: shown while a design is chosen (the design lists' chosen type, the one whose
// prerequisites the design relations list shows).
void shownWithDesign(HookCall& c) { c.shown = screenState().selection.pickedUnitType != nullptr; }
void categoryChosen(HookCall& c) { researchScreen().categoryMode = std::clamp(choiceValue(c.widget), 0, 6); }

// Activate.

void holdProject(HookCall& c, bool hold)
{
    World& world = theWorld();
    if (c.S == 0)
        return;
    uint32_t id = 0;
    {
        plat::Lock lock(world.researchLock);
        if (const CResearchList* p = findResearchById(world, uint32_t(c.S)); p != nullptr && openProject(p))
            id = p->id;
    }
    // Only the local region's own projects.
    const Region* r = localRegion();
    if (id != 0 && r != nullptr && id >> 24 == r->index)
        issueLocalCommand(kCmdProjectFlags, id, kProjectOnHold, hold ? 1 : 0);
}
void holdResearch(HookCall& c) { holdProject(c, true); }
void resumeResearch(HookCall& c) { holdProject(c, false); }

void cancelResearch(HookCall& c)
{
    const Region* r = localRegion();
    if (c.S != 0 && r != nullptr && uint32_t(c.S) >> 24 == r->index)
        issueLocalCommand(kCmdCancelProject, uint32_t(c.S), 0, 0);
}

void researchDesign(HookCall& c)
{
    World& world = theWorld();
    if (c.S > 0 && size_t(c.S) < world.unitTypes.size())
        queueResearchWithPrerequisites(world, int(world.state.localRegion), c.S, kResearchDesign);
}

void researchChosenTechnology(HookCall& c)
{
    if (c.S <= 0)
        return;
    World& world = theWorld();
    const Technology* tech = technologyAt(world, c.S);
    const Region* r = localRegion();
    if (tech == nullptr || r == nullptr || tech->knownBy.has(r->index))
        return;
    researchTechnology(world, c.S);
    // The player's status line: the technology queued for research (or taken up again); it is
    // worked on from the research pass on, as the project list then says.
    constexpr int kStatusResearchQueued = 457;
    const uint32_t args[4] = {uint32_t(c.S), 0, 0, 0};
    postStatusLine(world, int(world.state.localRegion), kStatusResearchQueued, args, 0);
}

} // namespace

void registerResearchHooks()
{
    for (const char* name : {"RES1_LB0", "RES1_LB1"})
        addHardWiredScreen(name);
    addScreenHook(HookKind::Content, 206, itemPicture);
    addScreenHooks(HookKind::Content, {211, 212}, rowItemPicture);
    addScreenHooks(HookKind::Content, {213, 752}, itemCostBar);
    addScreenHook(HookKind::Content, 214, itemName);
    addScreenHook(HookKind::Content, 215, shownWhenNotHeld);
    addScreenHook(HookKind::Content, 216, shownWhenHeld);
    addScreenHook(HookKind::Content, 217, disabledWithoutNumber);
    addScreenHook(HookKind::Content, 218, disabledWithoutSelection);
    addScreenHook(HookKind::Content, 222, researchButton);
    addScreenHook(HookKind::Content, 219, researchDepartmentText);
    addScreenHook(HookKind::Content, 223, technologyDescription);
    addScreenHooks(HookKind::Content, {225, 647}, listModeSwitch);
    addScreenHook(HookKind::Content, 606, categorySwitch);
    addScreenHook(HookKind::Content, 405, techLevel);
    addScreenHook(HookKind::Content, 412, techLevelProgress);
    addScreenHook(HookKind::Content, 413, researchSpendingYearly);
    addScreenHook(HookKind::Content, 414, weightedRates);
    addScreenHook(HookKind::Content, 415, categoryName);
    addScreenHook(HookKind::Content, 416, technologyName);
    addScreenHook(HookKind::Content, 417, technologyCategoryNumber);
    addScreenHook(HookKind::Content, 418, technologyCost);
    addScreenHook(HookKind::Content, 419, technologyRisk);
    addScreenHook(HookKind::Content, 420, technologyPrerequisite);
    addScreenHook(HookKind::Content, 421, researchStatus);
    addScreenHook(HookKind::Content, 1639, publicOpinionFirst);
    addScreenHook(HookKind::Content, 1640, publicOpinionSecond);
    addScreenHook(HookKind::Content, 1641, technologyEffect);
    addScreenHooks(HookKind::Content, {1658, 1731}, technologyAvailability);
    addScreenHook(HookKind::Content, 1661, notAvailable);
    addScreenHook(HookKind::Content, 813, researchQueue);
    addScreenHook(HookKind::Content, 613, researchList);
    addScreenHook(HookKind::Content, 1908, designProjectShown);
    addScreenHook(HookKind::Activate, 1908, designProjectOpened);
    addScreenHook(HookKind::Content, 650, shownInModeTwo);
    addScreenHook(HookKind::Content, 651, shownPastModeZero);
    addScreenHook(HookKind::Content, 626, shownWithTechnology);
    addScreenHook(HookKind::Content, 627, shownWithDesign);
    addScreenHook(HookKind::Content, 604, knownTechnologies);
    addScreenHook(HookKind::Content, 605, openTechnologies);
    addScreenHook(HookKind::Content, 648, unitTypePrerequisites);
    addScreenHook(HookKind::Content, 649, technologyRelations);
    addScreenHook(HookKind::Content, 1769, styledTechnologies);
    addRowPanelLists({604, 605, 613, 648, 649, 1769});

    addScreenHook(HookKind::State, 225, resinfoTips);
    addScreenHook(HookKind::State, 606, categoryTips);
    addScreenHook(HookKind::State, 647, resinfoUnitTips);
    addScreenHook(HookKind::State, 813, clearSlotSubject);
    addScreenHook(HookKind::State, 1769, technologiesPageOpened);

    addScreenHook(HookKind::Changed, 813, rowChosen);
    addScreenHooks(HookKind::Changed, {225, 647}, listModeChosen);
    addScreenHook(HookKind::Changed, 606, categoryChosen);

    addScreenHook(HookKind::Activate, 215, holdResearch);
    addScreenHook(HookKind::Activate, 216, resumeResearch);
    addScreenHook(HookKind::Activate, 217, cancelResearch);
    addScreenHook(HookKind::Activate, 218, researchDesign);
    addScreenHook(HookKind::Activate, 222, researchChosenTechnology);
}
