// Popups and their blocker boxes, and the interaction state they share with the frame.
#include "display/popups.h"

#include <algorithm>

#include "core/app_window.h"
#include "display/display.h"
#include "display/interaction.h"
#include "display/widget.h"
#include "display/widget_types.h"
#include "world/sound_cues.h"

namespace {
// Opened and closed on the user-interface thread only.
std::vector<std::string> gOpen;
// Boxes that closePopup has taken off the desktop and not yet deleted; openPopup reaps them before
// it builds its own.
std::vector<Cobjects*> gDeadBoxes;
InteractionState gOwnState;
// Never null: installInteraction falls back to gOwnState when given none, so interaction() needs
// no check.
InteractionState* gState = &gOwnState;

constexpr int kCuePopupOpened = 6, kCuePopupClosed = 7, kCueRefused = 20;

// Takes one entry off the list. The search runs from the back, so of a name listed twice the
// newest entry goes.
void forgetName(CHap* panel)
{
    if (panel == nullptr || panel->name() == nullptr)
        return;
    const auto it = std::find(gOpen.rbegin(), gOpen.rend(), std::string(panel->name()));
    // A reverse iterator's base() lies one past its element. In {A, B, A} the search for A stops
    // at index 2, where it.base() is the end and next(it).base() is index 2.
    if (it != gOpen.rend())
        gOpen.erase(std::next(it).base());
}

// The popup root under a blocker box.
Cobjects* popupUnder(Cobjects* box) { return box != nullptr ? box->firstChild : nullptr; }

// One static panel owns the boxes, so comparing the owner's address is enough to know one.
bool isBlockerBox(const Cobjects* box) { return box != nullptr && box->owner == &popupBlockerPanel(); }

// The root of the newest modal popup on the desktop, or none.
Cobjects* modalPopupRoot()
{
    Cobjects* desktop = interaction().currentScreen;
    for (Cobjects* box = desktop != nullptr ? desktop->lastChild : nullptr; box != nullptr; box = box->previous)
        if (isBlockerBox(box) && (popupFlags(*box) & popflag::kModal) && popupUnder(box) != nullptr)
            return popupUnder(box);
    return nullptr;
}

// Closes the popup of a clicked box, through its panel when it has one so that an overridden
// closePopup runs.
void closeBeside(Cobjects* box)
{
    Cobjects* p = popupUnder(box);
    if (p == nullptr)
        return;
    if (p->owner != nullptr) {
        // With this link cleared, closing brings nothing back although noReturn is false.
        p->owner->replacedPopup = nullptr;
        p->owner->closePopup(false);
    } else {
        closePopup(p, false);
    }
}
} // namespace

InteractionState& interaction() { return *gState; }
void installInteraction(InteractionState* state) { gState = state != nullptr ? state : &gOwnState; }

plat::Rect clientArea()
{
    int32_t w = gAppWindow.displayWidth, h = gAppWindow.displayHeight;
    // Once there is a device the back buffer's size counts, not the size kept with the window.
    if (gDisplay.device != nullptr) {
        w = gDisplay.backBufferWidth;
        h = gDisplay.backBufferHeight;
    }
    return {0, 0, w, h};
}

CHpopupbase& popupBlockerPanel()
{
    static CHpopupbase panel;
    return panel;
}

