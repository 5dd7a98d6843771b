// The research, operations and cabinet pages' rows on widgets built in code: the state bits
// their rows give a widget in a small world, the commands the research buttons issue and
// their order, the technology and cabinet lists' rows, and the duration texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "nation/cabinet.h"
#include "nation/research_queue.h"
#include "nation/technology_tree.h"
#include "platform/files.h"
#include "screens/cabinet_hooks.h"
#include "screens/duration_text.h"
#include "screens/research_hooks.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "tests/test_world.h"
#include "world/commands.h"
#include "world/localized_texts.h"
#include "world/people.h"
#include "world/region.h"
#include "world/technology.h"
#include "world/world.h"

namespace {

struct Sent {
    uint32_t type, a0, a1, a2;
    bool operator==(const Sent&) const = default;
};

std::vector<Sent> queued(World& w)
{
    std::vector<Sent> out;
    for (CLListItem* item = w.commandQueue.first; item != nullptr; item = item->next) {
        const GameCommand& c = static_cast<CCmdQueList*>(item)->command;
        EXPECT_EQ(c.region, 2u);
        out.push_back({c.type, c.a0, c.a1, c.a2});
    }
    return out;
}

constexpr int kLocal = 2;

// A world of two regions (2 is the local one) and five technologies: 1 known; 2 open, resting
// on 1; 3 open, resting on 2 and 4; 4 open; 5 beyond the region's technology level.
class DepartmentPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        installScreenHooks();
        World& w = theWorld();
        giveEmptyMap(w, 8, 8);
        for (int id = 1; id <= 2; ++id)
            w.obtainRegion(id);
        w.rebuildRegionIndex();
        for (int slot = 0; slot < w.regionSlotCount(); ++slot)
            if (Region* r = w.regionInSlot(slot))
                r->status = kRegionComputer;
        w.state.highestRegionIndex = 2;
        w.state.localRegion = kLocal;
        local().techlevel = 30.0f;
        local().immediate.researchSpending[1] = 1.0f;
        w.technologies.assign(6, Technology{});
        const int16_t links[6][2] = {{0, 0}, {0, 0}, {1, 0}, {2, 4}, {0, 0}, {0, 0}};
        for (int t = 1; t <= 5; ++t) {
            Technology& tech = w.technologies[size_t(t)];
            tech.level = 1;
            tech.era = uint8_t(t == 5 ? 40 : 10 + t);
            tech.prerequisites[0] = links[t][0];
            tech.prerequisites[1] = links[t][1];
            tech.cost = float(t);
            tech.values[3] = float(t % 3);   // categories 1, 2, 0, 1, 2
        }
        w.technologies[1].knownBy.add(kLocal);
        resetSessionTables();
        resetSelectionState();
        clearCommandQueue(w);
        panel.root = root = new Cobbox();
        root->owner = &panel;
    }
    void TearDown() override
    {
        World& w = theWorld();
        clearCommandQueue(w);
        clearList(w.researchLists[kLocal]);
        w.researchCache = nullptr;
        w.technologies.clear();
        w.state.localRegion = 0;
        w.state.highestRegionIndex = 0;
        w.freeSlots();
        w.freeHexes();
        resetSessionTables();
    }
    template <class T>
    T* add(int32_t data, int32_t action = 0, int32_t udef = 0)
    {
        T* w = new T();
        w->obData = data;
        w->obAction = action;
        w->obUdef = udef;
        w->owner = &panel;
        addChild(w, root);
        return w;
    }
    Region& local() { return *theWorld().region(kLocal); }
    // Presses a button whose context slot's subject is s.
    void press(int32_t action, int32_t s)
    {
        Cobjects* b = add<Cobbox>(0, action);
        b->obUdefxc[3] = 30;
        screenState().slots[30].subject = s;
        panel.activateWidget(b);
    }
    uint32_t projectId(int technology)
    {
        const CResearchList* p = findResearchProject(theWorld(), kLocal, kResearchTechnology, technology);
        return p != nullptr ? p->id : 0;
    }
    CHap panel;
    Cobjects* root = nullptr;
};

