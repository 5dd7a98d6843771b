// The bundled pages about a chosen subject (a technology, a research project, the picked unit,
// the picked facility, a tax) once that subject is gone: none of them goes on showing the earlier
// subject's figures, and their labels keep their own texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "military/hex_units.h"
#include "military/unit_types.h"
#include "nation/research_queue.h"
#include "nation/technology_tree.h"
#include "platform/files.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "tests/test_world.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/scenario.h"
#include "world/technology.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

// Checks bundled pages by filling them from a small hand-made world and reading their widgets back
// by path. The fixture builds the world and swaps its own words into shared text tables, and its
// teardown undoes both. The first test takes a table of cases, each choosing a subject, filling
// the page, losing the subject and filling again; its cases share one world and one screen state,
// so earlier ones leave traces for later ones. The second test picks a depot and then a brigade on
// one hex and compares what the same page makes of each.
constexpr int kPageRegion = 2;   // the local region

// Two regions (2 the local one), three technologies open to research, a brigade type and a
// facility type, one of each standing on hex (2, 2); the bundled screens.
class PageSubjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = plat::gameFolder();
        plat::setGameFolder(DUNMARK_DATA_DIR);
        installScreenHooks();
        World& w = theWorld();
        giveEmptyMap(w, 12, 10);
        giveComputerRegions(w, 2, kPageRegion);
        Region& r = *w.region(kPageRegion);
        // The figures set here are all non-zero, so a page that shows them has something to lose.
        r.techlevel = 30.0f;
        r.immediate.researchSpending[1] = 1.0f;
        r.researchCostBase[0] = 365.0f;
        r.immediate.taxRates[2] = 0.3f;
        r.immediate.socialSpending[1] = 0.7f;
        // Four entries make the ids 1 to 3 usable as plain indexes; entry 0 stays blank, as
        // subject 0 stands for no technology in the cases.
        w.technologies.assign(4, Technology{});
        for (int t = 1; t <= 3; ++t) {
            Technology& tech = w.technologies[size_t(t)];
            tech.level = 2;
            tech.era = 10;
            tech.cost = float(t);
            tech.values[0] = 4.0f;
            tech.effectValues[0] = 0.5f;
            tech.effectValues[1] = -0.5f;
            // Kinds 1 and 2 are the two entries of techEffectTexts that get a text below.
            tech.effectKinds[0] = 1;
            tech.effectKinds[1] = 2;
            tech.name = newRecordText(("Technology " + std::to_string(t)).c_str());
        }
        for (int k : {1, 2}) {
            TextHandle& effect = scenarioTables().techEffectTexts[k];
            // The address and the old handle are noted before the entry is overwritten; after that
            // the old handle could not be put back.
            words_.push_back({&effect, effect});
            effect = newRecordText(k == 1 ? "Farm output" : "Consumer demand");
        }
        giveWords(gLocalizedTexts.levelword);
        giveWords(gLocalizedTexts.techstatus);
        giveWords(gLocalizedTexts.publicopinion);
        // Sized once for the highest id used, 5, because type() hands out references into this
        // vector and a later resize could leave them dangling.
        w.unitTypes.assign(6, UnitType{});
        type(1, "Rifle Brigade");
        type(5, "Depot").flags |= kTypeFacility;
        brigade_ = &unit(1, 1);
        depot_ = &unit(2, 5);
        resetSessionTables();
        resetSelectionState();
    }
    void TearDown() override
    {
        World& w = theWorld();
        // Some cases leave a project under way, such as the one on technology 1, so the list is
        // emptied here. The cache pointer is dropped with it, so that it cannot outlast the
        // entries.
        clearList(w.researchLists[kPageRegion]);
        w.researchCache = nullptr;
        // The names are freed while the records still hold their handles; after clear() nothing
        // would lead to them.
        for (Technology& t : w.technologies)
            freeRecordText(t.name);
        w.technologies.clear();
        // Frees the test's word and puts the earlier handle back. Each entry was noted once, so
        // the order of restoring does not matter.
        for (auto& [handle, saved] : words_) {
            freeRecordText(*handle);
            *handle = saved;
        }
        for (UnitType& t : w.unitTypes)
            freeRecordText(t.name);
        w.unitTypes.clear();
        resetSelectionState();
        resetSessionTables();
        w.state.localRegion = 0;
        w.state.highestRegionIndex = 0;
        // From here on brigade_ and depot_ must not be used, since the world owned both units.
        w.freeUnits();
        w.freeSlots();
        w.freeHexes();
        plat::setGameFolder(previous_);
    }
    // Every entry of a word list a word of its own (the old ones given back after the test).
    template <size_t N>
    void giveWords(TextHandle (&list)[N])
    {
        for (size_t i = 0; i < N; ++i) {
            // Keeps a pointer to the array element itself, so the list must still exist at
            // teardown. The texts are never empty ("word 0", "word 1" and so on), so a figure
            // showing one counts as shown.
            words_.push_back({&list[i], list[i]});
            list[i] = newRecordText(("word " + std::to_string(i)).c_str());
        }
    }
    UnitType& type(int id, const char* name)
    {
        // The id is not checked: it must be below the size given to unitTypes in SetUp.
        UnitType& t = theWorld().unitTypes[size_t(id)];
        t.name = newRecordText(name);
        return t;
    }
    CUnitList& unit(uint32_t id, int16_t typeId)
    {
        World& w = theWorld();
        auto u = std::make_unique<CUnitList>();
        u->id = id;
        u->owner = kPageRegion;
        u->unitType = typeId;
        // Every unit stands on the same hex, which puts the brigade and the depot in one hex list.
        u->position = packHex(2, 2);
        u->stateFlags = kUnitPlaced;
        u->effectiveStrength = 40.0f;
        // Ownership passes to the world here and u is empty afterwards, so the sorted list and the
        // hex are given the stored pointer.
        CUnitList* stored = w.storeUnit(std::move(u));
        CLListItem::addsorted(w.units, stored);
        linkUnitIntoHex(w, *stored);
        return *stored;
    }
    // A widget of a bundled page by "PAGE/WIDGET".
    static Cobjects* widget(const std::string& path)
    {
        // Splits at the first slash: "RES2/COST" gives page "RES2" and widget "COST".
        const size_t cut = path.find('/');
        CHap* page = findScreen(path.substr(0, cut).c_str());
        return page != nullptr && page->root != nullptr ? findByName(page->root, path.substr(cut + 1).c_str(), -1) : nullptr;
    }
    static std::string text(const std::string& path)
    {
        Cobjects* w = widget(path);
        // The type is tested before the cast to a text widget. The marker returned otherwise is
        // not empty, so a wrong path cannot pass for an emptied figure.
        if (w == nullptr || w->type != 3)
            return "<no text widget>";
        const char* t = static_cast<Cobstring*>(w)->text();
        return t != nullptr ? t : "";
    }
    // Whether a figure shows nothing: its text is empty, or it (or what holds it) is hidden.
    static bool showsNothing(const std::string& path)
    {
        // Starts at the widget itself and climbs through its parents, since a figure inside a
        // hidden box is not seen either. A missing widget skips the loop and counts as showing
        // something, through the marker from text().
        for (const Cobjects* w = widget(path); w != nullptr; w = w->parent)
            if (w->hidden())
                return true;
        return text(path).empty();
    }
    static void fill(const char* page)
    {
        CHap* p = findScreen(page);
        // A failed ASSERT leaves only this function, which therefore returns void; the calling
        // test carries on.
        ASSERT_NE(p, nullptr) << page;
        // Refreshes content only. A case that means the page being opened again calls refreshState
        // itself.
        p->refreshContent();
    }
    std::filesystem::path previous_;
    // Where each replaced word sits, with the handle it held before the test.
    std::vector<std::pair<TextHandle*, TextHandle>> words_;
    CUnitList* brigade_ = nullptr;
    CUnitList* depot_ = nullptr;
};

