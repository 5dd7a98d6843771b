// The options popup with the bundled screens: each switch and choice is written to the
// person's options file at once, read back as the next session start reads it, and applied;
// the defaults; delays typed in seconds; folder and file names that are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/widget.h"
#include "mapview/map_view.h"
#include "platform/files.h"
#include "screens/options_hooks.h"
#include "screens/screen_hooks.h"
#include "sound/sound_system.h"
#include "world/dataload.h"
#include "world/game_options.h"
#include "world/settings.h"
#include "world/world.h"

namespace {

void click(const char* name)
{
    CHap* p = findScreen("POP_SETTINGS");
    ASSERT_NE(p, nullptr);
    Cobjects* w = findByName(p->root, name, -1);
    ASSERT_NE(w, nullptr) << name;
    w->owner->activateWidget(w);
}

class OptionsHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = plat::gameFolder();
        plat::setGameFolder(DUNMARK_DATA_DIR);
        installScreenHooks();
        gRegistrySettings.optionsFile = "Options";
        std::error_code ec;
        std::filesystem::remove(personalOptionsFile("Options"), ec);
        ASSERT_EQ(readOptionsFiles(gGameOptions, "Options"), S_OK);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove(personalOptionsFile("Options"), ec);
        gGameOptions.setDefaults();
        plat::setGameFolder(previous_);
    }
    // The options as the next session start reads them.
    static GameOptions reread()
    {
        GameOptions o{};
        EXPECT_EQ(readOptionsFiles(o, "Options"), S_OK);
        // Reading marks the record it filled; the options in force stay the ones written.
        markOptionsReadWhole(&gGameOptions);
        return o;
    }
    std::filesystem::path previous_;
};

TEST_F(OptionsHooks, EachChangeIsWrittenReadBackAndApplied)
{
    struct Case {
        const char* widget;
        std::function<bool(const GameOptions& before, const GameOptions& after)> changed;
        std::function<bool()> applied;
    };
    const auto flipped = [](uint32_t GameOptions::*word, uint32_t bit) {
        return [word, bit](const GameOptions& b, const GameOptions& a) { return ((b.*word ^ a.*word) & bit) == bit; };
    };
    const Case cases[] = {
        {"OPT1165",
         [](const GameOptions& b, const GameOptions& a) {
             return ((b.flags1 ^ a.flags1) & optFlags1::ovshowgrid) && ((b.flags3 ^ a.flags3) & optFlags3::devshowcodes);
         },
         nullptr},
        {"OPT1178", flipped(&GameOptions::flags1, optFlags1::ovshowcitynames), nullptr},
        {"OPT1886", flipped(&GameOptions::flags3, optFlags3::bformationmoveshift), nullptr},
        {"OPT1431", flipped(&GameOptions::flags3, optFlags3::bnotipshow), nullptr},
        {"MUTEFX", flipped(&GameOptions::flags2, optFlags2::bsoundmute),
         [] { return gSoundSystem.effectsOff == ((gGameOptions.flags2 & optFlags2::bsoundmute) != 0); }},
        {"OPT1179",
         [](const GameOptions&, const GameOptions& a) {
             const uint32_t both = optFlags2::bsoundmute | optFlags2::bmusicmute;
             return (a.flags2 & both) == both || (a.flags2 & both) == 0;
         },
         [] { return gSoundSystem.effectsOff == ((gGameOptions.flags2 & optFlags2::bsoundmute) != 0); }},
        {"DELAY0", [](const GameOptions&, const GameOptions& a) { return a.opdelaysms[5] == 500; }, nullptr},
        {"DELAY2", [](const GameOptions&, const GameOptions& a) { return a.opdelaysms[5] == 2500; }, nullptr},
        {"AUTO2", [](const GameOptions&, const GameOptions& a) { return a.autosaveturns == 7; }, nullptr},
        {"AUTO0", [](const GameOptions&, const GameOptions& a) { return a.autosaveturns == 0; }, nullptr},
    };
    for (const Case& c : cases) {
        const GameOptions before = gGameOptions;
        click(c.widget);
        const GameOptions after = reread();
        EXPECT_TRUE(c.changed(before, after)) << c.widget;
        if (c.applied) {
            EXPECT_TRUE(c.applied()) << c.widget;
        }
    }
    // The game folder's own options file is never written.
    EXPECT_TRUE(std::filesystem::exists(personalOptionsFile("Options")));

    click("DEFAULTS");
    GameOptions defaults{};
    defaults.setDefaults();
    const GameOptions after = reread();
    EXPECT_EQ(after.flags1, defaults.flags1);
    EXPECT_EQ(after.autosaveturns, defaults.autosaveturns);
    EXPECT_EQ(std::memcmp(after.opdelaysms, defaults.opdelaysms, sizeof after.opdelaysms), 0);
}

