// Keyboard and mouse input of the game application object: keys, Tab and the Escape chain,
// hot keys, characters, buttons with the capture rule and the tutorial gate, the wheel, and
// the per-frame mouse step with edge scrolling, hover and press, auto-repeat and tooltips.
#include <algorithm>
#include <cstring>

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
#include "mapview/map_view.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/key_lock.h"
#include "screens/tutorial.h"
#include "world/game_options.h"
#include "world/sound_cues.h"

namespace {

constexpr uint32_t kKeyTab = 9, kKeyShift = 16, kKeyControl = 17, kKeyAlt = 18, kKeyEscape = 27;
constexpr uint32_t kAutoRepeat = 0x10000000;
constexpr uint32_t kWheelOff = 0x800;                    // a slider that ignores the wheel
constexpr uint8_t kTutorialFree = 98;                     // byte 3 of obUdefxc: passes the gate
constexpr int kCueToggle = 5;

bool isButtonUp(uint32_t message) { return message == 514 || message == 517 || message == 520 || message == 524; }

// The button a press, double click or release belongs to: 0 left, 1 right, 2 middle, 3 side;
// -1 for other messages.
int buttonOf(uint32_t message)
{
    switch (message) {
    case wmsg::kLeftDown: case wmsg::kLeftUp: case wmsg::kLeftDouble: return 0;
    case wmsg::kRightDown: case wmsg::kRightUp: case wmsg::kRightDouble: return 1;
    case wmsg::kMiddleDown: case wmsg::kMiddleUp: case wmsg::kMiddleDouble: return 2;
    case wmsg::kXDown: case wmsg::kXUp: case wmsg::kXDouble: return 3;
    default: return -1;
    }
}

// Whether the widget belongs to an open popup (a map menu) or its blocker box.
bool insidePopup(const Cobjects* w)
{
    for (; w != nullptr; w = w->parent)
        if (w->owner == &popupBlockerPanel())
            return true;
    return false;
}

// Later than `base` plus `interval` on the wrapping tick count.
bool later(uint32_t now, uint32_t base, uint32_t interval) { return int32_t(now - (base + interval)) > 0; }

} // namespace

int hotkeyModeIndex(uint32_t mode)
{
    if (mode == kAppGameRunning)
        return 0;
    if (mode == kAppMapEditor)
        return 1;
    return 2;
}

int hotkeyModifierIndex(bool shift, bool control, bool alt)
{
    if (shift && control)
        return 4;
    if (alt)
        return 3;
    if (shift)
        return 2;
    if (control)
        return 1;
    return 0;
}

CHap& hotkeyPanel()
{
    static CHap panel;
    return panel;
}

Cobjects& hotkeyWidget()
{
    static Cobbox* box = [] {
        auto* b = new Cobbox();
        b->obStyle = 1;
        b->obState |= wstate::kRedraw;
        return b;
    }();
    return *box;
}

