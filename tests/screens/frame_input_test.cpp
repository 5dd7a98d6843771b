// The frame driver and input of the game application object, driven by synthetic window
// messages and a fake mouse and clock: hover and capture, tooltips after the rest time,
// popups over their blocker boxes, the Escape chain, hot keys, edge scrolling, auto-repeat,
// the wheel, the tutorial gate, the refresh passes, timer subscribers and the screen flash.
#include <gtest/gtest.h>

#include <SDL.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cfenv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/app_window.h"
#include "display/cursor.h"
#include "display/fonts.h"
#include "display/hotkeys.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/styles.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "game/startup.h"
#include "mapview/map_view.h"
#include "platform/messages.h"
#include "platform/sdl_window.h"
#include "platform/window.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/tutorial.h"
#include "world/game_options.h"
#include "world/session_state.h"
#include "world/sound_cues.h"
#include "world/world.h"

namespace {

struct FakeInput {
    int32_t x = 500, y = 400;
    uint32_t buttons = 0;
    uint32_t tick = 10000;
    bool shift = false, control = false, alt = false;
};
FakeInput gFake;

// A panel that records what its widgets tell it.
class RecordingPanel : public CHap {
public:
    std::vector<std::pair<int32_t, Cobjects*>> messages;
    std::vector<Cobjects*> activated;
    std::vector<std::string>* log = nullptr;
    int refills = 0;
    std::vector<int32_t> timerArgs;
    std::vector<std::pair<int32_t, int32_t>> notices;

    int onMessage(uint32_t, uint32_t, int32_t, int32_t message, uint32_t, int32_t, int32_t, Cobjects* w,
                  int32_t) override
    {
        messages.push_back({message, w});
        return 0;
    }
    void activateWidget(Cobjects* w) override { activated.push_back(w); }
    int refreshContent() override
    {
        ++refills;
        if (log != nullptr)
            log->push_back(name() != nullptr ? name() : "?");
        return 1;
    }
    void onTimer(int32_t a) override { timerArgs.push_back(a); }
    void notify(int32_t kind, int32_t value) override { notices.push_back({kind, value}); }

    bool got(int32_t message, Cobjects* w) const
    {
        for (const auto& m : messages)
            if (m.first == message && m.second == w)
                return true;
        return false;
    }
};

Cobjects* box(RecordingPanel* owner, int l, int t, int r, int b, uint32_t flags, Cobjects* parent)
{
    auto* w = new Cobbox();
    w->obRect[0] = l, w->obRect[1] = t, w->obRect[2] = r, w->obRect[3] = b;
    w->obFlags = flags;
    w->owner = owner;
    if (parent != nullptr)
        addChild(w, parent);
    return w;
}

class Frame : public ::testing::Test {
protected:
    GameApp& app = gGameApp;
    Cobjects* desktop = nullptr;
    RecordingPanel screen;
    std::vector<std::unique_ptr<RecordingPanel>> panels;
    std::fenv_t floatEnvironment{};

    void SetUp() override
    {
        // The window procedure sets the game's rounding mode on this thread; the tests that
        // follow keep the mode they started with.
        std::fegetenv(&floatEnvironment);
        gFake = FakeInput{};
        app.input.mouse = [](int32_t& x, int32_t& y, uint32_t& b) { x = gFake.x, y = gFake.y, b = gFake.buttons; };
        app.input.tick = [] { return gFake.tick; };
        app.input.keyHeld = [](uint32_t k) { return k == 16 ? gFake.shift : k == 17 ? gFake.control : gFake.alt; };
        gAppWindow.displayWidth = 1024;
        gAppWindow.displayHeight = 768;
        gAppWindow.windowRect[0] = gAppWindow.windowRect[1] = 0;
        gAppWindow.windowRect[2] = 1024;
        gAppWindow.windowRect[3] = 768;
        gAppWindow.clientRect[0] = gAppWindow.clientRect[1] = 0;
        gGameOptions.setDefaults();
        desktop = box(nullptr, 0, 0, 1024, 768, 0, nullptr);
        screen.root = box(&screen, 0, 0, 1024, 768, 0, desktop);
        app.currentScreen = desktop;
        app.mode = kAppMenus;
        app.lastMouseX = app.lastMouseY = -1;
        app.now = gFake.tick;
    }

    void TearDown() override
    {
        closeAllPopups();
        releasePressedWidget();
        releaseHoverWidget();
        releaseKeyboardFocus();
        app.currentScreen = nullptr;
        app.tooltipPanel = nullptr;
        app.tooltipRoot = app.tooltipWidget = app.mapAreaWidget = nullptr;
        app.tooltipShowing = false;
        app.skipCloseOnce = false;
        app.flashStart = 0;
        app.input = InputSource{};
        screenInteraction() = ScreenInteraction{};
        theMapView() = MapView{};
        reapPopupBoxes();
        for (auto& p : panels) {
            detach(p->root);
            destroyWidget(p->root);
            p->root = nullptr;
        }
        screen.root = nullptr;
        destroyWidget(desktop);
        std::memset(gHotkeys, 0, sizeof gHotkeys);
        app.mode = kAppMenus;
        std::fesetenv(&floatEnvironment);
    }

    RecordingPanel* popupPanel(int w, int h, const char* name = nullptr)
    {
        panels.push_back(std::make_unique<RecordingPanel>());
        RecordingPanel* p = panels.back().get();
        p->root = box(p, 0, 0, w, h, 0, nullptr);
        if (name != nullptr)
            p->hapname = newRecordText(name);
        return p;
    }

    void frameAt(int32_t x, int32_t y, uint32_t tick, uint32_t buttons = 0)
    {
        gFake.x = x, gFake.y = y, gFake.tick = tick, gFake.buttons = buttons;
        app.runFrame();
    }

