// The widget base: tree operations, state changes and exclusive groups, mouse and
// pseudo-messages, press, hover and focus, drawing and hit testing of a tree.
#include "display/widget.h"

#include <cstring>

#include "core/app_window.h"
#include "display/display.h"
#include "display/drawing.h"
#include "display/fonts.h"
#include "display/interaction.h"
#include "display/panel.h"
#include "display/styles.h"
#include "platform/clock.h"

namespace {
// Runs the widget tree and the state its widgets share. A click enters at onMouse, which may press
// the widget, changes its bits through setState and then reports to the owning panel; setState is
// where exclusive siblings are switched off and the panel hears of changes. update marks a widget,
// and the ancestors that show through it, for redraw, and drawTree later paints what is marked. At
// most one pressed, one hovered and one focused widget is held in gAppWindow, so the functions
// that set them release the old one first and the destructor clears them.
uint32_t gLastClick = 0;
bool gForceFullRedraw = false;

// Only the first 12 characters count, so BUTTONPANEL01 and BUTTONPANEL02 match; a null name
// matches nothing, not even another null.
bool namesMatch(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && std::strncmp(a, b, 12) == 0;
}
} // namespace

Cobjects::Cobjects(int type, uint32_t defaultFlags)
{
    std::memset(static_cast<WidgetDef*>(this), 0, sizeof(WidgetDef));
    this->type = static_cast<uint16_t>(type);
    obStyle = type;
    obFlags = defaultFlags;
    obState = wstate::kRedraw;
}

Cobjects::~Cobjects()
{
    forgetReadWidget(this);
    // Another panel's tree shown inside this widget (its root: an embedded panel, the minimap's
    // picture) belongs to that panel: it is only taken out, so that the panel keeps a live root.
    while (Cobjects* child = firstChild) {
        if (child->owner != nullptr && child->owner != owner && child->owner->root == child)
            detach(child);
        else
            destroyWidget(child);
    }
    // These shared pointers outlive the widget; one left set would let later event handling reach
    // freed memory.
    if (gAppWindow.pressedWidget == this)
        gAppWindow.pressedWidget = nullptr;
    if (gAppWindow.hoverWidget == this)
        gAppWindow.hoverWidget = nullptr;
    if (gAppWindow.focusWidget == this)
        gAppWindow.focusWidget = nullptr;
    for (Cobjects*& target : gAppWindow.pressTargets)
        if (target == this)
            target = nullptr;
    if (interaction().pointedWidget == this)
        interaction().pointedWidget = nullptr;
    // Every text handle is private to its widget (clones copy them), so all are freed here.
    for (TextHandle* h : {&obName, &obUdefxp, &toolTip, &toolTipSel, &toolTipGrid, &hapname})
        freeRecordText(*h);
    // Only these types carry further texts. copyInto duplicates the same ones, so a change here
    // must be made there too.
    if (type == 3 || type == 17) {
        freeRecordText(u.text.teText);
        freeRecordText(u.text.teTextSel);
        freeRecordText(u.text.teTmplt);
    } else if (type == 19 || type == 23) {
        freeRecordText(u.list.headerhap);
    }
}

void Cobjects::draw(const plat::Rect*)
{
    // Cleared before the panel draws, so a redraw it asks for while drawing survives to the next
    // pass.
    obState &= ~wstate::kRedraw;
    if ((obFlags & wflag::kOwnerDraw) && owner != nullptr)
        owner->drawWidget(this);
}

// Replaces the whole state word, so callers pass the current bits with their change worked in.
// Redraw follows only a real change, and the panel is told only when notify is set. The returned
// value can contain kRedraw, which update adds.
uint32_t Cobjects::setState(uint32_t state, bool drawNow, const plat::Rect* clip, int32_t message, uint32_t,
                            int32_t, int32_t, bool notify)
{
    const uint32_t old = obState;
    if ((obFlags & wflag::kExclusive) && !(old & wstate::kOn) && (state & wstate::kOn) && parent != nullptr) {
        for (Cobjects* c = parent->firstChild; c != nullptr; c = c->next) {
            // Siblings go off before this one goes on, so their change reports arrive first. The
            // nested call does not repeat this loop: it clears kOn, and the loop needs kOn set.
            if (c != this && (c->obFlags & wflag::kExclusive) && c->on())
                c->setState(c->obState & ~wstate::kOn, false, nullptr, 0, 0, 0, 0, notify);
        }
    }
    if (state != obState) {
        obState = state;
        update();
        if (drawNow)
            draw(clip);
    }
    if (owner != nullptr && notify) {
        const bool switchedOn = !(old & wstate::kOn) && (state & wstate::kOn);
        // A left click activates even when kOn stays as it was, so clicking the chosen member of
        // an exclusive group is reported again.
        if (switchedOn || message == wmsg::kLeftDown || message == wmsg::kLeftDouble) {
            owner->activateWidget(this);
            if ((obFlags & wflag::kExclusive) && parent != nullptr && (parent->obFlags & wflag::kRadioGroup)) {
                // The group takes the child's obUdef before its panel is told, so the panel reads
                // the new value: a child with obUdef 3 makes the group's getValue return 3.
                parent->groupValue = obUdef;
                if (parent->owner != nullptr)
                    parent->owner->onWidgetChanged(parent);
            }
        }
        if ((old ^ state) & wstate::kOn)
            owner->onWidgetChanged(this);
    }
    return obState;
}

