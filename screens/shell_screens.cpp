// The shell's screens: desktop boxes, screen cache, menus and the game screen.
#include "screens/shell_screens.h"

#include <algorithm>
#include <cstdlib>

#include "core/record_text.h"
#include "display/display.h"
#include "display/drawing.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/textures.h"
#include "display/widget.h"
#include "display/widget_types.h"
#include "mapview/map_view.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/status_lines.h"
#include "screens/tutorial.h"
#include "world/game_options.h"
#include "world/world.h"

namespace {
Cobjects* makeBox(const char* name, int32_t width, int32_t height, Cobjects* parent, CHap* owner)
{
    auto* box = new Cobbox();
    box->sysFlags |= kSysMadeByCode;
    replaceRecordText(box->obName, name);
    box->obRect[0] = box->obRect[1] = 0;
    box->obRect[2] = width;
    box->obRect[3] = height;
    box->owner = owner;
    if (parent != nullptr) {
        addChild(box, parent);
        setStateBits(box, wstate::kHidden, true);
    }
    return box;
}

int32_t displayWidth() { return gDisplay.backBufferWidth > 0 ? gDisplay.backBufferWidth : 1024; }
int32_t displayHeight() { return gDisplay.backBufferHeight > 0 ? gDisplay.backBufferHeight : 768; }

CHap* shownPanel(const char* name)
{
    CHap* p = findScreen(name);
    return p != nullptr && p->root != nullptr && p->root->parent != nullptr ? p : nullptr;
}
} // namespace

DesktopBoxes& desktop()
{
    static DesktopBoxes boxes;
    return boxes;
}

void makeCurrentScreen(Cobjects* box)
{
    DesktopBoxes& d = desktop();
    for (Cobjects* b : {d.start, d.menu, d.lobby, d.game, d.editor})
        if (b != nullptr)
            setStateBits(b, wstate::kHidden, b != box);
    gGameApp.currentScreen = box;
    if (box != nullptr)
        box->obState |= wstate::kRedraw;
    gGameApp.requestRefresh();
}

void buildScreenCache()
{
    if (gDisplay.device != nullptr)
        clearBackBuffer(gDisplay);
    DesktopBoxes& d = desktop();
    if (d.root == nullptr) {
        const int32_t w = displayWidth(), h = displayHeight();
        d.panel = new CHap();
        replaceRecordText(d.panel->hapname, "DESKTOP");
        registerPanel(d.panel);
        d.root = makeBox("DESKTOP", w, h, nullptr, d.panel);
        d.panel->root = d.root;
        d.start = makeBox("START", w, h, d.root, d.panel);
        d.menu = makeBox("MENU", w, h, d.root, d.panel);
        d.lobby = makeBox("LOBBY", w, h, d.root, d.panel);
        d.game = makeBox("GAME", w, h, d.root, d.panel);
        d.editor = makeBox("EDITOR", w, h, d.root, d.panel);
        // The game and editor boxes and their hosts lie over the map, which is drawn before
        // them: they paint nothing of their own (style 0, no fill, no edge), else a redraw of
        // one covers the map and every screen drawn before it.
        d.game->obStyle = 0;
        d.editor->obStyle = 0;
        auto host = [&](const char* name, Cobjects* box) {
            Cobjects* b = makeBox(name, w, h, box, d.panel);
            b->obStyle = 0;
            setStateBits(b, wstate::kHidden, false);
            return b;
        };
        d.gameMap = host("GAME_MAP", d.game);
        d.gameBar = host("GAME_BAR", d.game);
        d.gameTitle = host("GAME_TITLE", d.game);
        d.gameTools = host("GAME_TOOLS", d.game);
        d.gameTools->obFlags |= wflag::kNotHit;
        d.gameTutorial = host("GAME_TUTORIAL", d.game);
        d.gameTutorial->obFlags |= wflag::kNotHit;
        d.editorMap = host("EDITOR_MAP", d.editor);
        d.editorBar = host("EDITOR_BAR", d.editor);
        d.editorTitle = host("EDITOR_TITLE", d.editor);
    }
    readScreenFile(kScreenCacheName);
    gGameApp.tooltipPanel = findScreen("TOOLTIP");
    d.root->obState |= wstate::kRedraw;
    gGameApp.requestRefresh();
}