// The widget's hidden, disabled and on bits that a page's row gives it in the world as a
// case leaves it. N comes from context slot 30 unless the case gives obUdef a meaning.
TEST_F(DepartmentPages, StateBitsOfThePagesRows)
{
    gCabinetPriorities[1][3] = CabinetPriority{1u << 3, 1.0f, 0.0f, 0, 0, 0, 0};
    gCabinetPriorities[1][3].name = newRecordText("Focus");
    struct Case {
        const char* what;
        int32_t data;
        int32_t n;          // context slot 30's subject
        int32_t udef;
        std::function<void(World&, Region&)> setup;
        bool hidden, disabled, on;
    };
    auto queueProject = [](World& w, Region&) { researchTechnology(w, 4); };
    auto holdProject = [this](World& w, Region&) {
        researchTechnology(w, 4);
        setResearchFlags(w, projectId(4), 0, kProjectOnHold, true);
    };
    const std::vector<Case> cases = {
        {"hold shows for a project under way", 215, -1, 0, queueProject, false, false, false},
        {"hold hides for a held project", 215, -1, 0, holdProject, true, false, false},
        {"resume shows for a held project", 216, -1, 0, holdProject, false, false, false},
        {"resume hides without a project", 216, 0, 0, {}, true, false, false},
        {"cancel is off without a project", 217, 0, 0, {}, false, true, false},
        {"cancel is on with one", 217, 77, 0, {}, false, false, false},
        {"a prerequisite the region lacks", 420, 3, 0, {}, false, false, false},
        {"a prerequisite the region knows is greyed", 420, 2, 0, {}, false, true, false},
        {"no second prerequisite", 420, 2, 1, {}, true, false, false},
        {"blocked while prerequisites are missing", 1661, 3, 0, {}, false, false, false},
        {"not blocked once they are known", 1661, 2, 0, {}, true, false, false},
        {"the cabinet button in a department without a post", 579, 0, 0,
         [](World&, Region&) { screenState().department = 0; }, true, false, false},
        {"the cabinet button in the research department", 579, 0, 0,
         [](World&, Region&) { screenState().department = 2; }, false, false, false},
        {"set shows for a priority the post lacks", 581, 3, 0,
         [](World&, Region&) { screenState().department = 2; }, false, false, false},
        {"drop hides for it", 582, 3, 0, [](World&, Region&) { screenState().department = 2; }, true, false, false},
        {"drop shows once it is set", 582, 3, 0,
         [](World&, Region& r) {
             screenState().department = 2;
             r.immediate.cabinet[1].priorities = 1u << 3;
         },
         false, false, false},
        {"the hold switch follows the post's hold bit", 584, 0, 0,
         [](World&, Region& r) {
             screenState().department = 2;
             r.immediate.cabinet[1].holdFlags = 1;
         },
         false, false, true},
        {"research is off without a chosen row", 222, 2, 0, {}, false, true, false},
        {"research is on for an open technology chosen", 222, 2, 0,
         [](World&, Region&) { screenState().slots[30].hasSelection = 1; }, false, false, false},
        {"research is gone for a known one", 222, 1, 0,
         [](World&, Region&) { screenState().slots[30].hasSelection = 1; }, true, false, false},
        {"and for one under way", 222, 4, 0,
         [](World& w, Region&) {
             researchTechnology(w, 4);
             screenState().slots[30].hasSelection = 1;
         },
         true, false, false},
        {"a satellite type the technologies have not opened", 1405, 11, 0, {}, true, false, false},
        {"one they have opened", 1405, 11, 0, [](World&, Region& r) { r.technologyFlags = 1u << 6; }, false, false,
         false},
        {"launch is off with nothing ready", 1418, 12, 0, {}, false, true, false},
        {"launch is on with a satellite ready", 1418, 12, 0, [](World&, Region& r) { r.programmeReady[2] = 1; }, false,
         false, false},
        {"launch is off once in the grid", 1418, 12, 0,
         [](World&, Region& r) {
             r.programmeReady[2] = 1;
             r.immediate.categoryBytes[3] = 1u << 2;
         },
         false, true, false},
    };
    for (const Case& c : cases) {
        World& w = theWorld();
        clearCommandQueue(w);
        clearList(w.researchLists[kLocal]);
        w.researchCache = nullptr;
        Region& r = local();
        r.technologyFlags = 0;
        r.programmeReady[2] = 0;
        r.immediate.categoryBytes[3] = 0;
        r.immediate.cabinet[1] = CabinetPost{};
        screenState().department = 0;
        screenState().slots[30].hasSelection = 0;
        if (c.setup)
            c.setup(theWorld(), local());
        Cobstring* text = add<Cobstring>(c.data, 0, c.udef);
        text->obUdefxc[1] = 1;
        text->obUdefxc[3] = 30;
        screenState().slots[30].subject = c.n == -1 ? int32_t(projectId(4)) : c.n;
        panel.fillWidget(text);
        EXPECT_EQ(text->hidden(), c.hidden) << c.what;
        EXPECT_EQ((text->obState & wstate::kMarker) != 0, c.disabled) << c.what;
        EXPECT_EQ((text->obState & wstate::kOn) != 0, c.on) << c.what;
    }
    freeRecordText(gCabinetPriorities[1][3].name);
    gCabinetPriorities[1][3] = CabinetPriority{};

    // The chosen entry's panel of the operations page is hidden until an entry is chosen.
    Cobbox* entry = add<Cobbox>(1579);
    entry->obUdefxc[1] = 1;
    entry->obUdefxc[3] = 31;
    screenState().slots[31].subject = 4;
    panel.initWidget(entry);
    EXPECT_TRUE(entry->hidden());
    EXPECT_EQ(screenState().slots[31].subject, -1);
    panel.fillWidget(entry);
    EXPECT_TRUE(entry->hidden());
}