intptr_t GameApp::onKeyDown(uint32_t key)
{
    AppWindow& app = gAppWindow;
    ScreenInteraction& screens = screenInteraction();
    hotkeyTookKey = false;
    if (screens.tutorialRunning) {
        if (key == kKeyEscape)
            returnToMenu();
        return 1;
    }
    resetHover();
    const bool shift = keyHeld(kKeyShift), control = keyHeld(kKeyControl), alt = keyHeld(kKeyAlt);
    // A field clicked into is pressed and has the keyboard while the pointer rests on it: it
    // hears the key once, below, so that a caret key moves one character and Delete takes one.
    if (app.pressedWidget != nullptr && app.pressedWidget != app.focusWidget)
        app.pressedWidget->onMessage(wmsg::kKeyDown, key, 0, 0);
    if (key == kKeyTab) {
        Cobjects* pressed = app.pressedWidget;
        if (pressed != nullptr && pressed != mapAreaWidget) {
            Cobjects* candidate = shift ? pressed->previous : pressed->next;
            releasePressedWidget();
            if (candidate != nullptr && !(candidate->obFlags & wflag::kNoPress))
                pressWidget(candidate, 0, 0, 0);
        }
    } else if (key == kKeyEscape) {
        // A modal popup (the end of a game) waits for its answer: Escape is refused, as a
        // click beside it is, and undoes nothing under it.
        if (refusedByModalPopup())
            return 1;
        if (screens.unitSelection) {
            closeTransientPopups();
            clearUnitSelection();
            return 1;
        }
        if (screens.mapClickPending) {
            clearMapClickState();
            return 1;
        }
        if (screens.orderPending) {
            clearPendingOrder();
            return 1;
        }
        if (currentScreen != nullptr && popupCount(*currentScreen) != 0) {
            closeTransientPopups();
            return 1;
        }
    }
    if (app.focusWidget != nullptr) {
        app.focusWidget->onMessage(wmsg::kKeyDown, key, 0, 0);
        return 1;
    }
    if (gKeyLock)
        return 1;
    const HotkeyRecord& record =
        gHotkeys[hotkeyModeIndex(mode)][hotkeyModifierIndex(shift, control, alt)][key % kHotkeyCodes];
    // The arrow keys (and the keypad's) scroll the map unless a hot key claims them.
    if (record.action == 0 && (mode == kAppMapEditor || mode == kAppGameRunning) && theMapView().scrollByKey(key))
        return 1;
    if (record.action != 0) {
        Cobjects& w = hotkeyWidget();
        w.obUdef = record.value;
        freeRecordText(w.obUdefxp);
        const char* text = recordText(record.text);
        w.obUdefxp = text != nullptr ? newRecordText(text) : 0;
        w.obAction = record.action;
        w.sysFlags |= kSysOwnsExtraText;
        hotkeyTookKey = true;
        hotkeyPanel().activateWidget(&w);
    }
    return 1;
}

intptr_t GameApp::onKeyUp(uint32_t key)
{
    hotkeyTookKey = false;   // its character, if it has one, came before the release
    if (mode != kAppGameRunning || key != kKeyControl || currentScreen == nullptr)
        return 1;
    // The newest popup (a tutorial's panel may lie over it).
    Cobjects* box = currentScreen->lastChild;
    while (box != nullptr && !(box->owner != nullptr && (box->owner->flags & pflag::kTransient)))
        box = box->previous;
    if (box != nullptr && box->firstChild != nullptr && box->firstChild->owner != nullptr)
        box->firstChild->owner->notify(1, 0);
    return 1;
}

intptr_t GameApp::onChar(uint32_t character)
{
    // A key does one thing: the character of a key that ran a hot key reaches no field,
    // whichever has the keyboard by now.
    if (hotkeyTookKey) {
        hotkeyTookKey = false;
        return 1;
    }
    const AppWindow& app = gAppWindow;
    Cobjects* target = app.focusWidget != nullptr ? app.focusWidget : app.pressedWidget;
    if (target != nullptr)
        target->onMessage(wmsg::kChar, character, 0, 0);
    return 1;
}

intptr_t GameApp::onMouseButton(uint32_t message, uintptr_t wParam, int16_t x, int16_t y)
{
    const intptr_t result = routeMouseButton(message, wParam, x, y);
    // A hold lasts while its button is down, whatever its release reached: a slider or a map
    // area gone since the press leaves no confined or hidden cursor behind. wParam holds the
    // buttons still down.
    if (isButtonUp(message))
        endReleasedHolds(uint32_t(wParam));
    return result;
}

void GameApp::endReleasedHolds(uint32_t buttons)
{
    if (!(buttons & kMouseLeft)) {
        // Nothing drags on with the left button up: a motion moves no slider.
        if (Cobjects* pressed = gAppWindow.pressedWidget)
            pressed->obState &= ~wstate::kHeld;
        if (cursorHeld())
            releaseHeldCursor();
    }
    endMapHolds(buttons);
}

