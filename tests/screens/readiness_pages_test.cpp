// The readiness level on the bundled pages with the bundled words: the military spending page's
// buttons, the forces popup (its buttons, the level, its mark and the steps from war), the hex
// panel's map page, the title bar's mark and the state page's rankings row name one level by one
// word, the word of the level the button sets; war and peace close the levels they rule out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_text.h"
#include "platform/files.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "tests/test_world.h"
#include "world/commands.h"
#include "world/dataload.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/world.h"

namespace {

constexpr int kLocal = 1, kEnemy = 2;

class ReadinessPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFolder = plat::gameFolder();
        plat::setGameFolder(DUNMARK_DATA_DIR);
        savedTexts = gLocalizedTexts;
        ASSERT_EQ(openDataFile(".INI", "Variables", true, nullptr, kSecLocalize), S_OK);
        installScreenHooks();
        World& w = theWorld();
        giveEmptyMap(w, 8, 8);
        giveComputerRegions(w, 3, kLocal);
        resetSessionTables();
        resetSelectionState();
        clearCommandQueue(w);
        Region& r = local();
        r.unitCosts[0] = 1000.0f;   // the forces' costs the preparedness cost grows from
        r.unitCosts[1] = 500.0f;
        r.unitCosts[2] = 250.0f;
        for (const char* name : {"TRE3", "POP_FORCES", "HEXP_MAP", "TITLEBAR", "STA5_LB27"}) {
            CHap* page = findScreen(name);
            ASSERT_NE(page, nullptr) << name;
            pages.push_back(page);
        }
        pages[4]->showValue = kLocal;   // the rankings row of our region
    }
    void TearDown() override
    {
        World& w = theWorld();
        clearCommandQueue(w);
        resetSessionTables();
        w.state.localRegion = 0;
        w.state.highestRegionIndex = 0;
        w.freeSlots();
        w.freeHexes();
        gLocalizedTexts = savedTexts;
        plat::setGameFolder(previousFolder);
    }
    Region& local() { return *theWorld().region(kLocal); }
    void setAtWar(bool war)
    {
        Region& r = local();
        for (RegionBlock* b : {&r.immediate, &r.simulated}) {
            b->atWar = RegionSet{};
            if (war)
                b->atWar.add(kEnemy);
        }
    }
    void refresh()
    {
        for (CHap* page : pages) {
            page->refreshState();
            page->refreshContent();
        }
    }
    Cobjects* widget(int page, const char* name)
    {
        Cobjects* w = findByName(pages[size_t(page)]->root, name, -1);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    std::string text(int page, const char* name) { return textOf(static_cast<Cobstring*>(widget(page, name))); }
    static Cobjects* byData(Cobjects* w, int32_t data)
    {
        for (; w != nullptr; w = w->next) {
            if (w->obData == data)
                return w;
            if (Cobjects* found = byData(w->firstChild, data))
                return found;
        }
        return nullptr;
    }
    // The level's button on the spending page (TRE3/LEVELn) and in the popup (POP_FORCES/READYn).
    Cobjects* spendingButton(int level) { return widget(0, ("LEVEL" + std::to_string(level)).c_str()); }
    Cobjects* popupButton(int level) { return widget(1, ("READY" + std::to_string(level)).c_str()); }
    // The text of the one lit button of a strip of five, or "" when none is lit (two lit fail).
    std::string litWord(bool popup)
    {
        std::string lit;
        for (int level = 0; level < 5; ++level) {
            Cobjects* b = popup ? popupButton(level) : spendingButton(level);
            if (isOn(b)) {
                EXPECT_EQ(lit, "") << "two buttons lit";
                lit = textOf(static_cast<Cobstring*>(b));
            }
        }
        return lit;
    }
    static bool disabled(const Cobjects* w) { return (w->obState & wstate::kMarker) != 0; }

    std::filesystem::path previousFolder;
    LocalizedTexts savedTexts;
    std::vector<CHap*> pages;
};