CHap* showScreenIn(const char* name, int32_t value, Cobjects* box)
{
    // A program without the screens (the headless game) never built the desktop.
    if (desktop().root == nullptr)
        return nullptr;
    CHap* panel = findScreen(name);
    if (panel == nullptr)
        return nullptr;
    // Found again each time: the host may belong to a screen read anew since (the screen
    // cache is read again on every return to the menus), and the old one is no longer shown.
    panel->resolveDefaultParent();
    Cobjects* parent = panel->defaultParent != nullptr ? panel->defaultParent : box;
    // A shown screen that stays in the same parent is only refreshed.
    if (panel->root != nullptr && panel->root->parent == parent)
        parent = nullptr;
    return showScreen(name, value, parent);
}

std::string showStartScreen()
{
    DesktopBoxes& d = desktop();
    makeCurrentScreen(d.start);
    if (showScreenIn("FRAME", 0, d.start) == nullptr)
        return "FRAME";
    // The frame holds the main menu page, unless it showed it itself.
    if (shownPanel("MNU_MAIN") == nullptr && showScreenIn("MNU_MAIN", 0, d.start) == nullptr)
        return "MNU_MAIN";
    return std::string();
}

namespace {
// The title bar's widgets that belong to a running game: the department tabs, the pause and
// speed buttons and the two-hour clock. The map editor has no departments and no clock.
void showGameTitleWidgets(const Cobjects* host, bool shown)
{
    // The title bar placed in the host, never a copy read for the purpose (a run with no
    // desktop, as the headless game, has none).
    if (host == nullptr || host->firstChild == nullptr)
        return;
    for (const char* name : {"MAINDEPT", "SPEED0", "SPEEDS", "CLOCK"})
        if (Cobjects* w = findByName(host->firstChild, name, -1))
            setStateBits(w, wstate::kHidden, !shown);
}
} // namespace

void showMainMenu()
{
    showScreenIn("ME_MAIN", 0, desktop().editorBar);
    showScreenIn("TITLEBAR", 0, desktop().editorTitle);
    showGameTitleWidgets(desktop().editorTitle, false);
    gGameOptions.flags3 &= ~optFlags3::brepeatplace;
    layoutMapScreen();
}

void showGameScreen()
{
    ScreenState& s = screenState();
    s.dayDivisor = (gGameOptions.flags2 & optFlags2::dayannual) != 0 ? 365.0f : 1.0f;
    theMapView().setZoom(1.0f);
    DesktopBoxes& d = desktop();
    showScreenIn("GAM_MAIN", 0, d.gameBar);
    showScreenIn("TITLEBAR", 0, d.gameTitle);
    showGameTitleWidgets(d.gameTitle, true);
    showScreenIn("MAPTOOLS", 0, d.gameTools);
    showScreenIn("CHAT", 0, nullptr);
    layoutMapScreen();
}

namespace {
// Puts a host at the rectangle and its screen's root at the host's origin.
void placeHost(Cobjects* host, const plat::Rect& r)
{
    host->obRect[0] = r.left;
    host->obRect[1] = r.top;
    host->obRect[2] = r.right;
    host->obRect[3] = r.bottom;
    if (Cobjects* root = host->firstChild) {
        root->obRect[2] -= root->obRect[0];
        root->obRect[3] -= root->obRect[1];
        root->obRect[0] = root->obRect[1] = 0;
    }
    host->obState |= wstate::kRedraw;
}

int32_t rootWidth(const Cobjects* host) { return host->firstChild ? host->firstChild->obRect[2] - host->firstChild->obRect[0] : 0; }
int32_t rootHeight(const Cobjects* host) { return host->firstChild ? host->firstChild->obRect[3] - host->firstChild->obRect[1] : 0; }
} // namespace