intptr_t GameApp::routeMouseButton(uint32_t message, uintptr_t wParam, int16_t x, int16_t y)
{
    AppWindow& app = gAppWindow;
    resetHover();
    // The pointer is where the button message says, at once: the frame reads it only after
    // its refresh, and a refresh that comes between the two presses of a double click must
    // know the pointer is over the list it clicks (the mail list keeps its rows while it is).
    lastMouseX = popupAnchorX = x;
    lastMouseY = popupAnchorY = y;
    const int button = buttonOf(message);
    if (isButtonUp(message)) {
        // A release ends where its press began: the widget that took the press hears it,
        // wherever the pointer is now (a drag it started ends, its capture is let go). The
        // pressed widget hears it as before; either may be gone after the other's call (the
        // records clear themselves when a widget is destroyed).
        intptr_t result = 0;
        bool delivered = false;
        if (Cobjects* pressed = app.pressedWidget) {
            delivered = true;
            const bool same = button >= 0 && app.pressTargets[button] == pressed;
            if (same)
                app.pressTargets[button] = nullptr;
            result = pressed->onMouse(int32_t(message), uint32_t(wParam), x, y);
        }
        if (button >= 0 && app.pressTargets[button] != nullptr) {
            Cobjects* target = app.pressTargets[button];
            app.pressTargets[button] = nullptr;
            delivered = true;
            result = target->onMouse(int32_t(message), uint32_t(wParam), x, y);
        }
        if (delivered)
            return result;
    }
    if ((message == wmsg::kLeftDown || message == wmsg::kLeftDouble) && app.focusWidget != nullptr)
        releaseKeyboardFocus();
    Cobjects* w = hitTest(currentScreen, x, y, -1, false);
    if (w == nullptr)
        return 0;
    ScreenInteraction& screens = screenInteraction();
    TutorialStep* step = screens.tutorialRunning ? screens.tutorialStep : nullptr;
    bool tutorialPassed = false;
    if (step != nullptr && w->obUdefxc[3] != kTutorialFree) {
        if (tutorialStepOnMap()) {
            // A step waiting for something done on the map lets the map and its menus have
            // their clicks; it moves on once that is done (advanceTutorialOnMap).
            if (w != mapAreaWidget && !insidePopup(w))
                return 0;
        } else {
            const bool matches = tutorialStepTakes(*step, *w);
            // A step marked free lets the other clicks through while it waits for its own.
            if (!matches && step->values[kTutorialFreeValue] == 0)
                return 0;
            tutorialPassed = matches;
        }
    }
    pointedWidget = w;
    if (w->obState & wstate::kInactive) {
        releasePressedWidget();
        return 0;
    }
    if ((w->obFlags & wflag::kToggle) && (message == wmsg::kLeftDown || message == wmsg::kLeftDouble))
        playInterfaceCue(kCueToggle, -1.0f);
    if (button >= 0 && !isButtonUp(message))
        app.pressTargets[button] = w;
    // The widget may be deleted by its own click (a popup's blocker box): nothing of it is
    // read after the call.
    const intptr_t result = w->onMouse(int32_t(message), uint32_t(wParam), x, y);
    if (tutorialPassed && screens.tutorialStep == step && step->next != nullptr)
        screens.tutorialStep = static_cast<TutorialStep*>(step->next);
    return result;
}

namespace {

bool isList(const Cobjects* w) { return w != nullptr && (w->type == 19 || w->type == 23); }

// The topmost shown list at the point that holds more lines than it shows, clicks through it
// or not (the chat's lines over the map let the clicks through to the map).
Coblistbox* overflowingListAt(Cobjects* widget, int32_t x, int32_t y)
{
    if (widget == nullptr || widget->hidden())
        return nullptr;
    for (Cobjects* c = widget->lastChild; c != nullptr; c = c->previous)
        if (Coblistbox* found = overflowingListAt(c, x, y))
            return found;
    if (!isList(widget))
        return nullptr;
    auto* list = static_cast<Coblistbox*>(widget);
    const plat::Rect r = absoluteRect(list);
    const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    return inside && list->rowsHeight() > list->rowArea().height() ? list : nullptr;
}

} // namespace