// Researching technology 3: its missing prerequisite 2 is queued first (1 is known, 4 is
// already under way), then 3 itself; cancelled, a second press revives the same project.
TEST_F(DepartmentPages, ResearchQueuesMissingPrerequisitesFirstAndRevivesACancelledProject)
{
    World& w = theWorld();
    researchTechnology(w, 4);
    clearCommandQueue(w);
    press(222, 3);
    EXPECT_EQ(queued(w), (std::vector<Sent>{{0x180, 1, 2, 0}, {0x180, 1, 3, 0}}));
    const uint32_t two = projectId(2), three = projectId(3);
    ASSERT_NE(two, 0u);
    ASSERT_NE(three, 0u);
    EXPECT_LT(two, three);   // the prerequisite comes first in the region's list

    clearCommandQueue(w);
    press(217, int32_t(three));
    press(215, int32_t(two));
    press(216, int32_t(two));
    EXPECT_EQ(queued(w), (std::vector<Sent>{{0x181, three, 0, 0}, {0x182, two, 2, 1}, {0x182, two, 2, 0}}));
    EXPECT_TRUE(findResearchById(w, three)->flags[0] & kProjectCancelled);

    clearCommandQueue(w);
    press(222, 3);
    EXPECT_EQ(queued(w), (std::vector<Sent>{{0x182, three, 2, 0}, {0x182, three, 1, 1}, {0x182, three, 0x80000002u, 0}}));
    EXPECT_FALSE(findResearchById(w, three)->flags[0] & kProjectCancelled);

    // Nothing for a known technology, for one past the table, or for another region's project.
    clearCommandQueue(w);
    press(222, 1);
    press(222, 99);
    press(217, int32_t((1u << 24) | 5u));
    press(217, 0);
    EXPECT_TRUE(queued(w).empty());
}