HRESULT openPopup(Cobjects* root, uint8_t flags, int32_t x, int32_t y, const plat::Rect& box)
{
    InteractionState& ui = interaction();
    Cobjects* desktop = ui.currentScreen;
    // A root with a parent is already in some tree. kExclusive is read from the desktop, where the
    // last popup opened or made modal left its flags.
    if (root == nullptr || desktop == nullptr || root->parent != nullptr ||
        (popupFlags(*desktop) & popflag::kExclusive))
        return E_FAIL;
    if (ui.popupsBarred != nullptr && ui.popupsBarred()) {
        playInterfaceCue(kCueRefused, -1.0f);
        return E_FAIL;
    }
    reapPopupBoxes();
    // closePopup sets this mark just before it brings a replaced popup back: that one opening
    // closes nothing and keeps the panel's own replacedPopup link. Menus also leave the other
    // popups open.
    if (ui.skipCloseOnce) {
        ui.skipCloseOnce = false;
    } else if (!(flags & popflag::kMenu)) {
        // The first popup closed here is remembered in the new one's panel, which is how
        // closePopup later knows what to bring back.
        CHap* replaced = closeTransientPopups();
        if (root->owner != nullptr)
            root->owner->replacedPopup = replaced;
    }
    releasePressedWidget();
    releaseHoverWidget();
    releaseKeyboardFocus();
    playInterfaceCue(kCuePopupOpened, -1.0f);

    auto* blocker = new Cobbox();
    blocker->obFlags = wflag::kClickable;
    blocker->obStyle = 0;
    blocker->obRect[0] = box.left;
    blocker->obRect[1] = box.top;
    blocker->obRect[2] = box.right;
    blocker->obRect[3] = box.bottom;
    // This mark lets closePopup queue the box for deletion.
    blocker->sysFlags = kSysMadeByCode;
    CHpopupbase& blockerPanel = popupBlockerPanel();
    // closeTransientPopups recognises open popups by this flag on the owner of a desktop child.
    blockerPanel.flags |= pflag::kTransient;
    blocker->owner = &blockerPanel;
    popupFlags(*blocker) = flags;
    addChild(root, blocker);

    // Placement in the box: popups taller than the client area less 270 use the whole box,
    // others the client area less 220 (room for the bars at the bottom).
    const int32_t h = root->obRect[3] - root->obRect[1];
    const int32_t w = root->obRect[2] - root->obRect[0];
    const int32_t clientHeight = clientArea().bottom;
    // Example with a client area and box 768 high: a popup of 400 is not above 498, so usable is
    // 548 and y becomes 74; a popup of 600 is, so the whole 768 counts and y becomes 84.
    const int32_t usable = h > clientHeight - 270 ? box.height() : clientHeight - 220;
    if (x == -1)
        x = (box.width() - w) / 2;
    if (y == -1)
        y = (usable - h) / 2;
    root->obRect[0] = x;
    root->obRect[1] = y;
    root->obRect[2] = x + w;
    root->obRect[3] = y + h;

    addChild(blocker, desktop);
    root->obFlags |= wflag::kAlwaysDraw;
    // The count stops at 255.
    if (popupCount(*desktop) < 255)
        ++popupCount(*desktop);
    popupFlags(*desktop) = flags;
    return S_OK;
}

void closePopup(Cobjects* root, bool noReturn)
{
    if (root == nullptr)
        return;
    InteractionState& ui = interaction();
    // These releases come before the blocker test, so they happen even for a root that turns out
    // to be no open popup.
    releasePressedWidget();
    releaseHoverWidget();
    releaseKeyboardFocus();
    Cobjects* desktop = ui.currentScreen;
    Cobjects* box = root->parent;
    // A root that is not on a blocker box is no open popup: the count stays as it is.
    if (!isBlockerBox(box))
        return;
    const bool menu = (popupFlags(*box) & popflag::kMenu) != 0;
    // The root must leave the box first: the box is queued for deletion below only when it has no
    // child left.
    detach(root);
    detach(box);
    if (box->firstChild == nullptr && (box->sysFlags & kSysMadeByCode))
        gDeadBoxes.push_back(box);
    root->obFlags &= ~wflag::kAlwaysDraw;
    if (desktop != nullptr) {
        if (popupCount(*desktop) > 0)
            --popupCount(*desktop);
        popupFlags(*desktop) = 0;
        if (popupCount(*desktop) == 0)
            desktop->obFlags &= ~wflag::kAlwaysDraw;
        desktop->update();
    }
    playInterfaceCue(kCuePopupClosed, -1.0f);
    CHap* panel = root->owner;
    // A menu closed nothing when it opened, so it has nothing to bring back.
    if (!menu && !noReturn && panel != nullptr && panel->replacedPopup != nullptr) {
        CHap* replaced = panel->replacedPopup;
        // Cleared before the reopening, so that the link serves once.
        panel->replacedPopup = nullptr;
        // Must be set before the call below; otherwise openPopup would close the transient popups
        // and overwrite the reopened panel's own link.
        ui.skipCloseOnce = true;
        replaced->openPopup(replaced->showValue, replaced->entryList);
    }
}

CHap* closeTransientPopups()
{
    Cobjects* desktop = interaction().currentScreen;
    if (desktop == nullptr)
        return nullptr;
    // Stays null past a root without an owner, so the result is the panel of the first closed
    // popup that has one.
    CHap* first = nullptr;
    for (Cobjects* c = desktop->firstChild; c != nullptr;) {
        Cobjects* following = c->next;
        // The box c can still be read after the close, because closePopup only queues it for
        // deletion.
        if (c->owner != nullptr && (c->owner->flags & pflag::kTransient) && c->firstChild != nullptr) {
            Cobjects* root = c->firstChild;
            CHap* panel = root->owner;
            if (panel != nullptr)
                panel->closePopup(true);
            else
                closePopup(root, true);
            if (first == nullptr)
                first = panel;
            // Closing may have reopened or removed others: start again from what is left.
            following = c->parent == desktop ? c->next : desktop->firstChild;
        }
        c = following;
    }
    return first;
}