int Cobjects::onMouse(int32_t message, uint32_t wParam, int32_t lParam, int32_t extra)
{
    AppWindow& app = gAppWindow;
    switch (message) {
    case wmsg::kLeftDown:
    case wmsg::kLeftDouble: {
        gLastClick = plat::tickCount();
        if (app.pressedWidget != nullptr && app.pressedWidget != this) {
            releasePressedWidget();
            // Moves the recorded time 250 ticks ahead when the click took the press from another
            // widget; a click at 1000 is then reported as 1250 by lastClickTime.
            if (!(obFlags & wflag::kDragSource))
                gLastClick += 250;
        }
        const bool mayPress = !(obFlags & wflag::kNoPress);
        // With nothing pressed yet, a drag source is only pressed: it gets no held bit and no
        // toggle. The break still leads to the owner's onMessage below.
        if (app.pressedWidget == nullptr && (obFlags & wflag::kDragSource) && message == wmsg::kLeftDown) {
            if (mayPress)
                pressWidget(this, wParam, lParam, extra);
            break;
        }
        obState |= wstate::kHeld;
        if (obFlags & wflag::kToggle) {
            if (mayPress)
                pressWidget(this, wParam, lParam, extra);
            const bool exclusive = obFlags & wflag::kExclusive;
            // Clicking an exclusive widget can only switch it on, unless kClickToggles is set; a
            // plain toggle flips at each click.
            const bool toggles = !exclusive || (obFlags & wflag::kClickToggles);
            const uint32_t next = toggles ? (obState ^ wstate::kOn) : (obState | wstate::kOn);
            setState(next, false, nullptr, message, wParam, lParam, extra, true);
        } else if (obFlags & wflag::kPush) {
            if (mayPress)
                pressWidget(this, wParam, lParam, extra);
        } else if (obFlags & (wflag::kExclusive | wflag::kClickable)) {
            if (mayPress)
                pressWidget(this, wParam, lParam, extra);
            if (owner != nullptr)
                owner->activateWidget(this);
        }
        if (message == wmsg::kLeftDouble && owner != nullptr)
            owner->onWidgetDoubleClick(this);
        break;
    }
    case wmsg::kLeftUp:
        if (obFlags & wflag::kMomentary)
            setState(obState & ~wstate::kOn, false, nullptr, 0, 0, 0, 0, true);
        obState &= ~wstate::kHeld;
        break;
    case wmsg::kRightDown:
        if (app.pressedWidget != nullptr && app.pressedWidget != this)
            releasePressedWidget();
        if ((obFlags & (wflag::kToggle | wflag::kPush | wflag::kExclusive | wflag::kClickable)) && owner != nullptr)
            owner->onWidgetRightClick(this);
        break;
    case wmsg::kRightDouble:
    case wmsg::kMiddleDown:
    case wmsg::kMiddleDouble:
        if (app.pressedWidget != nullptr && app.pressedWidget != this)
            releasePressedWidget();
        break;
    default:
        break;
    }
    if (owner != nullptr)
        owner->onMessage(obState, obState, obUdef, message, wParam, lParam, extra, this, 0);
    return 0;
}