// The wheel turns what lies under its own point, as it is when the wheel turns: the hover
// widget is the last frame's, and a pointer that has just come onto a list must not zoom the
// map under it. The map takes the wheel only over the map.
intptr_t GameApp::onMouseWheel(uintptr_t wParam, int16_t x, int16_t y)
{
    resetHover();
    Cobjects* w = hitTest(currentScreen, x, y, -1, false);
    if (w == nullptr || w == mapAreaWidget) {
        if (Coblistbox* lines = overflowingListAt(currentScreen, x, y))
            w = lines;
    }
    if (w == nullptr || (w->obState & wstate::kInactive))
        return 0;
    if (w == mapAreaWidget && mode != kAppMapEditor && mode != kAppGameRunning)
        return 0;
    if (w->type == 21) {
        // A slider under the wheel becomes the hover and the pressed widget, as a press on it
        // would make it; one that ignores the wheel takes nothing.
        if (w->obFlags & kWheelOff)
            return 0;
        if (!(w->obFlags & wflag::kNoPress)) {
            hoverWidget(w, uint32_t(wParam), x, y);
            pressWidget(w, uint32_t(wParam), x, y);
        }
    } else {
        // A list's own parts (its scroll bar's arrows, the strips over and under its rows, its
        // header) turn the list.
        for (Cobjects* around = w->parent; around != nullptr; around = around->parent)
            if (isList(around)) {
                w = around;
                break;
            }
    }
    return w->onMessage(wmsg::kWheel, uint32_t(wParam), x, y);
}

