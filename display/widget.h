// The widget: one rectangle of a screen with its flag and state words, the codes the game
// screens interpret, tooltips, an owner panel and a tree of child widgets. The persisted part
// is the widget record of the screen files; the rest lives in memory only.
#pragma once
#include <cstdint>
#include <functional>

#include "display/screen_defs.h"
#include "platform/gpu.h"
#include "platform/types.h"

class CHap;

// Flags word.
namespace wflag {
constexpr uint32_t kToggle = 0x1;
constexpr uint32_t kClickToggles = 0x4;
constexpr uint32_t kPush = 0x8;
constexpr uint32_t kExclusive = 0x10;
constexpr uint32_t kSkinned = 0x20;
constexpr uint32_t kClickable = 0x40;
constexpr uint32_t kMomentary = 0x80;
constexpr uint32_t kReversed = 0x100;
constexpr uint32_t kVertical = 0x200;
constexpr uint32_t kPlainBox = 0x400;
constexpr uint32_t kInverted = 0x800;
constexpr uint32_t kHoverReplaces = 0x2000;
constexpr uint32_t kClipText = 0x4000;
constexpr uint32_t kWrap = 0x8000;
constexpr uint32_t kNotHit = 0x10000;
constexpr uint32_t kIgnoreHits = 0x20000;
constexpr uint32_t kRadioGroup = 0x40000;
constexpr uint32_t kRowCleared = 0x80000;
constexpr uint32_t kListRow = 0x100000;
constexpr uint32_t kHoverLook = 0x200000;
constexpr uint32_t kAlwaysDraw = 0x400000;
constexpr uint32_t kAnimate = 0x800000;
constexpr uint32_t kAnimateHover = 0x1000000;
constexpr uint32_t kOwnerDraw = 0x2000000;
constexpr uint32_t kNoPress = 0x4000000;
constexpr uint32_t kDragSource = 0x8000000;
constexpr uint32_t kPanelRow = 0x20000000;
constexpr uint32_t kFlushFirst = 0x40000000;
constexpr uint32_t kTooltipScreens = 0x80000000;
} // namespace wflag

// State word.
namespace wstate {
constexpr uint32_t kOn = 0x1;
constexpr uint32_t kPulse = 0x2;
constexpr uint32_t kMarker = 0x40;          // disabled (a picture shows the marker over it)
constexpr uint32_t kInactive = 0x8 | kMarker;  // either bit: the widget takes no click and looks dead
constexpr uint32_t kHidden = 0x10000;
constexpr uint32_t kRedraw = 0x1000000;
constexpr uint32_t kFocus = 0x2000000;
constexpr uint32_t kHovered = 0x4000000;
constexpr uint32_t kHeld = 0x8000000;
} // namespace wstate

// Widget messages: the window message numbers and the pseudo-messages.
namespace wmsg {
constexpr int32_t kKeyDown = 256, kChar = 258, kMouseMove = 512, kLeftDown = 513, kLeftUp = 514,
                  kLeftDouble = 515, kRightDown = 516, kRightUp = 517, kRightDouble = 518, kMiddleDown = 519,
                  kMiddleUp = 520, kMiddleDouble = 521, kWheel = 522, kXDown = 523,
                  kXUp = 524, kXDouble = 525;
constexpr int32_t kPressed = -1, kReleased = -2, kFocusGained = -3, kFocusLost = -4, kHoverEntered = -5,
                  kHoverLeft = -6;
} // namespace wmsg

// System flags (memory only).
constexpr uint32_t kSysMadeByCode = 0x1;
constexpr uint32_t kSysOwnsExtraText = 0x2;

class Cobjects : public WidgetDef {
public:
    Cobjects(int type, uint32_t defaultFlags);
    Cobjects(const Cobjects&) = delete;
    Cobjects& operator=(const Cobjects&) = delete;
    virtual ~Cobjects();

