// The screens' hook frames on widgets built in code: the context slot and the selectors a
// content handler sees, the number formats of the written value, the state bits written back,
// the activate frame's screen list and refresh, a tab strip that runs its action once, the
// rows of a design's research project and of the chosen launch platform, and the questions the
// screen checker asks of the tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_window.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "nation/research_queue.h"
#include "nation/technology_tree.h"
#include "screens/game_app.h"
#include "screens/hex_panel_hooks.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "tests/ordinal_suffixes.h"
#include "tests/test_world.h"
#include "core/record_text.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/world.h"

namespace {

// What the test rows saw.
struct Seen {
    int calls = 0;
    int slot = -1;
    int32_t N = 0;
    int regionIndex = -1;
};
Seen gSeen;

void recordCall(HookCall& c)
{
    ++gSeen.calls;
    gSeen.slot = c.slot;
    gSeen.N = c.N;
    gSeen.regionIndex = c.regionIndex;
}

constexpr int kProbeCode = 1901;     // codes no screen uses, for the test rows
constexpr int kActionProbe = 1909;
constexpr int kOtherHooksProbe = 1910;   // value-changed, double-click and release rows

class ScreenHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        installScreenHooks();
        addScreenHook(HookKind::Content, kProbeCode, recordCall);
        addScreenHook(HookKind::Activate, kActionProbe, recordCall);
        addScreenHook(HookKind::Activate, kOtherHooksProbe, recordCall);
        addScreenHook(HookKind::Changed, kOtherHooksProbe, recordCall);
        addScreenHook(HookKind::DoubleClick, kOtherHooksProbe, recordCall);
        addScreenHook(HookKind::Released, kOtherHooksProbe, recordCall);
        gSeen = Seen{};
        World& w = theWorld();
        giveEmptyMap(w, 8, 8);
        for (int id = 1; id <= 3; ++id)
            w.obtainRegion(id);
        w.rebuildRegionIndex();
        for (int slot = 0; slot < w.regionSlotCount(); ++slot)
            if (Region* r = w.regionInSlot(slot))
                r->status = kRegionComputer;
        w.state.highestRegionIndex = 3;
        w.state.localRegion = 2;
        resetSessionTables();
        resetSelectionState();
        panel.root = root = new Cobbox();
        root->owner = &panel;
    }
    void TearDown() override
    {
        World& w = theWorld();
        w.state.localRegion = 0;
        w.state.highestRegionIndex = 0;
        w.freeSlots();
        w.freeHexes();
        resetSessionTables();
        gGameApp.fullRefresh = false;
    }
    template <class T>
    T* add(int32_t data, int32_t action = 0)
    {
        T* w = new T();
        w->obData = data;
        w->obAction = action;
        w->owner = &panel;
        addChild(w, root);
        return w;
    }
    CHap panel;
    Cobjects* root = nullptr;
};

TEST_F(ScreenHooks, ContextSlotAndSelectorsOfTheContentHook)
{
    struct Case {
        int8_t region, number, hex, slot;
        int32_t showValue;
        int expectSlot;
        int32_t expectN;
        int expectRegion;
    };
    panel.colourIndex = 7;   // the panel's own slot
    screenState().slots[5].subject = 44;
    screenState().selection.selectedRegion = 3;
    const Case cases[] = {
        {0, 0, -1, 120, 0, 99, 17, 2},   // slot above 99 clips to 99; N = obUdef; local region
        {0, 0, -1, -3, 0, 0, 17, 2},     // a negative slot counts as slot 0
        {0, 89, -1, 5, 0, 7, 0, 2},      // number selector 89: the panel's slot even with byte 3 = 5
        {0, 1, -1, 5, 0, 5, 44, 2},      // N = the slot's subject
        {1, 11, -1, 5, 0, 5, 3, 3},      // selected region, as number and as region
        {99, 99, -1, 5, 1, 7, 1, 1},     // the panel's show value names region 1
        {99, 99, -1, 5, 250, 7, 250, 2}, // past the highest region: the local region instead
        {2, 0, -1, 5, 0, 5, 17, 2},      // no second region: falls back to the local one
        {3, 0, -1, 5, 0, 5, 17, 2},      // no cursor hex: falls back
    };
    auto* w = add<Cobnull>(kProbeCode);
    w->obUdef = 17;
    for (const Case& c : cases) {
        w->obUdefxc[0] = uint8_t(c.region);
        w->obUdefxc[1] = uint8_t(c.number);
        w->obUdefxc[2] = uint8_t(c.hex);
        w->obUdefxc[3] = uint8_t(c.slot);
        panel.showValue = c.showValue;
        gSeen = Seen{};
        panel.fillWidget(w);
        EXPECT_EQ(gSeen.calls, 1);
        EXPECT_EQ(gSeen.slot, c.expectSlot) << int(c.slot);
        EXPECT_EQ(gSeen.N, c.expectN) << int(c.number);
        EXPECT_EQ(gSeen.regionIndex, c.expectRegion) << int(c.region) << "/" << c.showValue;
    }
}