// Tells the panel first, then applies its own handling. The result is 0 for key-down, mouse-move
// and wheel messages and 1 for the rest.
int Cobjects::onMessage(int32_t message, uint32_t wParam, int32_t lParam, int32_t extra)
{
    if (owner != nullptr)
        owner->onMessage(obState, obState, obUdef, message, wParam, lParam, extra, this, 0);
    if (message == wmsg::kKeyDown || message == wmsg::kMouseMove || message == wmsg::kWheel)
        return 0;
    if (message == wmsg::kReleased) {
        // Losing the press switches a momentary widget off, and the panel is told of the change.
        if (obFlags & wflag::kMomentary)
            setState(obState & ~wstate::kOn, false, nullptr, 0, 0, 0, 0, true);
        obState &= ~(wstate::kHovered | wstate::kHeld);
        if (owner != nullptr) {
            owner->onWidgetReleased(this);
            if (owner->root == this)
                owner->slot9();
        }
    } else if (message == wmsg::kPressed) {
        if (owner != nullptr)
            owner->onWidgetPressed(this);
    }
    return 1;
}

void Cobjects::toggle()
{
    setState(obState ^ wstate::kOn, false, nullptr, 0, 0, 0, 0, true);
}

// Whatever shows through a see-through widget, or from behind a hidden one, must be repainted too,
// so the mark climbs until it reaches an opaque, visible ancestor or the root. drawTree then
// repaints the visible widgets beneath a marked one.
void Cobjects::update()
{
    obState |= wstate::kRedraw;
    if ((!isOpaque() || hidden()) && parent != nullptr)
        parent->update();
}

bool Cobjects::isOpaque() const
{
    // The mask keeps the index within the 256 styles. Only the off colour's alpha is looked at:
    // with a filled kind, 0xFF203040 is opaque and 0x80203040 is not.
    const StyleRecord& s = gStyles[obStyle & 0xFF];
    return s.kind != 1 && (s.fillColour[0] >> 24) == 0xFF;
}

void Cobjects::resolve()
{
    if (obFlags & wflag::kTooltipScreens) {
        const TextHandle tips[3] = {toolTip, toolTipSel, toolTipGrid};
        for (int i = 0; i < 3; ++i) {
            const char* n = recordText(tips[i]);
            // A tooltip screen named after the widget's own panel would load itself again.
            tooltipScreens[i] = n != nullptr && *n != '\0' ? findScreen(n) : nullptr;
        }
    }
    if (obUdefxp != 0)
        sysFlags |= kSysOwnsExtraText;
    readState = obState;
    parent = nullptr;
    owner = findScreen(recordText(hapname));
    if (owner == nullptr)
        return;
    // The first widget resolved for a panel becomes its root, so the root must come before its
    // children.
    if (owner->root == nullptr) {
        owner->root = this;
        return;
    }
    if (obSyspar != 0) {
        // The parent is looked up among widgets already attached, so parents must be resolved
        // before their children; otherwise the widget stays without a parent.
        if (Cobjects* p = findByNumber(owner->root, obSyspar, -1))
            addChild(this, p);
    }
}

// Expects a freshly made target: handles already in it are overwritten, not freed. Tree links are
// not copied, so the copy belongs to the same panel but hangs nowhere yet.
void Cobjects::copyInto(Cobjects& c) const
{
    std::memcpy(static_cast<WidgetDef*>(&c), static_cast<const WidgetDef*>(this), sizeof(WidgetDef));
    c.owner = owner;
    c.popupWord[0] = popupWord[0];
    std::memcpy(c.popupWord, popupWord, sizeof popupWord);
    c.groupValue = groupValue;
    c.sysFlags = kSysMadeByCode | (sysFlags & kSysOwnsExtraText);
    std::memcpy(c.tooltipScreens, tooltipScreens, sizeof tooltipScreens);
    // Texts are private to each widget.
    for (TextHandle* h : {&c.obName, &c.obUdefxp, &c.toolTip, &c.toolTipSel, &c.toolTipGrid, &c.hapname}) {
        // After the memcpy the handle still names the source's text. It must be replaced by a new
        // one, or both destructors would free the same text.
        const char* t = recordText(*h);
        *h = t != nullptr ? newRecordText(t) : 0;
    }
    if (type == 3 || type == 17) {
        for (TextHandle* h : {&c.u.text.teText, &c.u.text.teTextSel, &c.u.text.teTmplt}) {
            const char* t = recordText(*h);
            *h = t != nullptr ? newRecordText(t) : 0;
        }
    } else if (type == 19 || type == 23) {
        const char* t = recordText(c.u.list.headerhap);
        c.u.list.headerhap = t != nullptr ? newRecordText(t) : 0;
    }
}

Cobjects* Cobjects::clone() const
{
    auto* c = new Cobjects(type, obFlags);
    copyInto(*c);
    return c;
}