bool makePopupModal(Cobjects* root)
{
    Cobjects* desktop = interaction().currentScreen;
    if (root == nullptr || desktop == nullptr || !isBlockerBox(root->parent) || root->parent->parent != desktop)
        return false;
    // These replace the box's earlier flags, so a menu made modal no longer counts as a menu when
    // closePopup looks at it.
    constexpr uint8_t kModalFlags = popflag::kModal | popflag::kExclusive;
    popupFlags(*root->parent) = kModalFlags;
    popupFlags(*desktop) = kModalFlags;
    return true;
}

CHap* modalPopup()
{
    const Cobjects* root = modalPopupRoot();
    return root != nullptr ? root->owner : nullptr;
}

bool refusedByModalPopup()
{
    if (modalPopupRoot() == nullptr)
        return false;
    playInterfaceCue(kCueRefused, -1.0f);
    return true;
}

void reapPopupBoxes()
{
    // Swapped out first: a box queued while these are being destroyed waits for the next call.
    std::vector<Cobjects*> boxes;
    boxes.swap(gDeadBoxes);
    for (Cobjects* b : boxes) {
        // A box that has a parent or a child again is dropped from the queue without being
        // deleted.
        if (b->parent == nullptr && b->firstChild == nullptr)
            destroyWidget(b);
    }
}

int CHpopupbase::onMessage(uint32_t, uint32_t, int32_t, int32_t message, uint32_t wParam, int32_t lParam,
                           int32_t extra, Cobjects* box, int32_t)
{
    if (box == nullptr)
        return 0;
    InteractionState& ui = interaction();
    const bool modal = (popupFlags(*box) & popflag::kModal) != 0;
    switch (message) {
    case wmsg::kLeftDown:
        if (modal) {
            playInterfaceCue(kCueRefused, -1.0f);
            return 0;
        }
        closeBeside(box);
        return 0;
    case wmsg::kRightDown:
    case wmsg::kMiddleDown:
        if (modal) {
            playInterfaceCue(kCueRefused, -1.0f);
            return 0;
        }
        // The popup goes first, so the handlers below see the desktop without it.
        closeBeside(box);
        if (ui.mouseButton != nullptr)
            ui.mouseButton(uint32_t(message), wParam, int16_t(lParam), int16_t(extra));
        if (ui.mapPassThrough != nullptr)
            ui.mapPassThrough();
        return 0;
    case wmsg::kLeftDouble:
        // Unlike a press, the double click is refused without the sound.
        if (modal)
            return 0;
        closeBeside(box);
        if (ui.mouseButton != nullptr)
            ui.mouseButton(uint32_t(message), wParam, int16_t(lParam), int16_t(extra));
        return 0;
    default:
        return 0;
    }
}

CHap* openScreenPopup(const char* name, int32_t value)
{
    if (name == nullptr)
        return nullptr;
    gOpen.emplace_back(name);
    CHap* panel = findScreen(name);
    if (panel != nullptr)
        panel->openPopup(value, nullptr);
    // Returned whether or not the popup opened: a refusal by openPopup is not passed on.
    return panel;
}

const std::vector<std::string>& openPopups() { return gOpen; }

int closeAllPopups()
{
    closeTransientPopups();
    const int closed = static_cast<int>(gOpen.size());
    gOpen.clear();
    return closed;
}

HRESULT openPopupRoot(CHap* panel, bool atMouse)
{
    if (panel == nullptr)
        return E_FAIL;
    const InteractionState& ui = interaction();
    // kMenu also makes openPopup leave the other popups open.
    if (atMouse)
        return openPopup(panel->root, popflag::kMenu, ui.popupAnchorX, ui.popupAnchorY, clientArea());
    return openPopup(panel->root, 0, -1, -1, clientArea());
}

void closePopupRoot(CHap* panel, bool noReturn)
{
    if (panel == nullptr)
        return;
    // Forgotten first, since closePopup may open the replaced popup before it returns.
    forgetName(panel);
    closePopup(panel->root, noReturn);
}