int GameApp::updateMouse(uint32_t buttons, int32_t x, int32_t y)
{
    AppWindow& app = gAppWindow;
    MapView& view = theMapView();
    const bool leftDown = (buttons & 1) != 0;
    // A release the window never passed on (the pointer let go while another window had it)
    // ends the holds of the buttons that are up all the same.
    endReleasedHolds(buttons);
    if ((mode == kAppMapEditor || mode == kAppGameRunning) && !(frameFlags & 1) && !view.dragging &&
        !edgeScrollLock) {
        const int32_t sx = x + app.clientRect[0], sy = y + app.clientRect[1];
        const float s = 20.0f * gGameOptions.mapscrollspeed * view.zoom;
        const float dx = sx <= app.windowRect[0] ? -s : sx >= app.windowRect[2] - 1 ? s : 0.0f;
        const float dy = sy <= app.windowRect[1] ? -s : sy >= app.windowRect[3] - 1 ? s : 0.0f;
        if (dx != 0.0f || dy != 0.0f) {
            view.cameraX += dx;
            view.cameraY += dy;
            view.clampCamera();
            view.redrawRequests[0] = view.redrawRequests[1] = 1;
            frameFlags |= 1;
        }
    }
    hoveredValue = 0;
    Cobjects* pressed = app.pressedWidget;
    Cobjects* w = pressed != nullptr && (pressed->obState & wstate::kHeld) ? pressed
                                                                            : hitTest(currentScreen, x, y, -1, false);
    if (pointerMoved)
        pointedWidget = w;
    if (w == nullptr) {
        hideTooltip();
        if (pressed != nullptr) {
            pressed->obState &= ~wstate::kHovered;
            pressed->update();
            app.pressedWidget = nullptr;
            pressed->onMessage(wmsg::kReleased, 0, 0, 0);
        }
        if (app.hoverWidget != nullptr && (app.hoverWidget->obFlags & (wflag::kDragSource | wflag::kHoverLook)))
            releaseHoverWidget();
        return 1;
    }
    const uint32_t flags = w->obFlags;
    const bool drag = (flags & wflag::kDragSource) != 0;
    bool repeating = false;
    if (flags & kAutoRepeat) {
        const uint32_t* delays = gGameOptions.opdelaysms;
        const uint32_t interval = leftDown ? (drag ? delays[1] / 4 : delays[0]) : (drag ? delays[1] : 0);
        if (interval != 0 && (w->on() || drag)) {
            repeating = true;
            if (later(now, lastClickTime(), interval)) {
                w->setState(w->obState & ~wstate::kOn, false, nullptr, 0, 0, 0, 0, false);
                w->onMouse(wmsg::kLeftDown, buttons, x, y);
            }
        }
    }
    if (!repeating) {
        if (drag) {
            if (w != app.pressedWidget) {
                if (!(flags & wflag::kNoPress)) {
                    hoverWidget(w, buttons, x, y);
                    pressWidget(w, buttons, x, y);
                }
                if (!w->on() && (flags & (wflag::kToggle | wflag::kClickable)))
                    w->onMouse(wmsg::kLeftDown, buttons, x, y);
            }
        } else if (flags & wflag::kHoverLook) {
            if (w != app.hoverWidget && !(flags & wflag::kNoPress))
                hoverWidget(w, buttons, x, y);
        } else if (app.hoverWidget != nullptr &&
                   (app.hoverWidget->obFlags & (wflag::kDragSource | wflag::kHoverLook))) {
            releaseHoverWidget();
        }
    }
    if (w == app.hoverWidget)
        w->onMessage(wmsg::kMouseMove, buttons, x, y);
    if (w == app.pressedWidget)
        w->onMessage(wmsg::kMouseMove, buttons, x, y);
    else
        releasePressedWidget();
    if (leftDown || view.dragging) {
        hideTooltip();
        return 1;
    }

    // Tooltips.
    w->obState &= ~wstate::kHeld;
    hoveredValue = w->obUdef;
    Cobjects* tip = w;
    if (w->type == 19) {
        auto* list = static_cast<Coblistbox*>(w);
        if (list->rows != nullptr) {
            const plat::Rect area = list->rowArea();
            const plat::Rect rows = absoluteRect(list->rows);
            // The row container's own coordinates, scrolled.
            const int32_t px = x - area.left + rows.left, py = y - area.top + rows.top + list->offset;
            Cobjects* r1 = hitTest(list->rows, px, py, 2, true);
            Cobjects* r2 = hitTest(list->rows, px, py, -1, true);
            // A row with a tip of its own (a row showing a name cut to the list's width tells
            // the whole name) gives it in place of the list's.
            const auto ownTip = [](const Cobjects* row) {
                return row != nullptr && (row->toolTip != 0 || cutTextTip(*row) != nullptr);
            };
            if (ownTip(r2))
                tip = r2;
            else if (ownTip(r1))
                tip = r1;
            if (r1 != nullptr && r1->parent != nullptr)
                hoveredValue = r1->parent->obUdef;
        }
    }
    // A tip shown for another widget than the one under the pointer goes at once (the
    // screen changed under a resting pointer, or the widget went).
    if (tooltipShowing && tooltipWidget != tip)
        hideTooltip();
    const bool screens = (tip->obFlags & wflag::kTooltipScreens) != 0;
    int index = 0;
    if ((tip->obState & wstate::kMarker) && tip->toolTipGrid != 0)
        index = 2;
    else if (tip->on() && tip->toolTipSel != 0)
        index = 1;
    const TextHandle handles[3] = {tip->toolTip, tip->toolTipSel, tip->toolTipGrid};
    const char* text = recordText(handles[index]);
    // A text cut to its box tells its whole as its tip.
    if (const char* whole = cutTextTip(*tip); whole != nullptr && !screens)
        text = whole;
    CHap* tipScreen = screens ? tip->tooltipScreens[index] : nullptr;
    const bool hasTip = screens ? tipScreen != nullptr : (text != nullptr && *text != '\0');
    const uint32_t rest = gGameOptions.opdelaysms[screens ? 3 : 2];
    if (!hasTip || rest == 0 || !later(now, lastMouseMoveTime, rest) || w != pointedWidget)
        return 1;
    if (tooltipShowing && tooltipWidget == tip)
        return 1;   // shown already, sized and placed
    tooltipWidget = tip;
    if (screens) {
        // The screen's value would carry the widget; a 32-bit value cannot hold it here, so
        // its hooks find it as the tooltip widget.
        tipScreen->show(0, nullptr);
        tooltipRoot = tipScreen->root;
    } else {
        if (tooltipPanel == nullptr)
            return 1;
        tooltipPanel->show(0, nullptr);
        tooltipRoot = tooltipPanel->root;
        Cobjects* label = nullptr;
        walkTree(tooltipRoot, -1, [&label](Cobjects* c) {
            if (label == nullptr && c->type == 3)
                label = c;
        });
        if (label != nullptr) {
            label->setText(text, false);
            fitTooltipToText(*tooltipRoot, *label, clientArea().width());
        }
    }
    if (tooltipRoot == nullptr)
        return 1;
    placeTooltip(*tooltipRoot, absoluteRect(w), lastMouseX, lastMouseY, clientArea());
    tooltipShowing = true;
    return 1;
}