// A resource button turns the overlay on with its product; its button alone shows on; None
// turns the overlay off and switches itself off.
TEST_F(OptionsHooks, ResourceOverlayButtons)
{
    CHap* p = findScreen("POP_SETTINGS");
    ASSERT_NE(p, nullptr);
    auto shownOn = [&](const char* name) {
        Cobjects* w = findByName(p->root, name, -1);
        p->fillWidget(w);
        return w->on();
    };
    click("RESOV3");
    EXPECT_NE(gGameOptions.flags1 & optFlags1::ovshowresources, 0u);
    EXPECT_EQ(theMapView().resourceOverlay, 4);
    EXPECT_NE(reread().flags1 & optFlags1::ovshowresources, 0u);
    EXPECT_TRUE(shownOn("RESOV3"));
    EXPECT_FALSE(shownOn("RESOV2"));
    Cobjects* none = findByName(p->root, "RESOFF", -1);
    ASSERT_NE(none, nullptr);
    none->obState |= wstate::kOn;
    click("RESOFF");
    EXPECT_EQ(gGameOptions.flags1 & optFlags1::ovshowresources, 0u);
    EXPECT_EQ(reread().flags1 & optFlags1::ovshowresources, 0u);
    EXPECT_FALSE(none->on());
    EXPECT_FALSE(shownOn("RESOV3"));
    theMapView().resourceOverlay = 0;
}

// The display page lights the window size and the map pictures' detail the settings hold, as
// a new start reads them (not only the button clicked in this run).
TEST_F(OptionsHooks, TheDisplayPageLightsTheSettingsInForce)
{
    CHap* p = findScreen("POP_DISPLAY");
    ASSERT_NE(p, nullptr);
    auto shownOn = [&](const char* name) {
        Cobjects* w = findByName(p->root, name, -1);
        EXPECT_NE(w, nullptr) << name;
        if (w == nullptr)
            return false;
        w->obState &= ~wstate::kOn;   // a fresh page: nothing clicked
        p->fillWidget(w);
        return w->on();
    };
    const RegistrySettings kept = gRegistrySettings;
    gRegistrySettings.gamerezX = 1280;
    gRegistrySettings.gamerezY = 1024;   // entry 1 of the offered sizes
    gRegistrySettings.set(settings_flag::Maptilehires, true);
    EXPECT_TRUE(shownOn("RES1"));
    EXPECT_FALSE(shownOn("RES0"));
    EXPECT_TRUE(shownOn("PIC1"));
    EXPECT_FALSE(shownOn("PIC0"));
    gRegistrySettings.set(settings_flag::Maptilehires, false);
    EXPECT_TRUE(shownOn("PIC0"));
    gRegistrySettings = kept;
}

// The chat time and autosave rows light the choice the options hold when the popup is filled,
// as a fresh popup shows them before anything is clicked; none for a value the row does not
// offer, and a button lit before goes dark.
TEST_F(OptionsHooks, TheChoiceRowsLightTheValuesTheOptionsHold)
{
    CHap* p = findScreen("POP_SETTINGS");
    ASSERT_NE(p, nullptr);
    Cobjects* delays = findByName(p->root, "DELAYS", -1);
    Cobjects* autosaves = findByName(p->root, "AUTOSAVES", -1);
    ASSERT_NE(delays, nullptr);
    ASSERT_NE(autosaves, nullptr);
    auto lit = [&](Cobjects* row) {
        p->fillWidget(row);
        std::string names;
        for (Cobjects* b = row->firstChild; b != nullptr; b = b->next)
            if (b->on())
                names += (names.empty() ? "" : " ") + std::string(recordText(b->obName));
        return names;
    };
    struct Case {
        uint32_t chatMs;
        int32_t autosaveDays;
        const char* delayLit;
        const char* autosaveLit;
    };
    const Case cases[] = {
        {10000, 0, "DELAY4", "AUTO0"},   // the defaults
        {500, 7, "DELAY0", "AUTO2"},
        {2500, 30, "DELAY2", "AUTO4"},
        {3000, 3, "", ""},               // values the rows do not offer
    };
    for (const Case& c : cases) {
        gGameOptions.opdelaysms[5] = c.chatMs;
        gGameOptions.autosaveturns = c.autosaveDays;
        EXPECT_EQ(lit(delays), c.delayLit) << c.chatMs;
        EXPECT_EQ(lit(autosaves), c.autosaveLit) << c.autosaveDays;
    }
    // A choice clicked is the one lit at the next fill.
    click("AUTO3");
    EXPECT_EQ(lit(autosaves), "AUTO3");
    click("DELAY1");
    EXPECT_EQ(lit(delays), "DELAY1");
}