TEST_F(ScreenHooks, WrittenValuesFollowTheNumberFormat)
{
    struct Case {
        int32_t format;
        int32_t integer;
        float number;
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {12, kNoInteger, 0.253f, nullptr, "25 %"},
        {11, kNoInteger, 0.25f, nullptr, "25.0 %"},
        {10, kNoInteger, 3.14f, nullptr, "3.1"},
        {0, kNoInteger, 1234567.0f, nullptr, "1,234,567"},
        {25, 42, kNoFloat, nullptr, "42 km"},
        {27, 22, kNoFloat, nullptr, "22 nd"},
        {27, 13, kNoFloat, nullptr, "13 th"},
        {31, 2299161, kNoFloat, nullptr, "Oct 16"},   // short month and day of a day number
        {0, 7, kNoFloat, "ignored", "7"},
        {0, kNoInteger, kNoFloat, "plain", "plain"},
    };
    // The suffixes and month names come from the localised texts.
    const OrdinalSuffixes suffixes;
    const TextHandle savedMonth = gLocalizedTexts.monthsinyearsh[9];
    gLocalizedTexts.monthsinyearsh[9] = newRecordText("Oct");
    auto* w = add<Cobstring>(0);
    for (const Case& c : cases) {
        w->obDatafmt = c.format;
        w->setText("before", false);
        writeWidgetValue(c.integer, c.number, c.text, false, *w);
        EXPECT_STREQ(textOf(w), c.shown) << c.format;
    }
    freeRecordText(gLocalizedTexts.monthsinyearsh[9]);
    gLocalizedTexts.monthsinyearsh[9] = savedMonth;
    // No value: the text stays, and an edit is emptied.
    w->setText("kept", false);
    writeWidgetValue(kNoInteger, kNoFloat, nullptr, false, *w);
    EXPECT_STREQ(textOf(w), "kept");
    writeWidgetValue(kNoInteger, kNoFloat, nullptr, true, *w);
    EXPECT_STREQ(textOf(w), "");
}

TEST_F(ScreenHooks, ContentCodesWriteTextAndStateBits)
{
    World& w = theWorld();
    auto* version = add<Cobstring>(93);
    auto* region = add<Cobstring>(102);
    auto* hasRegion = add<Cobnull>(1533);
    auto* unknown = add<Cobedit>(1234);
    unknown->setText("typed", false);
    // An edit with the keyboard is not emptied; one the person is typing in gets no row's
    // value either.
    auto* typingUnknown = add<Cobedit>(1234);
    typingUnknown->setText("half a li", false);
    auto* typingNamed = add<Cobedit>(102);
    auto type = [](Cobedit* edit, const char* keys) {
        for (const char* k = keys; *k != '\0'; ++k)
            edit->onMessage(wmsg::kChar, uint8_t(*k), 0, 0);
    };
    setStateBits(hasRegion, wstate::kHidden, true);
    focusWidget(typingUnknown, 0, 0, 0);
    panel.refreshContent();
    EXPECT_STREQ(textOf(version), "6.5.2");
    EXPECT_STREQ(textOf(region), w.region(2)->displayName());
    EXPECT_FALSE(hasRegion->hidden());   // the local player leads region 2
    EXPECT_STREQ(textOf(unknown), "");   // an unhandled code empties an edit
    EXPECT_STREQ(textOf(typingUnknown), "half a li");
    focusWidget(typingNamed, 0, 0, 0);
    panel.refreshContent();
    EXPECT_STREQ(textOf(typingNamed), w.region(2)->displayName());   // given the keyboard only
    typingNamed->setText("", false);
    type(typingNamed, "my own na");
    panel.refreshContent();
    EXPECT_STREQ(textOf(typingNamed), "my own na");
    // The field left (the other took the keyboard) is filled as its row says.
    EXPECT_STREQ(textOf(typingUnknown), "");
    releaseKeyboardFocus();
}

// What the probe row of the gone-subject test writes: a text, nothing, or nothing and hides.
enum class ProbeValue { Text, Nothing, Hidden };
ProbeValue gProbeValue = ProbeValue::Text;
constexpr int kValueProbe = 1995;   // a code no screen uses
void valueProbe(HookCall& c)
{
    if (gProbeValue == ProbeValue::Text) {
        c.setText("Fertilisers");
        if (Cobslidebar* slider = sliderOf(c.widget))
            slider->setValue(0.5f);
    }
    c.shown = gProbeValue != ProbeValue::Hidden;
}