TEST_F(PageSubjects, APageWhoseSubjectIsGoneShowsNoneOfItsFigures)
{
    World& w = theWorld();
    ScreenState& s = screenState();
    // The region number goes in the top byte: region 2 and number 7 give 0x02000007.
    const uint32_t project = (uint32_t(kPageRegion) << 24) | 7;
    struct Case {
        const char* what;
        const char* page;
        // The two steps run just before the first and the second fill; they capture the test's
        // locals by reference, so a case must not outlive the test.
        std::function<void()> choose, lose;
        std::vector<const char*> figures;                          // shown for the subject
        std::vector<std::pair<const char*, const char*>> labels;   // and their own texts
        std::vector<const char*> sliders = {};                     // whose markers show figures
    };
    const Case cases[] = {
        {"a technology chosen in the list, then the page opened again with none chosen", "RES2",
         [] {
             findScreen("RES2")->refreshState();
             // The list has to be filled before a row can be selected by its id.
             fill("RES2");
             static_cast<Coblistbox*>(widget("RES2/TECHLIST"))->selectRowById(2, true, false, false);
         },
         [] { findScreen("RES2")->refreshState(); },
         {"RES2/COST", "RES2/RISK", "RES2/STATUS", "RES2/OPINION", "RES2/EFFECT1", "RES2/EFFECT2"},
         {{"RES2/BLOCKED", "Its prerequisites come first"}}},
        {"a technology whose research was ordered, then a new game with the same project under way", "RES2",
         [&] {
             findScreen("RES2")->refreshState();
             fill("RES2");
             static_cast<Coblistbox*>(widget("RES2/TECHLIST"))->selectRowById(1, true, false, false);
             fill("RES2");
             // Under way, it leaves the list and stays the page's subject.
             createResearchProject(w, *w.region(kPageRegion), project + 1, kResearchTechnology, 1, 0);
         },
         [] {
             resetSessionTables();   // the game ended; the next one has the project too
             findScreen("RES2")->refreshState();
         },
         {"RES2/COST", "RES2/RISK", "RES2/STATUS", "RES2/EFFECT1"},
         {}},
        {"the budget page's project, then the project gone", "RES3",
         [&] {
             // Technology 3 and a project id of its own, because the case before leaves technology
             // 1 under way as project + 1.
             createResearchProject(w, *w.region(kPageRegion), project, kResearchTechnology, 3, 0);
             // This slot takes the project's id, not the technology's. The losing step removes the
             // project without writing the slot.
             s.slots[23].subject = int32_t(project);
         },
         [&] { removeResearchEntries(w, kPageRegion, kResearchTechnology, 3); },
         {"RES3/CATEGORY", "RES3/DONE", "RES3/OF", "RES3/RISK"},
         {{"RES3/TRADE", "Tradeable"}}},
        {"the budget page's technology, then none", "RES3", [&] { s.slots[24].subject = 2; },
         [&] { s.slots[24].subject = 0; },
         {"RES3/TECHNAME", "RES3/TECHCAT", "RES3/TECHSTATUS", "RES3/SECONDCOST", "RES3/OPINION1", "RES3/OPINION2",
          "RES3/OPINION3"},
         {{"RES3/OPEN", "Open to research"}}},
        {"the picked unit, then the unit gone", "POP_PICKED", [&] { s.selection.pickedUnit = brigade_; },
         [&] { brigade_->stateFlags |= kUnitRemoved; },
         {"POP_PICKED/NAME", "POP_PICKED/TYPE", "POP_PICKED/LOAD"},
         {{"POP_PICKED/F26", "Recalled"}, {"POP_PICKED/PENDING", "Order pending"}}},
        {"the treasury page's tax and programme, then the page opened again with none chosen", "TRE1",
         [&] {
             // Tax 2 and programme 1 are the entries SetUp gave rates, 0.3 and 0.7, so both
             // sliders stand above zero before the loss.
             s.slots[21].subject = 2;
             s.slots[22].subject = 1;
         },
         [] { findScreen("TRE1")->refreshState(); },
         {"TRE1/TAXRATEV", "TRE1/PRGRATEV"},
         {},
         {"TRE1/TAXRATEN", "TRE1/PRGRATE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.choose();
        fill(c.page);
        // Without this check a figure that was never filled would pass the emptiness check after
        // the loss.
        for (const char* f : c.figures)
            EXPECT_FALSE(showsNothing(f)) << f;
        for (const char* f : c.sliders)
            EXPECT_GT(static_cast<Cobslidebar*>(widget(f))->value, 0.0f) << f;
        c.lose();
        // The loss has to reach the widgets through a second fill of the same page, still holding
        // the earlier subject's texts.
        fill(c.page);
        for (const char* f : c.figures)
            EXPECT_TRUE(showsNothing(f)) << f << " shows " << text(f);
        for (const char* f : c.sliders)
            EXPECT_EQ(static_cast<Cobslidebar*>(widget(f))->value, 0.0f) << f;
        // Labels are compared by exact text, since an emptied label would be as wrong as one left
        // with the subject's value.
        for (const auto& [label, own] : c.labels)
            EXPECT_EQ(text(label), own) << label;
    }
}

// The facility page is about a facility: a brigade picked from the hex's unit list in its
// place leaves the page with no facility picked, not a base by the brigade's name.
TEST_F(PageSubjects, TheFacilityPageTakesNoBrigadeForAFacility)
{
    ScreenState& s = screenState();
    auto ordersPanel = [] {
        const Cobjects* box = widget("LAN2/ORDERS");
        return box != nullptr && box->firstChild != nullptr && box->firstChild->owner != nullptr
                   ? std::string(box->firstChild->owner->name())
                   : std::string("<none>");
    };
    s.selection.pickedUnit = depot_;
    fill("LAN2");
    EXPECT_EQ(ordersPanel(), "LAN2_2C1F");
    EXPECT_NE(text("LAN2_2C1F/NAME"), "");
    // The effective strength of 40 given in unit(), written with one decimal.
    EXPECT_EQ(text("LAN2/STRENGTH"), "40.0");
    EXPECT_FALSE(widget("LAN2/NEXT")->hidden());
    // Only the picked unit changes, with no refreshState between, so the fill alone must swap the
    // nested panel and clear the depot's figures.
    s.selection.pickedUnit = brigade_;
    fill("LAN2");
    EXPECT_EQ(ordersPanel(), "LAN2_2C1");
    EXPECT_TRUE(showsNothing("LAN2_2C1/NAME"));
    EXPECT_TRUE(widget("LAN2/STRENGTH")->hidden());
    // Its steps go through facilities: none from a brigade.
    EXPECT_TRUE(widget("LAN2/PREVIOUS")->hidden());
    EXPECT_TRUE(widget("LAN2/NEXT")->hidden());
}

} // namespace