    // A running game's map, 1024 by 700 at zoom 1 centred on hex (100, 60); the session's
    // mode it replaced is returned, for the test to put back.
    uint32_t showRunningGamesMap()
    {
        app.mode = kAppGameRunning;
        const uint32_t savedMode = sessionState().mode;
        sessionState().mode = kAppGameRunning;
        MapView& view = theMapView();
        view.setViewport(plat::Rect{0, 0, 1024, 700});
        view.updateWorldExtent(256, 128);
        view.setViewport(plat::Rect{0, 0, 1024, 700});
        view.setZoom(1.0f);
        view.centreOnHex(packHex(100, 60));
        return savedMode;
    }
};

TEST_F(Frame, HoverLookAndCaptureOfTheButtonUp)
{
    Cobjects* button = box(&screen, 100, 100, 200, 140, wflag::kClickable | wflag::kHoverLook, screen.root);
    frameAt(150, 120, 10000);
    EXPECT_EQ(gAppWindow.hoverWidget, button);
    EXPECT_TRUE(button->obState & wstate::kHovered);

    app.onMouseButton(513, 1, 150, 120);
    EXPECT_EQ(gAppWindow.pressedWidget, button);
    ASSERT_EQ(screen.activated.size(), 1u);
    // Moved off while held: the button keeps the mouse, and the button-up reaches it.
    frameAt(600, 600, 10020, 1);
    EXPECT_EQ(gAppWindow.pressedWidget, button);
    screen.messages.clear();
    app.onMouseButton(514, 0, 600, 600);
    EXPECT_TRUE(screen.got(514, button));
    // The next frame without a button: the hover look goes, nothing under the mouse.
    frameAt(600, 600, 10040);
    EXPECT_EQ(gAppWindow.hoverWidget, nullptr);
    EXPECT_FALSE(button->obState & wstate::kHovered);
}

TEST_F(Frame, InactiveWidgetsTakeNoClickAndReleaseThePressedOne)
{
    Cobjects* a = box(&screen, 0, 0, 50, 50, wflag::kClickable, screen.root);
    Cobjects* b = box(&screen, 60, 0, 110, 50, wflag::kClickable, screen.root);
    app.onMouseButton(513, 1, 10, 10);
    ASSERT_EQ(gAppWindow.pressedWidget, a);
    b->obState |= 0x8;
    EXPECT_EQ(app.onMouseButton(513, 1, 70, 10), 0);
    EXPECT_EQ(gAppWindow.pressedWidget, nullptr);
    EXPECT_EQ(screen.activated.size(), 1u);
}

// A tip shows once the pointer has rested, sized to its text, below the widget it describes
// (so the widget stays readable), above it at the bottom edge, inside the client; it goes as
// soon as the pointer moves or the widget under a resting pointer changes.
TEST_F(Frame, TooltipsFitTheirTextSitBelowTheirWidgetAndGo)
{
    // A font of 7-pixel glyphs, 16 high, in slot 15 for the tip's style.
    FontRecord* font = fontForSlot(15);
    ASSERT_NE(font, nullptr);
    font->fonttexwidth = font->fonttexheight = 1;
    for (int c = 32; c < 256; ++c)
        font->glyphs[c][2] = 7.0f;
    font->glyphs[0][3] = 16.0f;
    const uint32_t savedFont = gStyles[3].font;
    gStyles[3].font = 16;

    RecordingPanel* tips = popupPanel(200, 24, "TOOLTIP");
    auto* label = new Cobstring();
    label->obRect[0] = 4, label->obRect[1] = 2, label->obRect[2] = 196, label->obRect[3] = 22;
    label->obStyle = 3;
    label->owner = tips;
    addChild(label, tips->root);
    app.tooltipPanel = tips;
    Cobjects* w = box(&screen, 100, 300, 300, 340, 0, screen.root);
    const std::string longTip = "Draw the map's overview picture and satellite tiles in place of the terrain";
    setTooltip(w, 0, longTip.c_str());
    Cobjects* far = box(&screen, 900, 740, 1024, 768, 0, screen.root);
    setTooltip(far, 0, "Edge");

    frameAt(150, 320, 10000);
    frameAt(150, 320, 10200);
    EXPECT_FALSE(app.tooltipShowing);
    frameAt(150, 320, 10251);
    ASSERT_TRUE(app.tooltipShowing);
    EXPECT_EQ(app.tooltipWidget, w);
    EXPECT_EQ(app.hoveredValue, w->obUdef);
    EXPECT_EQ(std::string(label->text()), longTip);
    // The box holds the whole text (7 pixels a letter) with its margins.
    const int32_t* r = tips->root->obRect;
    EXPECT_GE(label->obRect[2] - label->obRect[0], int32_t(longTip.size()) * 7);
    EXPECT_GE(r[2] - r[0], int32_t(longTip.size()) * 7 + 8);
    EXPECT_GE(r[3] - r[1], 16 + 4);
    // Below the widget, from the pointer's column: the widget is not covered.
    EXPECT_EQ(r[0], 150);
    EXPECT_EQ(r[1], 342);
    // A one-pixel move clears it in the same frame.
    frameAt(151, 320, 10300);
    EXPECT_FALSE(app.tooltipShowing);

    // At the bottom right it goes above its widget and is pushed back inside.
    frameAt(1000, 750, 11000);
    frameAt(1000, 750, 11300);
    ASSERT_TRUE(app.tooltipShowing);
    EXPECT_EQ(r[2], 1024);
    EXPECT_EQ(r[3], 740 - 2);

    // The widget under the resting pointer goes (a page changed): so does its tip, at once.
    destroyWidget(far);
    frameAt(1000, 750, 11320);
    EXPECT_FALSE(app.tooltipShowing);
    EXPECT_EQ(app.tooltipWidget, nullptr);
    // Another widget comes under the resting pointer (the page a click opened): it shows its
    // tip only once the pointer has moved over it.
    Cobjects* next = box(&screen, 900, 740, 1024, 768, 0, screen.root);
    setTooltip(next, 0, "Next");
    frameAt(1000, 750, 11400);
    frameAt(1000, 750, 11700);
    EXPECT_FALSE(app.tooltipShowing);
    frameAt(1001, 750, 11710);
    frameAt(1001, 750, 11961);
    ASSERT_TRUE(app.tooltipShowing);
    EXPECT_EQ(app.tooltipWidget, next);

    // None while the left button is held.
    frameAt(150, 320, 12000, 1);
    frameAt(150, 320, 13000, 1);
    EXPECT_FALSE(app.tooltipShowing);
    gStyles[3].font = savedFont;
    releaseFontTable();
}

// A release ends where its press began: the widget that took the press hears the release
// even when the pointer let go over another widget and nothing holds the pressed widget.
TEST_F(Frame, AReleaseReachesTheWidgetThatTookThePress)
{
    // The map area takes presses without becoming the pressed widget (it only looks hovered).
    Cobjects* area = box(&screen, 0, 64, 1024, 568, wflag::kHoverLook, screen.root);
    Cobjects* bar = box(&screen, 0, 568, 1024, 768, wflag::kClickable, screen.root);
    for (const auto& [down, up] : {std::pair{516, 517}, std::pair{513, 514}, std::pair{519, 520}}) {
        screen.messages.clear();
        app.onMouseButton(uint32_t(down), down == 516 ? 2 : 1, 500, 300);
        ASSERT_TRUE(screen.got(down, area)) << down;
        app.onMouseButton(uint32_t(up), 0, 500, 700);
        EXPECT_TRUE(screen.got(up, area)) << up;
        EXPECT_FALSE(screen.got(up, bar)) << up;
    }
    // A widget gone before the release is not reached (nor anything else in its place).
    Cobjects* gone = box(&screen, 10, 80, 60, 120, wflag::kHoverLook, screen.root);
    app.onMouseButton(513, 1, 20, 90);
    destroyWidget(gone);
    screen.messages.clear();
    app.onMouseButton(514, 0, 500, 700);
    EXPECT_TRUE(screen.got(514, bar));
}

TEST_F(Frame, PopupsSitOnBlockersAndReplaceEachOther)
{
    RecordingPanel* a = popupPanel(300, 300, "POPA");
    RecordingPanel* b = popupPanel(200, 100, "POPB");
    Cobjects* under = box(&screen, 0, 700, 100, 768, wflag::kClickable, screen.root);
    a->showValue = 42;

    ASSERT_EQ(openPopupRoot(a, false), S_OK);
    Cobjects* boxA = a->root->parent;
    ASSERT_NE(boxA, nullptr);
    EXPECT_EQ(boxA->parent, desktop);
    EXPECT_EQ(desktop->lastChild, boxA);
    EXPECT_EQ(popupCount(*desktop), 1);
    // Centred in the width, and vertically in the top 548 pixels of 768.
    EXPECT_EQ(a->root->obRect[0], (1024 - 300) / 2);
    EXPECT_EQ(a->root->obRect[1], 124);
    EXPECT_TRUE(a->root->obFlags & wflag::kAlwaysDraw);
    // A root that is shown already is refused.
    EXPECT_EQ(openPopupRoot(a, false), E_FAIL);

    // B closes A and brings it back when closed by its panel.
    b->openPopup(7, nullptr);
    EXPECT_EQ(a->root->parent, nullptr);
    EXPECT_EQ(b->replacedPopup, a);
    EXPECT_EQ(popupCount(*desktop), 1);
    b->closePopup(false);
    EXPECT_EQ(b->root->parent, nullptr);
    ASSERT_NE(a->root->parent, nullptr);
    EXPECT_EQ(a->showValue, 42);
    EXPECT_EQ(popupCount(*desktop), 1);

    // B again, then a left click beside it: B closes, A stays closed, nothing under it is hit.
    b->openPopup(7, nullptr);
    screen.activated.clear();
    app.onMouseButton(513, 1, 50, 720);
    EXPECT_EQ(b->root->parent, nullptr);
    EXPECT_EQ(a->root->parent, nullptr);
    EXPECT_EQ(popupCount(*desktop), 0);
    EXPECT_TRUE(screen.activated.empty());
    EXPECT_FALSE(screen.got(513, under));
    app.runFrame();   // the blocker is deleted after its own click
    EXPECT_EQ(desktop->childCount, 1);
}

TEST_F(Frame, RightClickBesideAPopupReachesTheWidgetUnderneath)
{
    RecordingPanel* a = popupPanel(300, 300);
    Cobjects* under = box(&screen, 0, 700, 100, 768, wflag::kClickable, screen.root);
    ASSERT_EQ(openPopupRoot(a, false), S_OK);
    app.onMouseButton(516, 2, 50, 720);
    EXPECT_EQ(a->root->parent, nullptr);
    EXPECT_TRUE(screen.got(516, under));
    EXPECT_TRUE(theMapView().passThrough);
}

TEST_F(Frame, ModalAndExclusivePopupsAndPopupMenus)
{
    RecordingPanel* a = popupPanel(300, 300);
    RecordingPanel* menu = popupPanel(80, 60);
    menu->flags |= pflag::kPopupMenu;
    RecordingPanel* c = popupPanel(100, 100);
    ASSERT_EQ(openPopupRoot(a, false), S_OK);

    // A popup menu opens at the mouse and leaves A in place; closing it brings nothing back.
    app.popupAnchorX = 400, app.popupAnchorY = 500;
    menu->openPopup(0, nullptr);
    ASSERT_NE(menu->root->parent, nullptr);
    EXPECT_EQ(menu->root->obRect[0], 400);
    EXPECT_EQ(menu->root->obRect[1], 500);
    EXPECT_NE(a->root->parent, nullptr);
    EXPECT_EQ(popupCount(*desktop), 2);
    menu->closePopup(false);
    EXPECT_EQ(popupCount(*desktop), 1);

    // Modal (flags 6): a click beside it is refused and a further popup too.
    popupFlags(*a->root->parent) = 6;
    popupFlags(*desktop) = 6;
    app.onMouseButton(513, 1, 5, 5);
    EXPECT_NE(a->root->parent, nullptr);
    EXPECT_EQ(openPopupRoot(c, false), E_FAIL);
    EXPECT_EQ(c->root->parent, nullptr);

    // While the screens bar popups nothing opens.
    popupFlags(*desktop) = 0;
    screenInteraction().popupBar = 1;
    EXPECT_EQ(openPopupRoot(c, false), E_FAIL);
}

// A popup made modal (as the end of a game makes itself) waits for its answer: each way of
// closing it from outside is refused, with the refusal sound where a press is refused, and
// reaches nothing under it; the same input closes a popup that is not modal.
TEST_F(Frame, AModalPopupRefusesEveryCloseButItsOwn)
{
    static std::vector<int> cues;
    installSoundCuePlayers({[](int cue, float) { cues.push_back(cue); }, nullptr});
    constexpr int kRefused = 20;
    enum Input { LeftBeside, RightBeside, MiddleBeside, DoubleBeside, Escape, EscapeWithSelection, Popup, Menu };
    const struct {
        Input input;
        const char* what;
        bool refusalSound;   // when modal
    } cases[] = {
        {LeftBeside, "a left press beside it", true},
        {RightBeside, "a right press beside it", true},
        {MiddleBeside, "a middle press beside it", true},
        {DoubleBeside, "a double click beside it", false},
        {Escape, "Escape", true},
        {EscapeWithSelection, "Escape with units selected", true},
        {Popup, "another popup opened", false},
        {Menu, "a popup menu opened", false},
    };
    box(&screen, 0, 700, 100, 768, wflag::kClickable, screen.root);   // under the press beside
    RecordingPanel* end = popupPanel(300, 200, "END");
    RecordingPanel* other = popupPanel(100, 100, "OTHER");
    RecordingPanel* menu = popupPanel(80, 60, "MENU");
    menu->flags |= pflag::kPopupMenu;
    app.mode = kAppGameRunning;
    // Not open: nothing is made modal.
    EXPECT_FALSE(makePopupModal(end->root));
    EXPECT_EQ(popupFlags(*desktop), 0);

    for (const bool modal : {true, false}) {
        for (const auto& c : cases) {
            closeTransientPopups();
            reapPopupBoxes();
            ASSERT_EQ(openPopupRoot(end, false), S_OK) << c.what;
            if (modal) {
                ASSERT_TRUE(makePopupModal(end->root));
                EXPECT_EQ(popupFlags(*end->root->parent), popflag::kModal | popflag::kExclusive);
                EXPECT_EQ(popupFlags(*desktop), popflag::kModal | popflag::kExclusive);
                EXPECT_EQ(modalPopup(), end);
            } else {
                EXPECT_EQ(modalPopup(), nullptr);
            }
            screen.messages.clear();
            screenInteraction().unitSelection = c.input == EscapeWithSelection;
            cues.clear();
            HRESULT opened = S_OK;
            switch (c.input) {
            case LeftBeside: app.onMouseButton(513, 1, 50, 720); break;
            case RightBeside: app.onMouseButton(516, 2, 50, 720); break;
            case MiddleBeside: app.onMouseButton(519, 16, 50, 720); break;
            case DoubleBeside: app.onMouseButton(515, 1, 50, 720); break;
            case Escape:
            case EscapeWithSelection: app.onKeyDown(27); break;
            case Popup: opened = openPopupRoot(other, false); break;
            case Menu: opened = openPopupRoot(menu, true); break;
            }
            const bool endShown = end->root->parent != nullptr;
            if (modal) {
                EXPECT_TRUE(endShown) << c.what;
                EXPECT_EQ(popupCount(*desktop), 1) << c.what;
                EXPECT_EQ(std::count(cues.begin(), cues.end(), kRefused), c.refusalSound ? 1 : 0) << c.what;
                EXPECT_TRUE(screen.messages.empty()) << c.what << ": nothing under it hears it";
                EXPECT_EQ(screenInteraction().unitSelection, c.input == EscapeWithSelection) << c.what;
                EXPECT_EQ(opened, c.input >= Popup ? E_FAIL : S_OK) << c.what;
                EXPECT_EQ(other->root->parent, nullptr) << c.what;
                EXPECT_EQ(menu->root->parent, nullptr) << c.what;
            } else {
                // A popup menu opens over it and leaves it; everything else closes it.
                EXPECT_EQ(endShown, c.input == Menu) << c.what << " (not modal)";
                EXPECT_EQ(std::count(cues.begin(), cues.end(), kRefused), 0) << c.what << " (not modal)";
            }
        }
    }
    // Closed by its own answer, it takes its modal flags with it.
    closeTransientPopups();
    ASSERT_EQ(openPopupRoot(end, false), S_OK);
    ASSERT_TRUE(makePopupModal(end->root));
    end->closePopup(false);
    EXPECT_EQ(modalPopup(), nullptr);
    EXPECT_EQ(popupFlags(*desktop), 0);
    EXPECT_EQ(openPopupRoot(other, false), S_OK);
    installSoundCuePlayers({});
}

TEST_F(Frame, EscapeUndoesOneStepAtATime)
{
    RecordingPanel* a = popupPanel(300, 300);
    RecordingPanel* b = popupPanel(200, 100);
    auto* edit = new Cobedit();
    edit->obRect[2] = 100, edit->obRect[3] = 20;
    edit->owner = &screen;
    addChild(edit, screen.root);
    gHotkeys[2][0][27] = HotkeyRecord{77, 1, 0, {0, 0}};

    ASSERT_EQ(openPopupRoot(a, false), S_OK);
    ASSERT_EQ(openPopupRoot(b, true), S_OK);   // a menu: both stay open
    EXPECT_EQ(popupCount(*desktop), 2);
    screenInteraction().unitSelection = true;
    app.onKeyDown(27);
    EXPECT_FALSE(screenInteraction().unitSelection);
    EXPECT_EQ(popupCount(*desktop), 0);
    EXPECT_EQ(a->root->parent, nullptr);
    EXPECT_EQ(b->root->parent, nullptr);
    EXPECT_EQ(screen.activated.size(), 0u);

    // Pending map click, then pending order: one press each.
    screenInteraction().mapClickPending = true;
    screenInteraction().orderPending = true;
    app.onKeyDown(27);
    EXPECT_FALSE(screenInteraction().mapClickPending);
    EXPECT_TRUE(screenInteraction().orderPending);
    app.onKeyDown(27);
    EXPECT_FALSE(screenInteraction().orderPending);

    // Nothing left to undo: a focused edit takes the key and no hot key runs.
    focusWidget(edit, 0, 0, 0);
    std::vector<int32_t> actions;
    static std::vector<int32_t>* seen = nullptr;
    seen = &actions;
    panelHooks().activate = [](CHap&, Cobjects& w) { seen->push_back(w.obAction); };
    app.onKeyDown(27);
    EXPECT_TRUE(actions.empty());
    releaseKeyboardFocus();
    app.onKeyDown(27);
    EXPECT_EQ(actions, std::vector<int32_t>{77});
    panelHooks().activate = nullptr;
}

TEST_F(Frame, HotKeysByModeAndModifiers)
{
    static std::vector<std::string> log;
    log.clear();
    panelHooks().activate = [](CHap& p, Cobjects& w) {
        log.push_back(std::to_string(w.obAction) + ":" + std::to_string(w.obUdef) + ":" +
                      (recordText(w.obUdefxp) ? recordText(w.obUdefxp) : ""));
        EXPECT_EQ(&p, &hotkeyPanel());
    };
    gHotkeys[0][4][uint8_t('K')] = HotkeyRecord{11, 1, newRecordText("POP_DIP"), {0, 0}};
    gHotkeys[0][3][uint8_t('K')] = HotkeyRecord{12, 2, 0, {0, 0}};
    gHotkeys[1][0][uint8_t('K')] = HotkeyRecord{13, 3, 0, {0, 0}};
    gHotkeys[0][0][uint8_t('K')] = HotkeyRecord{14, 4, 0, {0, 0}};
    struct Case {
        uint32_t mode;
        bool shift, control, alt;
        const char* expect;
    };
    const Case cases[] = {
        {kAppGameRunning, true, true, true, "11:1:POP_DIP"},   // Shift+Ctrl whatever Alt is
        {kAppGameRunning, true, false, true, "12:2:"},         // Alt before Shift
        {kAppGameRunning, false, false, false, "14:4:"},
        {kAppMapEditor, false, false, false, "13:3:"},         // the editor's own table
        {kAppMenus, false, false, false, ""},                  // none in the menus
        {kAppGameRunning, false, true, false, ""},             // no Ctrl record
    };
    for (const Case& c : cases) {
        log.clear();
        app.mode = c.mode;
        gFake.shift = c.shift, gFake.control = c.control, gFake.alt = c.alt;
        EXPECT_EQ(app.onKeyDown('K'), 1);
        EXPECT_EQ(log.empty() ? std::string() : log[0], c.expect) << c.mode << c.shift << c.control << c.alt;
    }
    freeRecordText(gHotkeys[0][4][uint8_t('K')].text);
    panelHooks().activate = nullptr;
}

TEST_F(Frame, TabMovesThePressAndCtrlUpNotifiesTheTopPopup)
{
    Cobjects* a = box(&screen, 0, 0, 10, 10, wflag::kClickable, screen.root);
    Cobjects* b = box(&screen, 20, 0, 30, 10, wflag::kClickable, screen.root);
    pressWidget(a, 0, 0, 0);
    app.onKeyDown(9);
    EXPECT_EQ(gAppWindow.pressedWidget, b);
    gFake.shift = true;
    app.onKeyDown(9);
    EXPECT_EQ(gAppWindow.pressedWidget, a);
    app.onKeyDown(9);   // no previous sibling: only released
    EXPECT_EQ(gAppWindow.pressedWidget, nullptr);

    RecordingPanel* p = popupPanel(100, 100);
    ASSERT_EQ(openPopupRoot(p, false), S_OK);
    app.onKeyUp(17);   // outside a game: nothing
    EXPECT_TRUE(p->notices.empty());
    app.mode = kAppGameRunning;
    app.onKeyUp(17);
    ASSERT_EQ(p->notices.size(), 1u);
    EXPECT_EQ(p->notices[0], std::make_pair(1, 0));
}

TEST_F(Frame, EdgeScrollingMovesTheCameraInTheMapModesOnly)
{
    MapView& view = theMapView();
    gGameOptions.mapscrollspeed = 1.5f;
    view.zoom = 2.0f;
    frameAt(0, 400, 10000);   // menus: nothing scrolls
    EXPECT_EQ(view.cameraX, 0.0f);
    app.mode = kAppGameRunning;
    view.cameraX = 500.0f, view.cameraY = 500.0f;
    frameAt(0, 400, 10020);
    EXPECT_FLOAT_EQ(view.cameraX, 500.0f - 60.0f);
    EXPECT_FLOAT_EQ(view.cameraY, 500.0f);
    frameAt(1023, 767, 10040);
    EXPECT_FLOAT_EQ(view.cameraX, 500.0f);
    EXPECT_FLOAT_EQ(view.cameraY, 560.0f);
    app.edgeScrollLock = true;
    frameAt(1023, 767, 10060);
    EXPECT_FLOAT_EQ(view.cameraY, 560.0f);
    app.edgeScrollLock = false;
    view.dragging = true;   // a right-button drag: the button is down
    frameAt(1023, 767, 10080, 2);
    EXPECT_FLOAT_EQ(view.cameraY, 560.0f);
}

TEST_F(Frame, AutoRepeatIntervals)
{
    // A drag-source arrow repeats every 100 ms while the mouse rests on it, 25 ms with the
    // left button held; a plain auto-repeat button every 250 ms while held.
    Cobjects* arrow =
        box(&screen, 0, 0, 20, 20, wflag::kDragSource | 0x10000000 | wflag::kClickable, screen.root);
    Cobjects* button = box(&screen, 100, 0, 140, 20, wflag::kToggle | 0x10000000, screen.root);
    struct Case {
        Cobjects* w;
        int32_t x;
        uint32_t buttons;
        uint32_t interval;
    };
    const Case cases[] = {{arrow, 10, 0, 100}, {arrow, 10, 1, 25}, {button, 120, 1, 250}};
    for (const Case& c : cases) {
        app.onMouseButton(513, 1, int16_t(c.x), 10);   // the first click
        const uint32_t t0 = lastClickTime();
        const size_t clicks = screen.messages.size();
        auto countClicks = [&] {
            int n = 0;
            for (size_t i = clicks; i < screen.messages.size(); ++i)
                n += screen.messages[i].first == 513 && screen.messages[i].second == c.w;
            return n;
        };
        frameAt(c.x, 10, t0 + c.interval, c.buttons);
        EXPECT_EQ(countClicks(), 0) << c.interval;
        frameAt(c.x, 10, t0 + c.interval + 1, c.buttons);
        EXPECT_EQ(countClicks(), 1) << c.interval;
        app.onMouseButton(514, 0, int16_t(c.x), 10);
        releasePressedWidget();
        releaseHoverWidget();
        c.w->obState &= ~wstate::kOn;
    }
}

TEST_F(Frame, TheWheelGoesToASliderElseToTheMapArea)
{
    auto* slider = new Cobslidebar();
    slider->obRect[0] = 0, slider->obRect[1] = 0, slider->obRect[2] = 200, slider->obRect[3] = 20;
    slider->owner = &screen;
    addChild(slider, screen.root);
    Cobjects* map = box(&screen, 0, 100, 1024, 700, 0, screen.root);
    app.mapAreaWidget = map;
    app.onMouseWheel(uintptr_t(uint16_t(-120)) << 16, 50, 10);
    EXPECT_EQ(gAppWindow.hoverWidget, slider);
    EXPECT_EQ(gAppWindow.pressedWidget, slider);
    releasePressedWidget();
    releaseHoverWidget();
    screen.messages.clear();
    app.onMouseWheel(120u << 16, 300, 300);   // menus: no map
    EXPECT_FALSE(screen.got(522, map));
    app.mode = kAppGameRunning;
    app.onMouseWheel(120u << 16, 300, 300);
    EXPECT_TRUE(screen.got(522, map));
}

// The wheel turns what is under its own point when it turns, not what the last frame hovered:
// a pointer just come onto a list scrolls it at once, over a page's plain background it turns
// nothing, over the map it zooms the map whatever list the last frame hovered. The chat's lines
// let clicks through to the map, and the wheel too unless they hold more than they show.
TEST_F(Frame, TheWheelTurnsWhatLiesUnderItsOwnPoint)
{
    app.mode = kAppGameRunning;
    Cobjects* map = box(&screen, 0, 0, 1024, 700, wflag::kHoverLook, screen.root);
    app.mapAreaWidget = map;
    Cobjects* page = box(&screen, 600, 0, 1024, 300, 0, screen.root);
    auto list = [&](int l, int t, int rows, uint32_t flags, Cobjects* parent) {
        auto* w = new Coblistbox();
        w->obRect[0] = l, w->obRect[1] = t, w->obRect[2] = l + 200, w->obRect[3] = t + 100;
        w->obFlags = flags;
        w->owner = &screen;
        addChild(w, parent);
        w->buildParts();
        for (int i = 1; i <= rows; ++i)
            w->addTextRowCopy(("line " + std::to_string(i)).c_str(), i, i, false);
        w->layoutRows();
        return w;
    };
    Coblistbox* units = list(20, 20, 13, 0, page);   // 620..820 across, 20..120 down
    auto* text = new Cobwordlist();
    text->obRect[0] = 20, text->obRect[1] = 150, text->obRect[2] = 220, text->obRect[3] = 250;
    text->owner = &screen;
    addChild(text, page);
    text->buildParts();
    text->setWordText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14", true);
    // The chat's lines in a holder that lets the clicks through to the map.
    Cobjects* lines = box(&screen, 0, 500, 600, 600, wflag::kIgnoreHits, screen.root);
    Coblistbox* chat = list(20, 0, 13, 0, lines);
    Coblistbox* fewLines = list(300, 0, 2, 0, lines);
    ASSERT_GT(text->rowsHeight(), text->rowArea().height());

    const auto scrolled = [](Coblistbox* l) { return l->scrollBar->slider->getFloat() > 0.0f; };
    struct Case {
        const char* where;
        int32_t hoverX, hoverY;   // where the last frame left the pointer
        int32_t x, y;             // where the wheel turns
        Coblistbox* turned;       // the list it scrolls, if any
        bool zooms;
    };
    const Case cases[] = {
        {"a list the pointer has just come onto", 300, 300, 650, 50, units, false},
        {"a text of more lines than it shows", 300, 300, 650, 200, text, false},
        {"a list's scroll bar", 300, 300, 815, 50, units, false},
        {"a page's background", 300, 300, 900, 280, nullptr, false},
        {"the map, the last frame over a list", 650, 50, 300, 300, nullptr, true},
        {"the chat holding more lines than it shows", 300, 300, 50, 550, chat, false},
        {"the chat showing all its lines", 300, 300, 350, 550, nullptr, true},
    };
    for (const Case& c : cases) {
        for (Coblistbox* l : {units, static_cast<Coblistbox*>(text), chat, fewLines})
            l->scrollBar->setFloat(0.0f, true);
        frameAt(c.hoverX, c.hoverY, gFake.tick + 20);
        screen.messages.clear();
        app.onMouseWheel(uintptr_t(uint16_t(-120)) << 16, int16_t(c.x), int16_t(c.y));
        EXPECT_EQ(screen.got(522, map), c.zooms) << c.where;
        for (Coblistbox* l : {units, static_cast<Coblistbox*>(text), chat, fewLines})
            EXPECT_EQ(scrolled(l), l == c.turned) << c.where;
    }
}

TEST_F(Frame, TheTutorialGateLetsOnlyTheExpectedClickThrough)
{
    Cobjects* right = box(&screen, 0, 0, 50, 50, wflag::kClickable, screen.root);
    right->obAction = 16, right->obUdef = 3, right->obData = 9;
    Cobjects* wrong = box(&screen, 60, 0, 110, 50, wflag::kClickable, screen.root);
    wrong->obAction = 16, wrong->obUdef = 3, wrong->obData = 8;
    Cobjects* free = box(&screen, 120, 0, 170, 50, wflag::kClickable, screen.root);
    free->obUdefxc[3] = 98;
    TutorialStep first, second;
    first.values[10] = 16, first.values[11] = 3, first.values[4] = 9;
    CLListHead steps{};
    CLListItem::addtail(steps, &first);
    CLListItem::addtail(steps, &second);
    ScreenInteraction& s = screenInteraction();
    s.tutorialRunning = true;
    s.tutorialStep = &first;

    app.onMouseButton(513, 1, 70, 10);
    EXPECT_TRUE(screen.activated.empty());
    app.onMouseButton(513, 1, 130, 10);
    EXPECT_EQ(screen.activated.size(), 1u);
    EXPECT_EQ(s.tutorialStep, &first);
    app.onMouseButton(513, 1, 10, 10);
    EXPECT_EQ(screen.activated.size(), 2u);
    EXPECT_EQ(s.tutorialStep, &second);
    // Keys: all ignored but Escape, which leaves the game for the menus.
    static int left = 0;
    left = 0;
    const LeaveGameOutlet session = setLeaveGameOutlet([] { ++left; });
    app.onKeyDown(9);
    EXPECT_EQ(left, 0);
    app.onKeyDown(27);
    setLeaveGameOutlet(session);
    EXPECT_FALSE(s.tutorialRunning);
    EXPECT_EQ(left, 1);
    CLListItem::remove(steps, &first);
    CLListItem::remove(steps, &second);
}

TEST_F(Frame, RefreshPassesTakeListBoxRootsFirst)
{
    std::vector<std::string> log;
    // Two panels under the desktop: a list box root and a box root, both auto-refreshed.
    RecordingPanel* list = popupPanel(10, 10, "LIST");
    destroyWidget(list->root);
    list->root = new Coblistbox();
    list->root->owner = list;
    RecordingPanel* plain = popupPanel(10, 10, "PLAIN");
    for (RecordingPanel* p : {list, plain}) {
        p->log = &log;
        p->flags |= pflag::kAutoRefresh;
    }
    // The walk starts at each root with its filter, as the timer does for the current screen.
    app.refreshScreensOnTimer(plain->root, false);
    app.refreshScreensOnTimer(list->root, false);
    EXPECT_EQ(log, (std::vector<std::string>{"PLAIN", "LIST"}));

    // Under the desktop: filtering applies to the desktop only, so both refill in both passes.
    log.clear();
    addChild(list->root, screen.root);
    addChild(plain->root, screen.root);
    app.refreshScreensOnTimer(desktop, false);
    EXPECT_EQ(log, (std::vector<std::string>{"LIST", "PLAIN", "LIST", "PLAIN"}));
    // Without autorefresh only a full refresh or force refills; hidden sub-trees never.
    log.clear();
    plain->flags &= ~pflag::kAutoRefresh;
    list->root->obState |= wstate::kHidden;
    app.refreshScreensOnTimer(desktop, false);
    EXPECT_TRUE(log.empty());
    app.fullRefresh = true;
    app.runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"PLAIN", "PLAIN"}));
    EXPECT_FALSE(app.fullRefresh);
}