// The technology list's rows: known and open ones, not those beyond the region's level nor
// those under way; grouped, each category after the first has a header and only the open
// group shows its entries.
TEST_F(DepartmentPages, TechnologyListRows)
{
    World& w = theWorld();
    using Rows = std::vector<TechnologyRow>;
    EXPECT_EQ(technologyListRows(w, kLocal, 0, 2, false, 0, 0, nullptr),
              (Rows{{0, 3}, {1, 4}, {1, 1}, {2, 2}}));
    EXPECT_EQ(technologyListRows(w, kLocal, 2, 2, false, 0, 0, nullptr), (Rows{{0, 3}, {1, 4}, {2, 2}}));
    EXPECT_EQ(technologyListRows(w, kLocal, 1, 2, false, 0, 0, nullptr), (Rows{{1, 1}}));
    researchTechnology(w, 4);
    EXPECT_EQ(technologyListRows(w, kLocal, 2, 2, true, 3, 0, nullptr),
              (Rows{{0, 3}, {2, 0}, {3, 0}, {2, 2}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}));
    // What technology 3 needs, through its links.
    EXPECT_EQ(technologyListRows(w, kLocal, 4, 2, false, 0, 3, nullptr), (Rows{{1, 4}, {1, 1}, {2, 2}}));
}

// The technology lists popup's lists built in code: the known and the open technologies by
// name where a list names no row panel; with its panels, the category switch opens its
// category in both. A row chosen in one list is the chosen technology, lit in its list and in
// no other, and a category head chosen opens that category.
TEST_F(DepartmentPages, TheTechnologyListsShowTheirRowsAndOneChosenTechnology)
{
    World& w = theWorld();
    const char* names[6] = {"", "One", "Two", "Three", "Four", "Five"};
    for (int t = 1; t <= 5; ++t)
        w.technologies[size_t(t)].name = newRecordText(names[t]);
    const std::filesystem::path previous = plat::gameFolder();
    plat::setGameFolder(DUNMARK_DATA_DIR);   // the lists' row panels
    auto list = [&](int32_t data, int slot) {
        auto* l = new Coblistbox();
        l->obData = data;
        l->obAction = 813;
        l->owner = &panel;
        l->obUdefxc[3] = uint8_t(slot);
        l->obRect[2] = 360;
        l->obRect[3] = 180;
        addChild(l, root);
        l->buildParts();
        return l;
    };
    // Each row: its technology, or -(category + 1) for a category's head; and its text when
    // it is a plain row.
    auto rows = [](Coblistbox* l) {
        std::vector<std::pair<int32_t, std::string>> out;
        for (Cobjects* r = l->rows->firstChild; r != nullptr; r = r->next)
            out.emplace_back(r->groupValue == kHeaderRow ? -(r->obUdef + 1) : r->obUdef,
                             r->type == 3 ? textOf(static_cast<Cobstring*>(r)) : "");
        return out;
    };
    auto lit = [](Coblistbox* l) { return l->selected != nullptr ? l->selected->obUdef : 0; };
    // A row chosen as a click chooses it: a technology's row, or a category's head (a head's
    // number is its category, which a technology's number may equal).
    auto choose = [&](Coblistbox* l, int32_t id, bool head) {
        for (Cobjects* r = l->rows->firstChild; r != nullptr; r = r->next)
            if ((r->groupValue == kHeaderRow) == head && r->obUdef == id)
                l->selectRow(r, false, false);
        panel.onWidgetChanged(l);
        panel.refreshContent();
    };
    using Rows = std::vector<std::pair<int32_t, std::string>>;
    Coblistbox* known = list(604, 70);
    Coblistbox* open = list(605, 71);
    panel.refreshContent();
    EXPECT_EQ(rows(known), (Rows{{1, "One"}}));
    EXPECT_EQ(rows(open), (Rows{{3, "Three"}, {4, "Four"}, {2, "Two"}}));

    for (Coblistbox* l : {known, open}) {
        l->obUdefxp = newRecordText("POP_TECH_LB1");
        l->sysFlags |= kSysOwnsExtraText;
        l->headerScreen = findScreen("POP_TECH_LB0");
        ASSERT_NE(l->headerScreen, nullptr);
    }
    Cobjects* categories = add<Cobbox>(606, 606);
    categories->obFlags |= wflag::kRadioGroup;
    categories->groupValue = 2;
    panel.onWidgetChanged(categories);
    panel.refreshContent();
    EXPECT_EQ(rows(open), (Rows{{3, ""}, {-2, ""}, {-3, ""}, {2, ""}, {-4, ""}, {-5, ""}, {-6, ""}, {-7, ""}}));
    EXPECT_EQ(rows(known), (Rows{{-2, ""}, {-3, ""}, {-4, ""}, {-5, ""}, {-6, ""}, {-7, ""}}));

    // Two, chosen in the open list: lit there, the subject of both lists' slots.
    choose(open, 2, false);
    EXPECT_EQ(chosenTechnology(), 2);
    EXPECT_EQ(lit(open), 2);
    EXPECT_EQ(lit(known), 0);
    EXPECT_EQ(screenState().slots[70].subject, 2);
    EXPECT_EQ(screenState().slots[71].hasSelection, 1);
    // The head of category 1 chosen in the known list opens it in both; One, chosen there,
    // goes out of the open list's light.
    choose(known, 1, true);
    EXPECT_EQ(rows(known), (Rows{{-2, ""}, {1, ""}, {-3, ""}, {-4, ""}, {-5, ""}, {-6, ""}, {-7, ""}}));
    EXPECT_EQ(rows(open), (Rows{{3, ""}, {-2, ""}, {4, ""}, {-3, ""}, {-4, ""}, {-5, ""}, {-6, ""}, {-7, ""}}));
    EXPECT_EQ(chosenTechnology(), 2);
    choose(known, 1, false);
    EXPECT_EQ(chosenTechnology(), 1);
    EXPECT_EQ(lit(known), 1);
    EXPECT_EQ(lit(open), 0);
    EXPECT_EQ(screenState().slots[71].hasSelection, 0);

    plat::setGameFolder(previous);
    forgetChosenTechnology();
    for (Technology& t : w.technologies)
        freeRecordText(t.name);
}