// A text widget whose row has no value any more (its subject is gone) does not go on showing
// the value written for the earlier subject: it gets back its own text, none for a figure and
// its label for a label. A label the row never writes keeps its text; a row that hides its
// widget leaves the text; a text another hand wrote since stays; a code with no row leaves
// the text as it is. A slider's marker the same.
TEST_F(ScreenHooks, ARowWithNoValueLeavesNoEarlierSubjectsText)
{
    addScreenHook(HookKind::Content, kValueProbe, valueProbe);
    struct Case {
        const char* what;
        int32_t code;
        const char* own;            // the widget's text from its screen file
        bool written;               // the row wrote a value first
        ProbeValue then;
        const char* otherHand;      // a text set by other code after the row wrote
        const char* shown;          // the text after the row's second run
    };
    const Case cases[] = {
        {"figure", kValueProbe, "", true, ProbeValue::Nothing, nullptr, ""},
        {"label the row wrote", kValueProbe, "Not yet open", true, ProbeValue::Nothing, nullptr, "Not yet open"},
        {"label the row never wrote", kValueProbe, "Points", false, ProbeValue::Nothing, nullptr, "Points"},
        {"a value again", kValueProbe, "", true, ProbeValue::Text, nullptr, "Fertilisers"},
        {"hidden by its row", kValueProbe, "", true, ProbeValue::Hidden, nullptr, "Fertilisers"},
        {"another hand's text", kValueProbe, "", true, ProbeValue::Nothing, "Heading", "Heading"},
        {"no row", 1234, "", false, ProbeValue::Nothing, "Kept", "Kept"},
    };
    for (const Case& k : cases) {
        auto* w = add<Cobstring>(k.code);
        w->setText(k.own, false);
        if (k.written) {
            gProbeValue = ProbeValue::Text;
            panel.fillWidget(w);
            EXPECT_STREQ(textOf(w), "Fertilisers") << k.what;
        }
        if (k.otherHand != nullptr)
            w->setText(k.otherHand, false);
        gProbeValue = k.then;
        panel.fillWidget(w);
        EXPECT_STREQ(textOf(w), k.shown) << k.what;
        // And so on the next pass too: the text is the widget's own again.
        panel.fillWidget(w);
        EXPECT_STREQ(textOf(w), k.shown) << k.what;
    }
    // An edit field is emptied for want of a value, as before.
    auto* edit = add<Cobedit>(kValueProbe);
    gProbeValue = ProbeValue::Text;
    panel.fillWidget(edit);
    gProbeValue = ProbeValue::Nothing;
    panel.fillWidget(edit);
    EXPECT_STREQ(textOf(edit), "");
    // A slider's marker goes back to none; one its row never set keeps where it stands.
    auto* slider = add<Cobslidebar>(kValueProbe);
    gProbeValue = ProbeValue::Text;
    panel.fillWidget(slider);
    EXPECT_EQ(slider->value, 0.5f);
    gProbeValue = ProbeValue::Nothing;
    panel.fillWidget(slider);
    EXPECT_EQ(slider->value, 0.0f);
    auto* unset = add<Cobslidebar>(kValueProbe);
    unset->setValue(0.25f);
    panel.fillWidget(unset);
    EXPECT_EQ(unset->value, 0.25f);
    gProbeValue = ProbeValue::Text;
}

TEST_F(ScreenHooks, ActivateRunsTheScreenListThenTheActionAndAsksForARefresh)
{
    auto* button = add<Cobstring>(0, kActionProbe);
    button->obFlags |= wflag::kClickable;
    gGameApp.fullRefresh = false;
    panel.activateWidget(button);
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_TRUE(gGameApp.fullRefresh.load());
    // An unknown code asks for nothing; a "no action" code (154) is handled.
    gGameApp.fullRefresh = false;
    button->obAction = 4321;
    panel.activateWidget(button);
    EXPECT_FALSE(gGameApp.fullRefresh.load());
    button->obAction = 154;
    panel.activateWidget(button);
    EXPECT_TRUE(gGameApp.fullRefresh.load());
}