void Cobjects::setIntValue(int32_t value, bool notify) { setOn(value, notify); }

// A group answers with the value its children store through setState; other widgets answer with
// the raw kOn bit.
int32_t Cobjects::getValue() const
{
    return (obFlags & wflag::kRadioGroup) ? groupValue : int32_t(obState & wstate::kOn);
}

float Cobjects::getFloat() const { return 0.0f; }

void Cobjects::setFloat(float, bool notify)
{
    update();
    if (owner != nullptr && notify)
        owner->onWidgetChanged(this);
}

void Cobjects::setOn(int32_t value, bool notify)
{
    if (!(obFlags & wflag::kRadioGroup)) {
        const bool want = value != 0;
        // Setting the state it already has is silent: no redraw and no report, even with notify.
        if (want == on())
            return;
        setState(want ? (obState | wstate::kOn) : (obState & ~wstate::kOn), false, nullptr, wmsg::kFocusGained, 0, 0,
                 0, notify);
        return;
    }
    // The search runs backwards, so if two children share a value the later one is chosen; an
    // unknown value changes nothing.
    for (Cobjects* c = lastChild; c != nullptr; c = c->previous) {
        if (c->obUdef == value) {
            c->setState(c->obState | wstate::kOn, false, nullptr, 0, 0, 0, 0, notify);
            return;
        }
    }
}

void Cobjects::setText(const char*, bool notify) { Cobjects::setFloat(0.0f, notify); }

plat::Rect absoluteRect(const Cobjects* w)
{
    if (w == nullptr)
        return {};
    plat::Rect r{w->obRect[0], w->obRect[1], w->obRect[2], w->obRect[3]};
    // Rectangles are relative to the parent, so only each ancestor's left and top are added: {10,
    // 5, 30, 25} inside a parent at 100, 50 gives {110, 55, 130, 75}.
    for (const Cobjects* p = w->parent; p != nullptr; p = p->parent) {
        r.left += p->obRect[0];
        r.right += p->obRect[0];
        r.top += p->obRect[1];
        r.bottom += p->obRect[1];
    }
    return r;
}

void addChild(Cobjects* widget, Cobjects* parent)
{
    if (widget == nullptr || parent == nullptr || widget == parent)
        return;
    // A widget never becomes a child inside its own subtree.
    for (Cobjects* p = parent; p != nullptr; p = p->parent) {
        if (p == widget)
            return;
    }
    // Leaving the old parent first keeps its links and childCount right. Appending puts the widget
    // last, which drawTree paints on top and hitTest tries first.
    detach(widget);
    widget->obState |= wstate::kRedraw;
    widget->parent = parent;
    widget->previous = parent->lastChild;
    widget->next = nullptr;
    if (parent->lastChild != nullptr)
        parent->lastChild->next = widget;
    else
        parent->firstChild = widget;
    parent->lastChild = widget;
    ++parent->childCount;
    parent->update();
}

void detach(Cobjects* widget)
{
    if (widget == nullptr || widget->parent == nullptr)
        return;
    Cobjects* p = widget->parent;
    if (widget->previous != nullptr)
        widget->previous->next = widget->next;
    else
        p->firstChild = widget->next;
    if (widget->next != nullptr)
        widget->next->previous = widget->previous;
    else
        p->lastChild = widget->previous;
    --p->childCount;
    widget->next = widget->previous = nullptr;
    // The old parent repaints the area the widget covered. owner is left alone, so a detached
    // widget still reports to its panel.
    p->update();
    widget->parent = nullptr;
}

void destroyWidget(Cobjects* widget)
{
    if (widget == nullptr)
        return;
    // The destructor deals with the children but not with the parent's links, so detaching must
    // come first.
    detach(widget);
    delete widget;
}

namespace {
// Depth counts down and stops at exactly 0, so -1 searches the whole tree, 0 only the root and 1
// its children as well. A widget is tested before its children, and later children before earlier
// ones.
template <typename Match>
Cobjects* findIn(Cobjects* root, int depth, bool skipSelf, const Match& match)
{
    if (root == nullptr)
        return nullptr;
    if (!skipSelf && match(root))
        return root;
    if (depth == 0)
        return nullptr;
    for (Cobjects* c = root->lastChild; c != nullptr; c = c->previous) {
        if (Cobjects* f = findIn(c, depth - 1, false, match))
            return f;
    }
    return nullptr;
}
} // namespace

Cobjects* findByName(Cobjects* root, const char* name, int depth)
{
    return findIn(root, depth, false, [name](Cobjects* w) { return namesMatch(w->name(), name); });
}