// The relation lists follow the one mode both its switches set: Needs shows what the chosen
// technology needs, Leads to what rests on it, None neither; each switch lights the mode on
// its own buttons only. A project chosen in the projects list is the chosen technology.
TEST_F(DepartmentPages, TheRelationListsFollowTheModeAndAProjectChosenIsTheChosenTechnology)
{
    World& w = theWorld();
    auto box = [&](int32_t code, std::initializer_list<int32_t> ids) {
        Cobjects* b = add<Cobbox>(code, code);
        b->obFlags |= wflag::kRadioGroup;
        for (int32_t id : ids) {
            auto* button = new Cobstring();
            button->obData = code;
            button->obUdef = id;
            button->obFlags |= wflag::kExclusive;
            button->owner = &panel;
            addChild(button, b);
        }
        return b;
    };
    Cobjects* needsOrLeads = box(225, {0, 1});
    Cobjects* none = box(647, {2});
    auto* relations = new Coblistbox();
    relations->obData = 649;
    relations->owner = &panel;
    addChild(relations, root);
    relations->buildParts();
    auto* designs = new Coblistbox();
    designs->obData = 648;
    designs->owner = &panel;
    addChild(designs, root);
    designs->buildParts();
    auto ids = [](Coblistbox* l) {
        std::vector<int32_t> out;
        for (Cobjects* r = l->rows->firstChild; r != nullptr; r = r->next)
            out.push_back(r->obUdef);
        return out;
    };
    auto litButtons = [](Cobjects* b) {
        std::vector<int32_t> out;
        for (Cobjects* c = b->firstChild; c != nullptr; c = c->next)
            if (c->obState & wstate::kOn)
                out.push_back(c->obUdef);
        return out;
    };
    // Two is chosen through the projects list (by name): researching Three queues Two and
    // Four before it.
    w.technologies[2].name = newRecordText("Two");
    w.technologies[3].name = newRecordText("Three");
    w.technologies[4].name = newRecordText("Four");
    researchTechnology(w, 3);
    auto* projects = new Coblistbox();
    projects->obData = 613;
    projects->obAction = 813;
    projects->owner = &panel;
    addChild(projects, root);
    projects->buildParts();
    panel.fillWidget(projects);
    ASSERT_EQ(ids(projects), (std::vector<int32_t>{int32_t(projectId(4)), int32_t(projectId(3)), int32_t(projectId(2))}));
    projects->selectRowById(int32_t(projectId(2)), false, false, false);
    panel.onWidgetChanged(projects);
    EXPECT_EQ(chosenTechnology(), 2);

    struct Case {
        Cobjects* pressed;
        int32_t mode;
        std::vector<int32_t> relationRows;   // empty and hidden past Leads to
        bool designsShown;
    };
    const Case cases[] = {
        {needsOrLeads, 1, {3}, false},
        {none, 2, {}, false},
        {needsOrLeads, 0, {1}, true},
    };
    for (const Case& c : cases) {
        c.pressed->groupValue = c.mode;
        panel.onWidgetChanged(c.pressed);
        panel.refreshContent();
        EXPECT_EQ(litButtons(needsOrLeads), c.mode < 2 ? std::vector<int32_t>{c.mode} : std::vector<int32_t>{})
            << c.mode;
        EXPECT_EQ(litButtons(none), c.mode == 2 ? std::vector<int32_t>{2} : std::vector<int32_t>{}) << c.mode;
        EXPECT_EQ(relations->hidden(), c.mode == 2) << c.mode;
        if (c.mode < 2) {
            EXPECT_EQ(ids(relations), c.relationRows) << c.mode;
        }
        EXPECT_EQ(designs->hidden(), !c.designsShown) << c.mode;
    }
    forgetChosenTechnology();
    for (Technology& t : w.technologies)
        freeRecordText(t.name);
}