// While the application state word holds 6 no action hook runs and nothing asks for a refresh.
TEST_F(ScreenHooks, TheActionHooksDoNothingWhileTheStateWordIs6)
{
    auto* button = add<Cobstring>(0, kOtherHooksProbe);
    button->obFlags |= wflag::kClickable;
    const uint32_t stage = gAppWindow.shellStage;
    gAppWindow.shellStage = 6;
    gGameApp.fullRefresh = false;
    panel.activateWidget(button);
    panel.onWidgetChanged(button);
    panel.onWidgetDoubleClick(button);
    panel.onWidgetReleased(button);
    EXPECT_EQ(gSeen.calls, 0);
    EXPECT_FALSE(gGameApp.fullRefresh.load());
    gAppWindow.shellStage = stage;
    panel.onWidgetDoubleClick(button);
    panel.onWidgetChanged(button);
    EXPECT_EQ(gSeen.calls, 2);
}

// The new game's leaning: the strip shows the local region's own until one is chosen; the
// choice keeps the region's other start values and is what the strip then shows.
TEST_F(ScreenHooks, TheLeaningChosenForANewGameIsKeptWithTheRegionsOtherValues)
{
    World& w = theWorld();
    Region& local = *w.region(2);
    local.politic = 0.7f;
    local.lobbyValue = 5;
    w.setupChoice = {};
    auto* strip = add<Cobbox>(1461, 1461);
    strip->obFlags |= wflag::kRadioGroup;
    panel.fillWidget(strip);
    EXPECT_EQ(choiceValue(*strip), 2);   // leaning right
    strip->groupValue = 0;                // the player picks the left
    panel.onWidgetChanged(strip);
    EXPECT_TRUE(w.setupChoice.made);
    EXPECT_EQ(w.setupChoice.politic, -1.0f);
    EXPECT_EQ(w.setupChoice.lobbyValue, 5);
    panel.fillWidget(strip);
    EXPECT_EQ(choiceValue(*strip), 0);
    w.setupChoice = {};
}

// The new game's form of government: the strip lights the region's own until a button is
// pressed; a press chooses the button's form (its number + 1) and lights it; a button's own
// change (its text written again when the strip is filled) chooses nothing.
TEST_F(ScreenHooks, TheGovernmentPressedForANewGameIsTheOneChosenAndLit)
{
    World& w = theWorld();
    w.region(2)->govtype = 3;
    w.setupChoice = {};
    auto* strip = add<Cobbox>(0);
    strip->obFlags |= wflag::kRadioGroup;
    Cobstring* buttons[5];
    for (int i = 0; i < 5; ++i) {
        buttons[i] = new Cobstring();
        buttons[i]->obData = 1508;
        buttons[i]->obAction = 1504;
        buttons[i]->obUdef = i;
        buttons[i]->owner = &panel;
        addChild(buttons[i], strip);
    }
    auto lit = [&] {
        std::vector<int> on;
        for (int i = 0; i < 5; ++i) {
            panel.fillWidget(buttons[i]);
            if (buttons[i]->on())
                on.push_back(i);
        }
        return on;
    };
    EXPECT_EQ(lit(), std::vector<int>{2});   // the region's own, the third form
    panel.activateWidget(buttons[4]);
    EXPECT_TRUE(w.setupChoice.made);
    EXPECT_EQ(w.setupChoice.govtype, 5);
    EXPECT_EQ(lit(), std::vector<int>{4});
    for (Cobstring* b : buttons)
        panel.onWidgetChanged(b);
    EXPECT_EQ(w.setupChoice.govtype, 5);
    panel.activateWidget(buttons[0]);
    EXPECT_EQ(w.setupChoice.govtype, 1);
    EXPECT_EQ(lit(), std::vector<int>{0});
    w.setupChoice = {};
    w.region(2)->govtype = 0;
}

TEST_F(ScreenHooks, ClickingATabRunsItsActionOnceAndSelectsTheDepartment)
{
    auto* strip = add<Cobbox>(0, 680);
    strip->obFlags |= wflag::kRadioGroup;
    Cobjects* tabs[3];
    for (int i = 0; i < 3; ++i) {
        tabs[i] = new Cobddbitmap();
        tabs[i]->obFlags = wflag::kToggle | wflag::kExclusive;
        tabs[i]->obUdef = i;
        tabs[i]->obAction = kActionProbe;
        tabs[i]->owner = &panel;
        addChild(tabs[i], strip);
    }
    tabs[2]->onMouse(wmsg::kLeftDown, 1, 0, 0);
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(screenState().department, 2);
    EXPECT_TRUE(tabs[2]->on());
    // A second tab takes over; the first goes off; again one action.
    gSeen = Seen{};
    tabs[1]->onMouse(wmsg::kLeftDown, 1, 0, 0);
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(screenState().department, 1);
    EXPECT_FALSE(tabs[2]->on());
    // Out of range falls back to land.
    selectDepartment(12);
    EXPECT_EQ(screenState().department, 0);
}