TEST_F(Frame, NoScreenNoFrameAndTimerSubscribers)
{
    app.currentScreen = nullptr;
    app.fullRefresh = true;
    app.timerLatch = true;
    app.runFrame();
    EXPECT_TRUE(app.fullRefresh);
    EXPECT_FALSE(app.timerLatch);
    app.fullRefresh = false;
    app.currentScreen = desktop;

    RecordingPanel target;
    auto* live = new TimerSubscriber();
    live->target = &target;
    live->argument = 5;
    auto* dead = new TimerSubscriber();
    dead->dead = 1;
    auto* idle = new TimerSubscriber();
    CLListItem::addtail(app.timerSubscribers, dead);
    CLListItem::addtail(app.timerSubscribers, live);
    CLListItem::addtail(app.timerSubscribers, idle);
    app.tickTimerSubscribers();
    app.tickTimerSubscribers();
    EXPECT_EQ(target.timerArgs, (std::vector<int32_t>{5, 5}));
    EXPECT_EQ(app.timerSubscribers.count, 2u);
    EXPECT_EQ(app.timerSubscribers.first, live);
    clearList(app.timerSubscribers);
}

TEST_F(Frame, TheScreenFlashFadesOnTheClock)
{
    app.mode = kAppGameRunning;
    app.flashStart = 20000;
    app.flashDuration = 400;
    frameAt(500, 400, 20000);
    EXPECT_EQ(app.lastFlashAlpha, 255u);
    frameAt(500, 400, 20100);
    EXPECT_EQ(app.lastFlashAlpha, 191u);
    frameAt(500, 400, 20399);
    EXPECT_EQ(app.lastFlashAlpha, 0u);
    EXPECT_EQ(app.flashStart, 20000u);
    frameAt(500, 400, 20400);
    EXPECT_EQ(app.flashStart, 0u);
    // A start in the future (the tick count wrapped) is cancelled at once.
    app.lastFlashAlpha = 77;
    app.flashStart = 90000;
    frameAt(500, 400, 20500);
    EXPECT_EQ(app.flashStart, 0u);
    EXPECT_EQ(app.lastFlashAlpha, 77u);
}