void fitBarToWidth(Cobjects* root, int32_t width)
{
    if (root == nullptr || width <= 0)
        return;
    const int32_t old = root->obRect[2] - root->obRect[0];
    const int32_t dw = width - old;
    root->obRect[2] = root->obRect[0] + width;
    root->obState |= wstate::kRedraw;
    Cobjects* bar = root->firstChild;
    if (dw == 0 || bar == nullptr || bar->obRect[2] - bar->obRect[0] != old)
        return;
    bar->obRect[2] += dw;
    bar->obState |= wstate::kRedraw;
    const int32_t middle = old / 2, near = old / 16;
    for (Cobjects* c = bar->firstChild; c != nullptr; c = c->next) {
        const int32_t centre = (c->obRect[0] + c->obRect[2]) / 2;
        const int32_t shift = std::abs(centre - middle) <= near ? dw / 2 : centre > middle ? dw : 0;
        c->obRect[0] += shift;
        c->obRect[2] += shift;
    }
}

void layoutMapScreen()
{
    DesktopBoxes& d = desktop();
    if (d.root == nullptr)
        return;
    const int32_t w = displayWidth(), h = displayHeight();
    const bool editor = gGameApp.mode == kAppMapEditor;
    Cobjects* bar = editor ? d.editorBar : d.gameBar;
    Cobjects* title = editor ? d.editorTitle : d.gameTitle;
    Cobjects* map = editor ? d.editorMap : d.gameMap;
    // The bottom bar spans the window and ends at its bottom, as high as its root widget;
    // the title bar spans the top. Both are fitted to the window's width.
    const int32_t barHeight = rootHeight(bar);
    fitBarToWidth(bar->firstChild, w);
    placeHost(bar, plat::Rect{0, h - barHeight, w, h});
    const int32_t titleHeight = rootHeight(title);
    fitBarToWidth(title->firstChild, w);
    placeHost(title, plat::Rect{0, 0, w, titleHeight});
    // The map's camera and turn buttons sit over the map's top left corner, under the title.
    if (!editor && d.gameTools != nullptr)
        placeHost(d.gameTools, plat::Rect{8, titleHeight + 6, 8 + rootWidth(d.gameTools), titleHeight + 6 + rootHeight(d.gameTools)});
    // The map area lies between the bars.
    placeHost(map, plat::Rect{0, 0, w, h});
    if (gGameApp.mode == kAppGameRunning || editor)
        createMapAreaWidget(plat::Rect{0, titleHeight, w, std::max(titleHeight + 1, h - barHeight)}, map);
    theMapView().setupCamera();
    (editor ? d.editor : d.game)->obState |= wstate::kRedraw;
}

void releaseScreenGraphics()
{
    delete gGameApp.background;
    gGameApp.background = nullptr;
}

void resetScreenState()
{
    theWorld().setSpeed(0);
    resetSelectionState();
    clearUnitSelection();
    clearMapClickState();
    clearPendingOrder();
    screenInteraction().popupBar = 0;
    screenInteraction().hoverItem = 0;
    clearShownStatusLines();
    endTutorial();
    if (gGameApp.currentScreen != nullptr)
        gGameApp.currentScreen->obState |= wstate::kRedraw;
    gGameApp.requestRefresh();
}

void clearDesktop()
{
    DesktopBoxes& d = desktop();
    releaseMapAreaWidget();
    for (Cobjects* box : {d.start, d.menu, d.lobby, d.gameMap, d.gameBar, d.gameTitle, d.gameTools, d.gameTutorial, d.editorMap,
                          d.editorBar, d.editorTitle})
        if (box != nullptr)
            while (box->firstChild != nullptr)
                detach(box->firstChild);
}

void releaseDesktop()
{
    DesktopBoxes& d = desktop();
    if (d.root == nullptr)
        return;
    clearDesktop();
    if (gGameApp.currentScreen != nullptr && gGameApp.currentScreen != d.root) {
        bool ours = false;
        for (Cobjects* b : {d.start, d.menu, d.lobby, d.game, d.editor})
            ours = ours || b == gGameApp.currentScreen;
        if (ours)
            gGameApp.currentScreen = nullptr;
    }
    d.panel->root = nullptr;
    destroyWidget(d.root);
    delete d.panel;
    d = DesktopBoxes{};
}