// 1908 is shown for a research project on a unit design only, and opens that design's details;
// 1754 names the launch platform the design lists follow.
TEST_F(ScreenHooks, DesignProjectAndLaunchPlatformRows)
{
    World& w = theWorld();
    constexpr int kDesign = 7;
    constexpr uint32_t kDesignProject = 0x02000001u, kTechnologyProject = 0x02000002u;
    w.unitTypes.resize(16);
    w.unitTypes[kDesign].name = newRecordText("Field Gun");
    createResearchProject(w, *w.region(2), kDesignProject, kResearchDesign, kDesign, 0);
    createResearchProject(w, *w.region(2), kTechnologyProject, kResearchTechnology, 3, 0);
    auto* design = add<Cobstring>(1908, 1908);
    design->obFlags |= wflag::kClickable;
    design->obUdefxc[1] = 1;   // the number is context slot 23's subject
    design->obUdefxc[3] = 23;
    auto* platform = add<Cobstring>(1754);

    struct Case {
        uint32_t subject;
        bool shown;
    };
    for (const Case& k : {Case{kDesignProject, true}, Case{kTechnologyProject, false}, Case{0, false},
                          Case{0x02000099u, false}}) {
        screenState().slots[23].subject = int32_t(k.subject);
        panel.refreshContent();
        EXPECT_EQ(!design->hidden(), k.shown) << std::hex << k.subject;
    }

    closeAllPopups();
    screenState().slots[23].subject = int32_t(kDesignProject);
    panel.activateWidget(design);
    EXPECT_EQ(screenState().slots[8].subject, int32_t(kDesignProject));
    EXPECT_EQ(screenState().selection.pickedUnitType, &w.unitTypes[kDesign]);
    ASSERT_EQ(openPopups().size(), 1u);
    EXPECT_EQ(openPopups()[0], "POP_UNIT");
    closeAllPopups();

    hexPanelState().platformMode = 3;
    panel.refreshContent();
    EXPECT_FALSE(platform->hidden());
    EXPECT_STREQ(textOf(platform), LOCALIZED(milplatformtype, 3));
    hexPanelState().platformMode = 7;
    panel.refreshContent();
    EXPECT_TRUE(platform->hidden());
    hexPanelState().platformMode = 0;

    removeResearchEntries(w, 2, kResearchDesign, kDesign);
    removeResearchEntries(w, 2, kResearchTechnology, 3);
    freeRecordText(w.unitTypes[kDesign].name);
    w.unitTypes.clear();
}

void otherHandler(HookCall&) {}

// Every concern registers its rows at start-up; a code has one row of each kind, so no row
// silently replaces another. A second, different row is refused: the first keeps working (a
// debug build stops at the registration instead).
TEST_F(ScreenHooks, ACodeHasOneRowOfEachKind)
{
    for (const ScreenHookRow& clash : screenHookClashes())
        ADD_FAILURE() << "a second " << clash.kind << " row for code " << clash.code;
    const size_t before = screenHookClashes().size();
    addScreenHook(HookKind::Content, kProbeCode, recordCall);   // the same row again is no clash
    EXPECT_EQ(screenHookClashes().size(), before);
    EXPECT_DEBUG_DEATH(addScreenHook(HookKind::Content, kProbeCode, otherHandler), "a second Content row for code 1901");
#ifdef NDEBUG
    ASSERT_EQ(screenHookClashes().size(), before + 1);
    EXPECT_EQ(screenHookClashes().back().code, kProbeCode);
    // The first row still answers.
    panel.fillWidget(add<Cobnull>(kProbeCode));
    EXPECT_EQ(gSeen.calls, 1);
#endif
}

TEST_F(ScreenHooks, TheCheckerSeesEveryRowAndTheScreensOpenedByName)
{
    for (int code : {93, 97, 100, 101, 102, 1301, 1303, 1533, 6, 94, 96, 99})
        EXPECT_TRUE(screenDataCodeHandled(code)) << code;
    for (int code : {1141, 1142, 1143, 1144, 1301, 1302, 680, 154, 1261, 1602})
        EXPECT_TRUE(screenActionCodeHandled(code)) << code;
    EXPECT_FALSE(screenDataCodeHandled(1234));
    EXPECT_FALSE(screenActionCodeHandled(4321));
    const auto& names = hardWiredScreenNames();
    for (const char* name : {"HAPCACHE", "FRAME", "MNU_MAIN", "GAM_MAIN", "TITLEBAR", "CHAT", "LOB_SCN"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

} // namespace