TEST_F(Frame, CharactersGoToTheFocusWidgetThroughTheWindowProcedure)
{
    auto* edit = new Cobedit();
    edit->obRect[2] = 100, edit->obRect[3] = 20;
    edit->u.text.teLen = 16;
    edit->owner = &screen;
    addChild(edit, screen.root);
    const uint32_t stage = gAppWindow.shellStage;
    gAppWindow.shellStage = 3;
    app.onMouseButton(513, 1, 10, 10);
    EXPECT_EQ(gAppWindow.focusWidget, edit);
    for (char c : std::string("Oslo"))
        mainWndProc(plat::WM_CHAR, uintptr_t(c), 1);
    EXPECT_STREQ(edit->text(), "Oslo");
    // The field the pointer rests on is pressed and has the keyboard: a caret key moves the
    // caret one character, Delete takes one, a letter beyond ASCII goes in whole.
    ASSERT_EQ(gAppWindow.pressedWidget, edit);
    mainWndProc(plat::WM_KEYDOWN, 37, 1);   // Left
    mainWndProc(plat::WM_CHAR, 0xE9, 1);
    EXPECT_STREQ(edit->text(), "Osl\xC3\xA9o");
    mainWndProc(plat::WM_KEYDOWN, 37, 1);
    mainWndProc(plat::WM_KEYDOWN, 46, 1);   // Delete
    EXPECT_STREQ(edit->text(), "Oslo");
    gAppWindow.shellStage = stage;
}

