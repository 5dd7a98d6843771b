// The shell's screens: desktop boxes, screen cache, menus and the game screen.
#include "screens/shell_screens.h"

#include <algorithm>

#include "core/record_text.h"
#include "display/display.h"
#include "display/drawing.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_types.h"
#include "mapview/map_view.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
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
    }
    findScreen("HAPCACHE");
    gGameApp.tooltipPanel = findScreen("TOOLTIP");
    d.root->obState |= wstate::kRedraw;
    gGameApp.requestRefresh();
}

CHap* showScreenIn(const char* name, int32_t value, Cobjects* box)
{
    CHap* panel = findScreen(name);
    if (panel == nullptr)
        return nullptr;
    if (panel->defaultParent == nullptr)
        panel->resolveDefaultParent();
    Cobjects* parent = panel->defaultParent != nullptr ? panel->defaultParent : box;
    // A shown screen that stays in the same parent is only refreshed.
    if (panel->root != nullptr && panel->root->parent == parent)
        parent = nullptr;
    return showScreen(name, value, parent);
}

void showStartScreen()
{
    DesktopBoxes& d = desktop();
    makeCurrentScreen(d.start);
    showScreenIn("FRAME", 0, d.start);
    // The frame holds the main menu page, unless it showed it itself.
    if (shownPanel("MNU_MAIN") == nullptr)
        showScreenIn("MNU_MAIN", 0, d.start);
}

void showMainMenu()
{
    showScreenIn("ME_MAIN", 0, desktop().editor);
    showScreenIn("TITLEBAR", 0, desktop().editor);
    gGameOptions.flags3 &= ~optFlags3::brepeatplace;
    layoutMapScreen();
}

void showGameScreen()
{
    ScreenState& s = screenState();
    s.dayDivisor = (gGameOptions.flags2 & optFlags2::dayannual) != 0 ? 365.0f : 1.0f;
    theMapView().setZoom(1.0f);
    Cobjects* box = desktop().game;
    showScreenIn("GAM_MAIN", 0, box);
    showScreenIn("TITLEBAR", 0, box);
    showScreenIn("CHAT", 0, box);
    layoutMapScreen();
}

void layoutMapScreen()
{
    const int32_t w = displayWidth(), h = displayHeight();
    Cobjects* box = gGameApp.mode == kAppMapEditor ? desktop().editor : desktop().game;
    int32_t top = 0, bottom = h;
    // The bottom bar spans the window and ends at its bottom, as high as its first widget.
    if (CHap* bar = shownPanel("GAM_MAIN"); bar != nullptr && bar->root->firstChild != nullptr) {
        Cobjects* first = bar->root->firstChild;
        const int32_t height = first->obRect[3] - first->obRect[1];
        bar->root->obRect[0] = 0;
        bar->root->obRect[2] = w;
        bar->root->obRect[3] = h;
        bar->root->obRect[1] = h - height;
        bottom = h - height;
    }
    // The title bar is its first widget's size, centred at the top.
    if (CHap* bar = shownPanel("TITLEBAR"); bar != nullptr && bar->root->firstChild != nullptr) {
        Cobjects* first = bar->root->firstChild;
        const int32_t width = first->obRect[2] - first->obRect[0];
        const int32_t height = first->obRect[3] - first->obRect[1];
        bar->root->obRect[0] = (w - width) / 2;
        bar->root->obRect[1] = 0;
        bar->root->obRect[2] = bar->root->obRect[0] + width;
        bar->root->obRect[3] = height;
        top = height;
    }
    if (box != nullptr && (gGameApp.mode == kAppGameRunning || gGameApp.mode == kAppMapEditor)) {
        // The map area lies under the bars; it is the box's first child so the bars stay above it.
        Cobjects* area = createMapAreaWidget(plat::Rect{0, top, w, std::max(top + 1, bottom)}, box);
        if (area != nullptr && box->firstChild != area) {
            detach(area);
            area->parent = nullptr;
            Cobjects* first = box->firstChild;
            addChild(area, box);
            if (first != nullptr) {
                // addChild appends: move the others after it.
                std::vector<Cobjects*> rest;
                for (Cobjects* c = box->firstChild; c != nullptr; c = c->next)
                    if (c != area)
                        rest.push_back(c);
                for (Cobjects* c : rest) {
                    detach(c);
                    addChild(c, box);
                }
            }
        }
    }
    theMapView().setupCamera();
    if (box != nullptr)
        box->obState |= wstate::kRedraw;
}

void releaseScreenGraphics()
{
    delete gGameApp.background;
    gGameApp.background = nullptr;
}

void resetScreenState()
{
    theWorld().state.speed = 0;
    resetSelectionState();
    clearUnitSelection();
    clearMapClickState();
    clearPendingOrder();
    screenInteraction().popupBar = 0;
    screenInteraction().hoverItem = 0;
    if (gGameApp.currentScreen != nullptr)
        gGameApp.currentScreen->obState |= wstate::kRedraw;
    gGameApp.requestRefresh();
}

void clearDesktop()
{
    DesktopBoxes& d = desktop();
    releaseMapAreaWidget();
    for (Cobjects* box : {d.start, d.menu, d.lobby, d.game, d.editor})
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