TEST_F(DepartmentPages, CabinetListPutsThePostsChosenPrioritiesFirst)
{
    for (int n : {2, 5, 9})
        gCabinetPriorities[3][n] = CabinetPriority{1u << n, 1.0f, 0.0f, 0, newRecordText("p"), 0, 0};
    gCabinetPriorities[3][7] = CabinetPriority{1u << 7, 1.0f, 0.0f, 0, 0, 0, 0};   // no name: left out
    local().immediate.cabinet[3].priorities = (1u << 9) | (1u << 7);
    EXPECT_EQ(cabinetListOrder(local(), 3), (std::vector<int>{9, 2, 5}));
    EXPECT_TRUE(cabinetListOrder(local(), 6).empty());
    for (int n : {2, 5, 7, 9}) {
        freeRecordText(gCabinetPriorities[3][n].name);
        gCabinetPriorities[3][n] = CabinetPriority{};
    }
}

// The cabinet's hold switch says in its tip what it keeps from the minister of the post shown,
// as that post's daily review reads the bit: a product of the industry post, a tax with the
// programme of its number of the finance post (the loans and the other rates stay the
// minister's), conscription of the defence post; nothing in the research, foreign and
// intelligence posts.
TEST_F(DepartmentPages, TheHoldSwitchSaysWhatItHoldsInEachPost)
{
    TextHandle* words[3] = {&gLocalizedTexts.products[0], &gLocalizedTexts.taxest[0], &gLocalizedTexts.socialst[0]};
    const TextHandle saved[3] = {*words[0], *words[1], *words[2]};
    *words[0] = newRecordText("Grain");
    *words[1] = newRecordText("Income tax");
    *words[2] = newRecordText("Health");
    Cobstring* hold = add<Cobstring>(584, 584, 0);
    const struct {
        int department;
        const char* tip;
    } cases[] = {
        {1, "Hold the minister back from Grain: its output, prices and sales are yours to set; the other products "
            "stay the minister's"},
        {2, "Holds nothing back in this post: the research spending and projects stay the minister's"},
        {3, "Hold the minister back from Income tax and Health spending: the other taxes and programmes, and the "
            "loans, stay the minister's"},
        {4, "Holds nothing back in this post: this minister decides nothing in your stead"},
        {5, "Holds nothing back in this post: this minister decides nothing in your stead"},
        {6, "Hold the minister back from conscription: military spending stays the minister's"},
    };
    for (const auto& c : cases) {
        screenState().department = c.department;
        panel.fillWidget(hold);
        EXPECT_FALSE(hold->hidden()) << c.department;
        const char* tip = recordText(hold->toolTip);
        EXPECT_STREQ(tip != nullptr ? tip : "", c.tip) << c.department;
    }
    screenState().department = 0;   // no post: no switch
    panel.fillWidget(hold);
    EXPECT_TRUE(hold->hidden());
    for (int i = 0; i < 3; ++i) {
        freeRecordText(*words[i]);
        *words[i] = saved[i];
    }
}