Cobjects* findById(Cobjects* root, int32_t id, int depth, bool skipSelf)
{
    return findIn(root, depth, skipSelf, [id](Cobjects* w) { return w->obUdef == id; });
}

Cobjects* findByNumber(Cobjects* root, int32_t number, int depth)
{
    return findIn(root, depth, false, [number](Cobjects* w) { return w->obSysuse == number; });
}

void walkTree(Cobjects* widget, int depth, const std::function<void(Cobjects*)>& visit)
{
    if (widget == nullptr)
        return;
    visit(widget);
    if (depth == 0)
        return;
    for (Cobjects* c = widget->firstChild; c != nullptr;) {
        // Read before the visit so that visit may detach the widget. visit must still leave it
        // alive, since its children are read afterwards.
        Cobjects* following = c->next;
        walkTree(c, depth - 1, visit);
        c = following;
    }
}

Cobjects* cloneTree(const Cobjects* widget)
{
    if (widget == nullptr)
        return nullptr;
    Cobjects* copy = widget->clone();
    for (const Cobjects* c = widget->firstChild; c != nullptr; c = c->next)
        addChild(cloneTree(c), copy);
    return copy;
}

bool isOn(const Cobjects* widget) { return widget != nullptr && widget->on(); }

// Silent towards the panel, but turning kOn on for an exclusive widget still switches off its
// exclusive siblings.
void setStateBits(Cobjects* widget, uint32_t bits, bool on)
{
    if (widget != nullptr)
        widget->setState(on ? (widget->obState | bits) : (widget->obState & ~bits), false, nullptr, 0, 0, 0, 0, false);
}

void changeStateBits(Cobjects* widget, uint32_t bits, bool on, int32_t message, uint32_t wParam, int32_t lParam,
                     int32_t extra, bool notify)
{
    if (widget != nullptr)
        widget->setState(on ? (widget->obState | bits) : (widget->obState & ~bits), false, nullptr, message, wParam,
                         lParam, extra, notify);
}

void setFlagBits(Cobjects* widget, uint32_t bits, bool on)
{
    if (widget != nullptr)
        widget->obFlags = on ? (widget->obFlags | bits) : (widget->obFlags & ~bits);
}

void setTooltip(Cobjects* widget, int index, const char* text)
{
    // With kTooltipScreens the three texts are screen names that resolve looks up, so they are not
    // replaced by plain text.
    if (widget == nullptr || index < 0 || index > 2 || (widget->obFlags & wflag::kTooltipScreens))
        return;
    TextHandle* slots[3] = {&widget->toolTip, &widget->toolTipSel, &widget->toolTipGrid};
    freeRecordText(*slots[index]);
    if (text != nullptr)
        *slots[index] = newRecordText(text);
}

void pressWidget(Cobjects* widget, uint32_t wParam, int32_t lParam, int32_t extra)
{
    AppWindow& app = gAppWindow;
    if (Cobjects* old = app.pressedWidget) {
        old->obState &= ~wstate::kHovered;
        old->update();
        // Cleared before kReleased goes out, so panel code that runs in answer finds nothing
        // pressed and does not release this widget a second time. A null widget just drops the old
        // press.
        app.pressedWidget = nullptr;
        old->onMessage(wmsg::kReleased, 0, 0, 0);
    }
    if (widget == nullptr)
        return;
    widget->onMessage(wmsg::kPressed, wParam, lParam, extra);
    app.pressedWidget = widget;
}

void hoverWidget(Cobjects* widget, uint32_t wParam, int32_t lParam, int32_t extra)
{
    AppWindow& app = gAppWindow;
    if (widget == nullptr || app.hoverWidget == widget)
        return;
    releaseHoverWidget();
    widget->obState |= wstate::kHovered;
    widget->update();
    widget->onMessage(wmsg::kHoverEntered, wParam, lParam, extra);
    if (widget->owner != nullptr)
        widget->owner->onHoverEntered(widget);
    app.hoverWidget = widget;
}

void focusWidget(Cobjects* widget, uint32_t wParam, int32_t lParam, int32_t extra)
{
    AppWindow& app = gAppWindow;
    if (widget == nullptr || app.focusWidget == widget)
        return;
    releaseKeyboardFocus();
    widget->obState |= wstate::kFocus;
    widget->update();
    widget->onMessage(wmsg::kFocusGained, wParam, lParam, extra);
    app.focusWidget = widget;
}