// A hot key that gives a line the keyboard (the chat's T) does not type itself into it, nor
// does a hot key with no character leave the next key's character out.
TEST_F(Frame, TheCharacterOfAHotKeyTypesNothing)
{
    static Cobedit* line = nullptr;
    line = new Cobedit();
    line->obRect[2] = 100, line->obRect[3] = 20;
    line->u.text.teLen = 16;
    line->owner = &screen;
    addChild(line, screen.root);
    panelHooks().activate = [](CHap&, Cobjects& w) {
        if (w.obAction == 841)
            focusWidget(line, 0, 0, 0);
    };
    app.mode = kAppGameRunning;
    gHotkeys[0][0][uint8_t('T')] = HotkeyRecord{841, 0, 0, {0, 0}};
    gHotkeys[0][0][0x75] = HotkeyRecord{842, 0, 0, {0, 0}};   // F6: no character
    auto press = [this](uint32_t key, char c) {
        app.onKeyDown(key);
        if (c != 0)
            app.onChar(uint8_t(c));
        app.onKeyUp(key);
    };
    press('T', 't');
    EXPECT_EQ(gAppWindow.focusWidget, line);
    EXPECT_STREQ(textOf(line), "");
    press('H', 'h');
    press('I', 'i');
    EXPECT_STREQ(textOf(line), "hi");
    releaseKeyboardFocus();
    press(0x75, 0);
    line->setText("", false);
    focusWidget(line, 0, 0, 0);
    app.onChar('x');   // typed after the hot key's release: a key of its own
    EXPECT_STREQ(textOf(line), "x");
    panelHooks().activate = nullptr;
}

} // namespace