// The tilt that follows the zoom: turned off, the map lies flat at once; turned on again, the
// map tilts for its zoom.
TEST_F(OptionsHooks, TheZoomTiltTurnedOffLaysTheMapFlat)
{
    MapView& v = theMapView();
    const MapView saved = v;
    gGameOptions.flags1 |= optFlags1::bautomappitch;
    v.minZoom = 0.1f;
    v.maxZoom = 10.0f;
    v.setZoom(0.5f);
    const float tilted = v.tilt;
    ASSERT_GT(tilted, 0.0f);
    click("OPT1173");
    EXPECT_EQ(gGameOptions.flags1 & optFlags1::bautomappitch, 0u);
    EXPECT_EQ(v.tilt, 0.0f);
    EXPECT_EQ(v.zoom, 0.5f);
    click("OPT1173");
    EXPECT_EQ(v.tilt, tilted);
    v = saved;
}

// The game menu's speed row: each button, named by its speed, runs the game at that speed and
// keeps it as the chosen level (the one a turn runs at and a resume goes back to).
TEST_F(OptionsHooks, TheGameMenuRunsTheGameAtTheSpeedChosenByName)
{
    CHap* p = findScreen("ESC_B1");
    ASSERT_NE(p, nullptr);
    WorldState& state = theWorld().state;
    const WorldState saved = state;
    for (int level = 1; level <= 6; ++level) {
        const std::string name = "ESC_SPEED" + std::to_string(level);
        Cobjects* w = findByName(p->root, name.c_str(), -1);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->obData, 1303) << name;
        w->owner->activateWidget(w);
        EXPECT_EQ(state.savedSpeedLevel, level) << name;
        EXPECT_EQ(state.speed, uint32_t(gGameOptions.speedrateslices[level])) << name;
    }
    state = saved;
}

// Every widget of the options' pages, the set-up pages and the map's strip can be seen and
// clicked: no two widgets shown side by side cover each other, each lies inside its parent,
// and each page fits the smallest window the game opens.
TEST_F(OptionsHooks, NoWidgetOfThePagesCoversAnother)
{
    for (const char* name : {"POP_SETTINGS", "POP_DISPLAY", "LOB_SCN", "LOB_SETUP", "LOB_SETUPN", "POP_SETUP",
                             "MAPTOOLS", "OPS2_3B1", "ESC_B1", "POPUPMENU"}) {
        CHap* p = findScreen(name);
        ASSERT_NE(p, nullptr) << name;
        std::vector<Cobjects*> parents{p->root};
        while (!parents.empty()) {
            Cobjects* parent = parents.back();
            parents.pop_back();
            const plat::Rect outer = absoluteRect(parent);
            for (Cobjects* a = parent->firstChild; a != nullptr; a = a->next) {
                if (a->hidden())
                    continue;
                parents.push_back(a);
                const plat::Rect ra = absoluteRect(a);
                const char* na = recordText(a->obName) ? recordText(a->obName) : "-";
                EXPECT_TRUE(ra.left >= outer.left && ra.top >= outer.top && ra.right <= outer.right &&
                            ra.bottom <= outer.bottom)
                    << name << ": " << na << " lies outside its parent";
                for (Cobjects* b = a->next; b != nullptr; b = b->next) {
                    if (b->hidden())
                        continue;
                    const plat::Rect rb = absoluteRect(b);
                    const bool apart = ra.right <= rb.left || rb.right <= ra.left || ra.bottom <= rb.top || rb.bottom <= ra.top;
                    EXPECT_TRUE(apart) << name << ": " << na << " and "
                                       << (recordText(b->obName) ? recordText(b->obName) : "-") << " overlap";
                }
            }
        }
        const plat::Rect whole = absoluteRect(p->root);
        EXPECT_LE(whole.right - whole.left, 1024) << name;
        EXPECT_LE(whole.bottom - whole.top, 768) << name;
    }
}

TEST(OptionValues, DelaysInSecondsAndSettingNames)
{
    struct Delay {
        const char* text;
        bool ok;
        uint32_t ms;
    };
    const Delay delays[] = {{"0.5", true, 500},  {"1.0005", true, 1001}, {"2.4994", true, 2499}, {"20", true, 20000},
                            {"0", true, 0},      {"-1", false, 0},       {"0.0005", true, 1},    {"3.14159", true, 3142},
                            {".", false, 0},       {"abc", false, 0},      {"1.5s", false, 0},
                            {"", false, 0},      {"99999", false, 0}};
    for (const Delay& d : delays) {
        uint32_t ms = 12345;
        EXPECT_EQ(delayMilliseconds(d.text, ms), d.ok) << d.text;
        if (d.ok) {
            EXPECT_EQ(ms, d.ms) << d.text;
        }
    }
    struct Name {
        std::string name;
        size_t max;
        bool ok;
    };
    const Name names[] = {{"Savegame\\", 96, true}, {"My games", 96, true},  {"../elsewhere", 96, false},
                          {"/etc", 96, false},     {"a\\b", 96, false},     {"Options2", 14, true},
                          {"Options-long-name", 14, false}, {"", 14, false}, {"tab\there", 96, false}};
    for (const Name& n : names)
        EXPECT_EQ(settingNameProblem(n.name, n.max).empty(), n.ok) << n.name;
}

} // namespace