void GameApp::hideTooltip()
{
    if (!tooltipShowing && tooltipRoot == nullptr)
        return;
    tooltipShowing = false;
    tooltipWidget = nullptr;
    tooltipRoot = nullptr;
    // What the tip covered is drawn again.
    if (currentScreen != nullptr)
        currentScreen->obState |= wstate::kRedraw;
}

void fitTooltipToText(Cobjects& root, Cobjects& label, int32_t maxWidth)
{
    const char* text = label.type == 3 || label.type == 17 ? textOf(static_cast<Cobstring*>(&label)) : nullptr;
    const FontRecord* font = gStyles[label.obStyle & 0xFF].font != 0 ? fontForSlot(int(gStyles[label.obStyle & 0xFF].font) - 1) : nullptr;
    int32_t width = 0, height = 0;
    if (text == nullptr || font == nullptr || failed(measureText(*text != '\0' ? text : " ", font, width, height)))
        return;
    width += 1;
    // The label keeps its place in the box, with the same margin on the right and below.
    const int32_t marginX = label.obRect[0], marginY = label.obRect[1];
    const int32_t boxWidth = std::min(width + 2 * marginX, std::max(maxWidth, 2 * marginX + 1));
    const int32_t boxHeight = std::max(height, label.obRect[3] - label.obRect[1]) + 2 * marginY;
    label.obRect[2] = label.obRect[0] + boxWidth - 2 * marginX;
    label.obRect[3] = label.obRect[1] + boxHeight - 2 * marginY;
    root.obRect[2] = root.obRect[0] + boxWidth;
    root.obRect[3] = root.obRect[1] + boxHeight;
}

void placeTooltip(Cobjects& root, const plat::Rect& widget, int32_t mouseX, int32_t mouseY, const plat::Rect& client)
{
    // Below the widget it describes, from the pointer's column; above it when there is no
    // room below. A tall widget (a list, the map) is not covered around the pointer: the tip
    // goes under the pointer's own height instead.
    constexpr int32_t kPointerHeight = 22, kGap = 2, kTallWidget = 64;
    plat::Rect anchor = widget;
    if (anchor.height() > kTallWidget || anchor.height() <= 0)
        anchor = plat::Rect{mouseX, mouseY - kPointerHeight / 2, mouseX + 1, mouseY + kPointerHeight};
    int32_t* r = root.obRect;
    const int32_t width = r[2] - r[0], height = r[3] - r[1];
    int32_t left = mouseX, top = anchor.bottom + kGap;
    if (top + height > client.bottom)
        top = anchor.top - kGap - height;
    if (left + width > client.right)
        left = client.right - width;
    if (left < client.left)
        left = client.left;
    if (top < client.top)
        top = client.top;
    r[0] = left;
    r[1] = top;
    r[2] = left + width;
    r[3] = top + height;
}