namespace {

// Clicks and keys posted to the message queue reach the widgets through the window procedure.
TEST_F(Frame, MessagesFromTheQueueReachTheWidgets)
{
    Cobjects* button = box(&screen, 100, 100, 200, 140, wflag::kClickable, screen.root);
    gHotkeys[2][0][uint8_t('P')] = HotkeyRecord{31, 0, 0, {0, 0}};
    static int activations = 0;
    activations = 0;
    panelHooks().activate = [](CHap&, Cobjects& w) { activations += w.obAction == 31; };
    const uint32_t stage = gAppWindow.shellStage;
    gAppWindow.shellStage = 3;
    plat::clearMessages();
    plat::setWindowProc(mainWndProc);
    plat::postMessage(plat::WM_LBUTTONDOWN, 1, 120 | (110 << 16));
    plat::postMessage(plat::WM_LBUTTONUP, 0, 500 | (500 << 16));
    plat::postMessage(plat::WM_KEYDOWN, 'P', 1);
    plat::Message m;
    while (plat::peekMessage(m, true))
        plat::dispatchMessage(m);
    plat::setWindowProc(nullptr);
    gAppWindow.shellStage = stage;
    panelHooks().activate = nullptr;
    EXPECT_TRUE(screen.got(513, button));
    EXPECT_TRUE(screen.got(514, button));   // captured: released far away
    EXPECT_EQ(screen.activated.size(), 1u);
    EXPECT_EQ(activations, 1);
}

} // namespace