void releasePressedWidget()
{
    AppWindow& app = gAppWindow;
    Cobjects* w = app.pressedWidget;
    if (w == nullptr)
        return;
    w->obState &= ~wstate::kHovered;
    w->update();
    app.pressedWidget = nullptr;
    w->onMessage(wmsg::kReleased, 0, 0, 0);
}

void releaseHoverWidget()
{
    AppWindow& app = gAppWindow;
    Cobjects* w = app.hoverWidget;
    if (w == nullptr)
        return;
    app.hoverWidget = nullptr;
    w->obState &= ~wstate::kHovered;
    w->update();
    w->onMessage(wmsg::kHoverLeft, 0, 0, 0);
    if (w->owner != nullptr)
        w->owner->onHoverLeft(w);
    // For a momentary drag source, the pointer leaving also ends its on state, and the panel is
    // told.
    if ((w->obFlags & wflag::kDragSource) && (w->obFlags & wflag::kMomentary))
        w->setState(w->obState & ~wstate::kOn, false, nullptr, 0, 0, 0, 0, true);
}

void releaseKeyboardFocus()
{
    AppWindow& app = gAppWindow;
    Cobjects* w = app.focusWidget;
    if (w == nullptr)
        return;
    app.focusWidget = nullptr;
    w->obState &= ~wstate::kFocus;
    w->update();
    w->onMessage(wmsg::kFocusLost, 0, 0, 0);
}

uint32_t lastClickTime() { return gLastClick; }

void setForceFullRedraw(bool on) { gForceFullRedraw = on; }

// Paints parents before children and earlier siblings before later ones. A hidden widget, or one
// wholly outside the clip, is skipped with its subtree. Depth -1 means no limit, 0 the widget
// alone.
void drawTree(Cobjects* widget, int depth, const plat::Rect* clip, bool skipClean)
{
    if (widget == nullptr || widget->hidden())
        return;
    if (clip != nullptr) {
        const plat::Rect r = absoluteRect(widget);
        if (r.right <= clip->left || r.left >= clip->right || r.bottom <= clip->top || r.top >= clip->bottom)
            return;
    }
    bool drawIt = !skipClean || (widget->obState & wstate::kRedraw);
    if ((widget->obFlags & wflag::kAlwaysDraw) || gForceFullRedraw) {
        drawIt = true;
        if (gDisplay.device != nullptr) {
            // Pending text and sprites go out first, so what was queued earlier does not land on
            // top of this widget.
            flushAllText();
            flushSpriteBatch(gDisplay);
        }
    }
    if (drawIt)
        widget->draw(clip);
    if (depth <= 0 && depth != -1)
        return;
    // A widget that was just drawn may have painted over its children, so they are drawn again
    // whatever their marks; otherwise skipClean is passed on unchanged.
    for (Cobjects* c = widget->firstChild; c != nullptr; c = c->next)
        drawTree(c, depth == -1 ? -1 : depth - 1, clip, drawIt ? false : skipClean);
}

// kIgnoreHits removes a whole subtree, while kNotHit rules out the widget itself but still lets
// its children be found. force skips the rectangle test for the top widget only, so its children
// can be hit outside its bounds.
Cobjects* hitTest(Cobjects* widget, int32_t x, int32_t y, int depth, bool force)
{
    if (widget == nullptr || widget->hidden() || (widget->obFlags & wflag::kIgnoreHits))
        return nullptr;
    if (!force) {
        const plat::Rect r = absoluteRect(widget);
        // Right and bottom are outside: a widget from 10 to 30 takes x 29 but not 30.
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
            return nullptr;
    }
    if (widget->firstChild != nullptr && (depth > 0 || depth == -1)) {
        for (Cobjects* c = widget->lastChild; c != nullptr; c = c->previous) {
            if (Cobjects* h = hitTest(c, x, y, depth == -1 ? -1 : depth - 1, false))
                return h;
        }
    }
    return (widget->obFlags & wflag::kNotHit) ? nullptr : widget;
}

void clearExclusiveGroup(Cobjects* widget)
{
    if (widget == nullptr)
        return;
    if (widget->parent == nullptr) {
        setStateBits(widget, wstate::kOn, false);
        return;
    }
    // The widget itself is cleared even without kExclusive. No panel is told, and the parent's
    // groupValue keeps its number.
    for (Cobjects* c = widget->parent->firstChild; c != nullptr; c = c->next)
        if (c == widget || (c->obFlags & wflag::kExclusive))
            setStateBits(c, wstate::kOn, false);
}