    virtual void draw(const plat::Rect* clip);
    virtual uint32_t setState(uint32_t state, bool drawNow, const plat::Rect* clip, int32_t message, uint32_t wParam,
                              int32_t lParam, int32_t extra, bool notify);
    // Mouse messages carry the window point as lParam (x) and extra (y).
    virtual int onMouse(int32_t message, uint32_t wParam, int32_t lParam, int32_t extra);
    virtual int onMessage(int32_t message, uint32_t wParam, int32_t lParam, int32_t extra);
    virtual void toggle();
    virtual void update();
    virtual bool isOpaque() const;
    virtual void resolve();
    virtual Cobjects* clone() const;
    virtual void setIntValue(int32_t value, bool notify);
    virtual int32_t getValue() const;
    virtual float getFloat() const;
    virtual void setFloat(float value, bool notify);
    virtual void setOn(int32_t value, bool notify);
    virtual void setText(const char* text, bool notify);
    // The flags word as the screen file holds it (a list box reduces its own when built).
    virtual uint32_t persistedFlags() const { return obFlags; }

    // Sibling links and the children.
    Cobjects* next = nullptr;
    Cobjects* previous = nullptr;
    Cobjects* firstChild = nullptr;
    Cobjects* lastChild = nullptr;
    int32_t childCount = 0;
    Cobjects* parent = nullptr;
    CHap* owner = nullptr;
    uint8_t popupWord[4] = {};
    int32_t groupValue = 0;
    uint32_t sysFlags = 0;
    CHap* tooltipScreens[3] = {};   // with flags bit 31
    // The state word the screen file gave the widget (kept by the reader, for a screen put
    // back as it was first shown).
    uint32_t readState = 0;

    bool on() const { return (obState & wstate::kOn) != 0; }
    bool hidden() const { return (obState & wstate::kHidden) != 0; }
    const char* name() const { return recordText(obName); }

protected:
    // Copies the persisted fields and the memory-only values a clone keeps.
    void copyInto(Cobjects& copy) const;
};

// The widget's rectangle on screen (its own shifted by every ancestor's left and top).
plat::Rect absoluteRect(const Cobjects* w);

// Tree.
void addChild(Cobjects* widget, Cobjects* parent);
void detach(Cobjects* widget);
// Deletes the widget and its subtree (detaching it first).
void destroyWidget(Cobjects* widget);
Cobjects* findByName(Cobjects* root, const char* name, int depth);
Cobjects* findById(Cobjects* root, int32_t id, int depth, bool skipSelf);
Cobjects* findByNumber(Cobjects* root, int32_t number, int depth);
void walkTree(Cobjects* widget, int depth, const std::function<void(Cobjects*)>& visit);
Cobjects* cloneTree(const Cobjects* widget);

// Bits.
bool isOn(const Cobjects* widget);
void setStateBits(Cobjects* widget, uint32_t bits, bool on);
void changeStateBits(Cobjects* widget, uint32_t bits, bool on, int32_t message, uint32_t wParam, int32_t lParam,
                     int32_t extra, bool notify);
void setFlagBits(Cobjects* widget, uint32_t bits, bool on);
void setTooltip(Cobjects* widget, int index, const char* text);
// Switches off, without notice, every sibling of the widget that belongs to its exclusive
// group (the widget itself too).
void clearExclusiveGroup(Cobjects* widget);

// Press, hover and focus, and their releases.
void pressWidget(Cobjects* widget, uint32_t wParam, int32_t lParam, int32_t extra);
void hoverWidget(Cobjects* widget, uint32_t wParam, int32_t lParam, int32_t extra);
void focusWidget(Cobjects* widget, uint32_t wParam, int32_t lParam, int32_t extra);
void releasePressedWidget();
void releaseHoverWidget();
void releaseKeyboardFocus();
// Time (tick count) of the last left click.
uint32_t lastClickTime();

// Drawing and hit testing of a tree. The force-full-redraw switch draws every widget.
void drawTree(Cobjects* widget, int depth, const plat::Rect* clip, bool skipClean);
Cobjects* hitTest(Cobjects* widget, int32_t x, int32_t y, int depth, bool force);
void setForceFullRedraw(bool on);

// The widget a record of the screen files was read into.
inline Cobjects* widgetOf(WidgetDef* def) { return static_cast<Cobjects*>(def); }