namespace {

// The pointer comes from the window's own events: motion alone (no button, nothing read from
// the screen-wide pointer state) lights a button and shows its tip, and a press on the map
// followed by motion draws a band.
TEST_F(Frame, MotionEventsAloneMoveThePointer)
{
    std::string error;
    if (!plat::startVideo(error))
        GTEST_SKIP() << "no video: " << error;
    app.input.mouse = nullptr;   // the platform's pointer, as the program reads it
    RecordingPanel* tips = popupPanel(200, 24, "TOOLTIP");
    auto* label = new Cobstring();
    label->obRect[2] = 196, label->obRect[3] = 22;
    label->owner = tips;
    addChild(label, tips->root);
    app.tooltipPanel = tips;
    Cobjects* button = box(&screen, 100, 100, 200, 140, wflag::kClickable | wflag::kHoverLook, screen.root);
    setTooltip(button, 0, "Start a new game");

    const uint32_t stage = gAppWindow.shellStage;
    gAppWindow.shellStage = 3;
    plat::clearMessages();
    plat::setWindowProc(mainWndProc);
    auto deliver = [](SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        plat::pumpWindowEvents();
        plat::Message m;
        while (plat::peekMessage(m, true))
            plat::dispatchMessage(m);
    };
    auto motion = [&](int32_t x, int32_t y, uint32_t state) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x, e.motion.y = y, e.motion.state = state;
        deliver(e);
    };
    auto button1 = [&](bool down, int32_t x, int32_t y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x, e.button.y = y;
        deliver(e);
    };

    motion(150, 120, 0);
    gFake.tick = 10000;
    app.runFrame();
    EXPECT_EQ(gAppWindow.hoverWidget, button);
    EXPECT_TRUE(button->obState & wstate::kHovered);
    gFake.tick = 10300;
    app.runFrame();
    EXPECT_TRUE(app.tooltipShowing);
    EXPECT_EQ(app.tooltipWidget, button);
    // Off the button: the light and the tip go.
    motion(600, 600, 0);
    gFake.tick = 10320;
    app.runFrame();
    EXPECT_NE(gAppWindow.hoverWidget, button);
    EXPECT_FALSE(app.tooltipShowing);

    // A band on the map: the left button goes down over it, then only motion follows.
    const uint32_t savedMode = showRunningGamesMap();
    MapView& view = theMapView();
    createMapAreaWidget(plat::Rect{0, 200, 1024, 700}, screen.root);
    button1(true, 300, 300);
    for (int step = 1; step <= 4; ++step) {
        motion(300 + 15 * step, 300 + 10 * step, SDL_BUTTON_LMASK);
        gFake.tick = 11000 + 20 * uint32_t(step);
        app.runFrame();
    }
    EXPECT_TRUE(view.banding);
    EXPECT_NEAR(view.bandX, 60.0f * view.zoom, 1.0f);
    EXPECT_NEAR(view.bandY, 40.0f * view.zoom, 1.0f);
    button1(false, 360, 340);
    EXPECT_FALSE(view.banding);

    releaseMapAreaWidget();
    sessionState().mode = savedMode;
    plat::setWindowProc(nullptr);
    gAppWindow.shellStage = stage;
    plat::stopVideo();
}

} // namespace

namespace {

// A window of the platform's own, as the game makes it, at the screen's top left. The GL
// driver loads with it: under the address sanitizer what the driver allocates for it is not
// counted as the test's leak (it is the driver's; the game's child runs turn leak checks off
// for the same reason).
bool makeWindow(const char* title, int32_t width, int32_t height, std::string& error)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    const bool made = plat::createWindow(title, width, height, error);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    if (made)
        plat::placeWindow(0, 0, width, height, false);
    return made;
}

// The window system's pointer, driven as a window system drives it: moves go through the
// video library's own mouse, which keeps the pointer inside the rectangle the game confines
// it to, and a button goes down or up where that pointer is.
class WindowPointer {
public:
    explicit WindowPointer(SDL_Window* window) : window_(window) {}

    // Moves the pointer (the buttons as they are held) and hands the events on.
    void moveTo(int32_t x, int32_t y)
    {
        SDL_WarpMouseInWindow(window_, x, y);
        // The library's mouse does not know of the buttons pressed below; the motion
        // carries them as a window system's would.
        std::vector<SDL_Event> moves;
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) == 1) {
            e.motion.state = held_;
            moves.push_back(e);
        }
        for (SDL_Event& m : moves)
            SDL_PushEvent(&m);
        deliver();
    }
    void button(uint8_t which, bool down)
    {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = which;
        e.button.x = x, e.button.y = y;
        e.button.timestamp = stamp_ += 1000;   // never a double click
        held_ = down ? (held_ | SDL_BUTTON(which)) : (held_ & ~uint32_t(SDL_BUTTON(which)));
        SDL_PushEvent(&e);
        deliver();
    }
    // The button goes up with no event for the window (another window took the pointer):
    // only the next motion says it is up.
    void lose(uint8_t which) { held_ &= ~uint32_t(SDL_BUTTON(which)); }
    static void deliver()
    {
        plat::pumpWindowEvents();
        plat::Message m;
        while (plat::peekMessage(m, true))
            plat::dispatchMessage(m);
    }
    static bool confinedTo(const plat::Rect& r)
    {
        plat::Rect clip{};
        return plat::cursorClip(clip) && clip.left == r.left && clip.top == r.top && clip.right == r.right &&
               clip.bottom == r.bottom;
    }