// The minister's age, gender, leaning and disposition show the post's minister, and are
// empty in a department without a post and in a post nobody holds: never the figures of the
// minister shown before.
TEST_F(DepartmentPages, TheMinistersFiguresAreEmptyWithoutAMinister)
{
    World& w = theWorld();
    w.personCount = 2;
    auto* minister = reinterpret_cast<PersonRecord*>(w.person(1));
    minister->gender = 1;
    minister->birthYear = 1950;
    minister->values[3] = -1.0f;
    const TextHandle saved[3] = {gLocalizedTexts.genders[1], gLocalizedTexts.politic[0],
                                 gLocalizedTexts.cabinetdisposition[2]};
    gLocalizedTexts.genders[1] = newRecordText("Female");
    gLocalizedTexts.politic[0] = newRecordText("Left");
    gLocalizedTexts.cabinetdisposition[2] = newRecordText("Restless");
    local().immediate.cabinet[1] = CabinetPost{};
    local().immediate.cabinet[1].state[0] = 1;
    local().immediate.cabinet[1].state[1] = 2;
    local().immediate.cabinet[1].minister = 1;
    std::vector<Cobstring*> figures;
    for (int32_t code : {574, 573, 572, 567})
        figures.push_back(add<Cobstring>(code));
    auto shown = [&] {
        panel.refreshContent();
        std::vector<std::string> texts;
        for (Cobstring* f : figures)
            texts.emplace_back(f->text());
        return texts;
    };
    screenState().department = 2;   // research: the science post
    const std::vector<std::string> held = shown();
    EXPECT_FALSE(held[0].empty());
    EXPECT_EQ(std::vector<std::string>(held.begin() + 1, held.end()),
              (std::vector<std::string>{"Female", "Left", "Restless"}));
    const std::vector<std::string> none(4);
    screenState().department = 0;   // land: no post
    EXPECT_EQ(shown(), none);
    screenState().department = 2;
    EXPECT_EQ(shown(), held);
    local().immediate.cabinet[1].state[0] = 0;   // the post left empty
    EXPECT_EQ(shown(), none);

    freeRecordText(gLocalizedTexts.genders[1]);
    freeRecordText(gLocalizedTexts.politic[0]);
    freeRecordText(gLocalizedTexts.cabinetdisposition[2]);
    gLocalizedTexts.genders[1] = saved[0];
    gLocalizedTexts.politic[0] = saved[1];
    gLocalizedTexts.cabinetdisposition[2] = saved[2];
    local().immediate.cabinet[1] = CabinetPost{};
    *minister = PersonRecord{};
    w.personCount = 0;
    screenState().department = 0;
}

TEST(DurationText, DaysThenYearsAndOddFiguresBounded)
{
    gLocalizedTexts.datedays[0] = newRecordText("day");
    gLocalizedTexts.datedays[1] = newRecordText("days");
    gLocalizedTexts.dateyears[1] = newRecordText("years");
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<float, std::string>> cases = {
        {0.0f, "1 day"},      {1.0f, "1 day"},          {1.2f, "2 days"},
        {730.0f, "730 days"}, {731.0f, "2.0 years"},    {-3.0f, "1 day"},
        {NAN, "1 day"},       {inf, "1000.0 years"},    {4.0e9f, "1000.0 years"},
    };
    for (const auto& [days, text] : cases)
        EXPECT_EQ(formatDuration(days), text) << days;
    for (TextHandle* h : {&gLocalizedTexts.datedays[0], &gLocalizedTexts.datedays[1], &gLocalizedTexts.dateyears[1]}) {
        freeRecordText(*h);
        *h = 0;
    }
}

} // namespace