// At peace and at war, each open level pressed on the spending page and in the popup: the level
// it sets is the one its word names, the one lit on both, and every page names it alike; the
// steps from war count down to 0 at the highest level.
TEST_F(ReadinessPages, EveryPageNamesTheLevelTheButtonSets)
{
    const char* words[5] = {"Peacetime", "Raised Alert", "High Alert", "War Footing", "Total War"};
    const struct {
        bool war;
        std::vector<int> open, closed;
    } cases[] = {{false, {0, 1, 2, 3}, {4}}, {true, {2, 3, 4}, {0, 1}}};
    for (const auto& k : cases) {
        setAtWar(k.war);
        for (int pressedOn = 0; pressedOn < 2; ++pressedOn)
            for (int level : k.open) {
                SCOPED_TRACE(std::string(k.war ? "at war, " : "at peace, ") + (pressedOn ? "popup " : "spending page ") +
                             words[level]);
                local().immediate.defcon = k.open.front() == level ? k.open.back() : k.open.front();
                refresh();
                Cobjects* button = pressedOn ? popupButton(level) : spendingButton(level);
                EXPECT_EQ(textOf(static_cast<Cobstring*>(button)), std::string(words[level]));
                pages[size_t(pressedOn)]->activateWidget(button);
                EXPECT_EQ(local().immediate.defcon, level);
                refresh();
                EXPECT_EQ(litWord(false), words[level]);
                EXPECT_EQ(litWord(true), words[level]);
                EXPECT_EQ(text(1, "LEVEL"), words[level]);
                EXPECT_EQ(text(1, "STEPS"), std::to_string(5 - level));
                EXPECT_EQ(widget(1, "LEVELPIC")->u.picture.currframe, level);
                EXPECT_EQ(text(2, "READINESS"), words[level]);
                EXPECT_STREQ(recordText(widget(3, "READY")->toolTip), words[level]);
                EXPECT_EQ(textOf(static_cast<Cobstring*>(byData(pages[4]->root, 141))), std::string(words[level]));
            }
        // What war or peace rules out says so on both pages and takes no press; its tip still
        // names the level.
        for (int level : k.closed)
            for (Cobjects* b : {spendingButton(level), popupButton(level)}) {
                EXPECT_STREQ(textOf(static_cast<Cobstring*>(b)), "Closed") << level;
                EXPECT_TRUE(disabled(b)) << level;
            }
        EXPECT_STREQ(recordText(popupButton(k.closed.front())->toolTip), words[k.closed.front()]);
        for (int level : k.open)
            EXPECT_FALSE(disabled(spendingButton(level)) || disabled(popupButton(level))) << level;
    }
    // The highest level (a scenario's, a saved game's) has no button; every page gives it the
    // last word and no step from war.
    local().immediate.defcon = 5;
    refresh();
    EXPECT_EQ(text(1, "LEVEL"), "Total War");
    EXPECT_EQ(text(1, "STEPS"), "0");
    EXPECT_EQ(litWord(true), "");
}

// The button named for peace, on either page, sets the cheapest level: its preparedness cost is
// the lowest any button sets, and nothing.
TEST_F(ReadinessPages, TheButtonNamedForPeaceSetsTheCheapestLevel)
{
    setAtWar(false);
    for (int page = 0; page < 2; ++page) {
        float cheapest = 1e30f, peace = -1.0f;
        for (int level = 0; level < 4; ++level) {
            Cobjects* b = page == 0 ? spendingButton(level) : popupButton(level);
            refresh();
            pages[size_t(page)]->activateWidget(b);
            const float cost = local().immediate.preparednessCost;
            cheapest = std::min(cheapest, cost);
            if (std::string(textOf(static_cast<Cobstring*>(b))) == "Peacetime") {
                EXPECT_EQ(local().immediate.defcon, 0);
                peace = cost;
            }
        }
        EXPECT_EQ(peace, cheapest) << page;
        EXPECT_EQ(peace, 0.0f) << page;
        EXPECT_GT(local().immediate.preparednessCost, 0.0f) << page;   // the last pressed, level 3
    }
}

} // namespace