private:
    SDL_Window* window_;
    uint32_t held_ = 0;
    uint32_t stamp_ = 100000;
};

// The press on a slider holds the pointer inside it until the release, however the release
// comes: over the slider, past it (where the window system kept the pointer inside the
// slider), once the slider went with its page, or with no release event at all. Then the
// pointer reaches the whole window again, though the window is larger than the size the
// settings ask for (a screen with no mode of that size); the title bar's fastest speed at
// the window's right takes its click, not the slowest at the settings' edge; and a motion
// moves the slider no more.
TEST_F(Frame, ASliderLetsGoOfThePointerAtItsRelease)
{
    std::string error;
    if (!plat::startVideo(error))
        GTEST_SKIP() << "no video: " << error;
    ASSERT_TRUE(makeWindow("slider", 1280, 800, error)) << error;
    WindowPointer pointer(plat::sdlMainWindow());
    app.input.mouse = nullptr;   // the platform's pointer, as the program reads it
    desktop->obRect[2] = screen.root->obRect[2] = 1280;
    desktop->obRect[3] = screen.root->obRect[3] = 800;
    Cobjects* slowest = box(&screen, 1000, 36, 1024, 58, wflag::kClickable, screen.root);
    Cobjects* fastest = box(&screen, 1130, 36, 1152, 58, wflag::kClickable, screen.root);
    const uint32_t stage = gAppWindow.shellStage;
    gAppWindow.shellStage = 3;
    plat::setWindowProc(mainWndProc);
    const plat::Rect window{0, 0, 1280, 800};
    const plat::Rect track{516, 738, 686, 752};

    enum class Release { Over, Past, SliderGone, NoEvent };
    for (const Release how : {Release::Over, Release::Past, Release::SliderGone, Release::NoEvent}) {
        SCOPED_TRACE(int(how));
        plat::clearMessages();
        screen.activated.clear();
        auto* slider = new Cobslidebar();
        slider->obRect[0] = track.left, slider->obRect[1] = track.top;
        slider->obRect[2] = track.right, slider->obRect[3] = track.bottom;
        slider->owner = &screen;
        addChild(slider, screen.root);

        pointer.moveTo(540, 744);
        app.runFrame();
        pointer.button(SDL_BUTTON_LEFT, true);
        EXPECT_TRUE(slider->obState & wstate::kHeld);
        EXPECT_TRUE(cursorHeld());
        EXPECT_TRUE(WindowPointer::confinedTo(track));
        const float pressed = slider->value;
        if (how == Release::Past) {
            // Towards the title bar: the pointer stops at the slider's right end.
            pointer.moveTo(1141, 47);
            app.runFrame();
            EXPECT_EQ(slider->value, 1.0f);
        }
        if (how == Release::SliderGone) {
            destroyWidget(slider);
            slider = nullptr;
        }
        if (how == Release::NoEvent) {
            pointer.lose(SDL_BUTTON_LEFT);
            pointer.moveTo(541, 744);
            app.runFrame();
        } else {
            pointer.button(SDL_BUTTON_LEFT, false);
        }
        EXPECT_FALSE(cursorHeld());
        EXPECT_TRUE(WindowPointer::confinedTo(window));
        const float released = slider != nullptr ? slider->value : 0.0f;
        if (slider != nullptr) {
            EXPECT_FALSE(slider->obState & wstate::kHeld);
            EXPECT_EQ(released, how == Release::Past ? 1.0f : pressed);
        }

        // The pointer goes to the fastest speed and clicks it.
        pointer.moveTo(1141, 47);
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        EXPECT_EQ(x, 1141);
        EXPECT_EQ(y, 47);
        app.runFrame();
        pointer.button(SDL_BUTTON_LEFT, true);
        pointer.button(SDL_BUTTON_LEFT, false);
        ASSERT_FALSE(screen.activated.empty());
        EXPECT_EQ(screen.activated.back(), fastest);
        EXPECT_EQ(std::count(screen.activated.begin(), screen.activated.end(), slowest), 0);
        // Over the slider's track and off it again with no button: the value stays.
        pointer.moveTo(520, 744);
        app.runFrame();
        pointer.moveTo(900, 300);
        app.runFrame();
        if (slider != nullptr) {
            EXPECT_EQ(slider->value, released);
            destroyWidget(slider);
        }
    }
    plat::setWindowProc(nullptr);
    gAppWindow.shellStage = stage;
    plat::destroyWindow();
    plat::stopVideo();
}

// The map's holds end with their buttons though their release reaches nobody (the map area
// laid out again meanwhile): a drag scroll shows the cursor again, the map's and the
// minimap's confinement end and a band being drawn goes.
TEST_F(Frame, TheMapsHoldsEndWithTheirButtons)
{
    std::string error;
    if (!plat::startVideo(error))
        GTEST_SKIP() << "no video: " << error;
    ASSERT_TRUE(makeWindow("map", 1024, 768, error)) << error;
    const uint32_t savedMode = showRunningGamesMap();
    MapView& view = theMapView();
    const plat::Rect mapArea{0, 200, 1024, 700};
    Cobjects* bar = box(&screen, 0, 700, 1024, 768, wflag::kClickable, screen.root);

    struct Hold {
        uint32_t down, up, keys;
    };
    for (const Hold& h : {Hold{516, 517, 2}, Hold{519, 520, 16}, Hold{513, 514, 1}}) {
        SCOPED_TRACE(h.down);
        createMapAreaWidget(mapArea, screen.root);
        app.onMouseButton(h.down, h.keys, 300, 300);
        EXPECT_TRUE(view.captured);
        EXPECT_EQ(view.dragging, h.keys != 1);
        if (h.keys == 1) {
            view.banding = true;
        } else {
            EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
        }
        createMapAreaWidget(mapArea, screen.root);   // laid out again: the press's widget went
        app.onMouseButton(h.up, 0, 300, 740);
        EXPECT_FALSE(view.captured);
        EXPECT_FALSE(view.dragging);
        EXPECT_FALSE(view.banding);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
        plat::Rect clip{};
        EXPECT_FALSE(plat::cursorClip(clip));
    }
    // A right drag goes on while the left button comes and goes.
    app.onMouseButton(516, 2, 300, 300);
    app.onMouseButton(513, 3, 310, 300);
    app.onMouseButton(514, 2, 310, 300);
    EXPECT_TRUE(view.dragging);
    app.onMouseButton(517, 0, 310, 300);
    EXPECT_FALSE(view.dragging);

    // The minimap's view rectangle, dragged, with its release gone astray.
    view.minimapDragging = true;
    const plat::Rect minimap{800, 600, 1000, 760};
    plat::clipCursor(&minimap);
    app.onMouseButton(514, 0, 300, 740);
    EXPECT_FALSE(view.minimapDragging);
    plat::Rect clip{};
    EXPECT_FALSE(plat::cursorClip(clip));

    destroyWidget(bar);
    releaseMapAreaWidget();
    sessionState().mode = savedMode;
    plat::destroyWindow();
    plat::stopVideo();
}

} // namespace
