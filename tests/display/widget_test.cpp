// The widget base and the factory: tree operations, state changes, exclusive and radio
// groups, the click rules, hit testing, redraw propagation, skin slicing and the frame grid.
#include "display/widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/app_window.h"
#include "core/text_chars.h"
#include "display/panel.h"
#include "display/styles.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"

namespace {

// A panel that records which hooks its widgets called.
class RecordingPanel : public CHap {
public:
    std::vector<std::string> calls;
    void activateWidget(Cobjects* w) override { calls.push_back("activate " + std::to_string(w->obUdef)); }
    void onWidgetChanged(Cobjects* w) override { calls.push_back("changed " + std::to_string(w->obUdef)); }
    void onWidgetDoubleClick(Cobjects* w) override { calls.push_back("double " + std::to_string(w->obUdef)); }
    void notify(int32_t kind, int32_t value) override
    {
        calls.push_back("notify " + std::to_string(kind) + " " + std::to_string(value));
    }
};

Cobjects* box(Cobjects* parent, int32_t id, int l, int t, int r, int b, uint32_t flags = 0, CHap* owner = nullptr)
{
    auto* w = new Cobbox;
    w->obUdef = id;
    w->obFlags = flags;
    w->obRect[0] = l;
    w->obRect[1] = t;
    w->obRect[2] = r;
    w->obRect[3] = b;
    w->owner = owner;
    addChild(w, parent);
    return w;
}

class Widgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_.reset(box(nullptr, 0, 0, 0, 400, 300));
        gAppWindow.pressedWidget = gAppWindow.hoverWidget = gAppWindow.focusWidget = nullptr;
    }
    void TearDown() override
    {
        root_.reset();
        gStyles[1] = StyleRecord{};
    }
    std::unique_ptr<Cobjects> root_;
    RecordingPanel panel_;
};

TEST_F(Widgets, TreeOperationsKeepLinksAndCountsRight)
{
    Cobjects* a = box(root_.get(), 1, 0, 0, 10, 10);
    Cobjects* b = box(root_.get(), 2, 0, 0, 10, 10);
    Cobjects* c = box(root_.get(), 3, 0, 0, 10, 10);
    EXPECT_EQ(root_->childCount, 3);
    detach(b);
    EXPECT_EQ(root_->childCount, 2);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->previous, a);
    EXPECT_EQ(b->parent, nullptr);
    addChild(b, a);
    EXPECT_EQ(b->parent, a);
    // A widget never goes under its own descendant.
    addChild(a, b);
    EXPECT_EQ(a->parent, root_.get());
    destroyWidget(c);
    EXPECT_EQ(root_->lastChild, a);
    EXPECT_EQ(root_->childCount, 1);

    // Look-ups: 12 characters of the name, ids with skipSelf, numbers at a depth.
    a->obName = newRecordText("LAN1_LB0ABCDX");
    b->obSysuse = 7;
    EXPECT_EQ(findByName(root_.get(), "LAN1_LB0ABCDY", -1), a);
    EXPECT_EQ(findByName(root_.get(), "LAN1_LB0ABCD", 0), nullptr);
    EXPECT_EQ(findByNumber(root_.get(), 7, 1), nullptr);
    EXPECT_EQ(findByNumber(root_.get(), 7, -1), b);
    root_->obUdef = 2;
    EXPECT_EQ(findById(root_.get(), 2, -1, false), root_.get());
    EXPECT_EQ(findById(root_.get(), 2, -1, true), b);

    std::vector<int32_t> order;
    walkTree(root_.get(), -1, [&order](Cobjects* w) { order.push_back(w->obUdef); });
    EXPECT_EQ(order, (std::vector<int32_t>{2, 1, 2}));

    // A clone of the tree is a separate tree with private texts.
    std::unique_ptr<Cobjects> copy(cloneTree(root_.get()));
    ASSERT_NE(copy->firstChild, nullptr);
    EXPECT_STREQ(copy->firstChild->name(), "LAN1_LB0ABCDX");
    EXPECT_NE(copy->firstChild->obName, a->obName);
    EXPECT_TRUE(copy->firstChild->sysFlags & kSysMadeByCode);
    EXPECT_EQ(copy->firstChild->firstChild->obSysuse, 7);
}

// A widget that goes takes its own children with it, but another panel's tree shown inside it
// (an embedded panel, the minimap's picture) is only taken out: that panel keeps its root.
TEST_F(Widgets, AHolderThatGoesLeavesAnotherPanelsTreeToItsPanel)
{
    RecordingPanel holderPanel, shownPanel;
    Cobjects* holder = box(root_.get(), 1, 0, 0, 100, 100, 0, &holderPanel);
    Cobjects* own = box(holder, 2, 0, 0, 10, 10, 0, &holderPanel);
    std::unique_ptr<Cobjects> shown(box(nullptr, 3, 0, 0, 50, 50, 0, &shownPanel));
    Cobjects* inner = box(shown.get(), 4, 0, 0, 10, 10, 0, &shownPanel);
    shownPanel.root = shown.get();
    addChild(shown.get(), holder);
    // A widget of another panel that is not its root goes with the holder as before.
    box(holder, 5, 0, 0, 10, 10, 0, &shownPanel);
    ASSERT_EQ(holder->childCount, 3);
    (void)own;
    destroyWidget(holder);
    EXPECT_EQ(root_->childCount, 0);
    EXPECT_EQ(shown->parent, nullptr);
    EXPECT_EQ(shown->firstChild, inner);
    EXPECT_EQ(shownPanel.root, shown.get());
    shownPanel.root = nullptr;
}

TEST_F(Widgets, ExclusiveTogglesAndRadioGroups)
{
    root_->obFlags = wflag::kRadioGroup;
    root_->owner = &panel_;
    Cobjects* a = box(root_.get(), 10, 0, 0, 10, 10, 0x11, &panel_);
    Cobjects* b = box(root_.get(), 20, 0, 0, 10, 10, 0x11, &panel_);

    a->onMouse(wmsg::kLeftDown, 0, 0, 0);
    EXPECT_TRUE(a->on());
    EXPECT_EQ(root_->getValue(), 10);
    panel_.calls.clear();
    // Clicking the member that is on leaves it on: activate runs, changed does not.
    a->onMouse(wmsg::kLeftDown, 0, 0, 0);
    EXPECT_TRUE(a->on());
    EXPECT_EQ(panel_.calls, (std::vector<std::string>{"activate 10", "changed 0"}));
    b->onMouse(wmsg::kLeftDown, 0, 0, 0);
    EXPECT_FALSE(a->on());
    EXPECT_TRUE(b->on());
    EXPECT_EQ(root_->getValue(), 20);

    root_->setOn(10, true);
    EXPECT_TRUE(a->on());
    EXPECT_FALSE(b->on());
    root_->setOn(99, true);   // no such member
    EXPECT_TRUE(a->on());
    EXPECT_EQ(root_->getValue(), 10);
}

TEST_F(Widgets, ClickRulesFollowTheFlags)
{
    struct Case {
        uint32_t flags;
        int32_t message;
        bool on;             // on bit after one click on an off widget
        bool pressed;        // became the pressed widget
        const char* calls;   // hooks, joined by ';'
    };
    const Case cases[] = {
        {0x1, wmsg::kLeftDown, true, true, "activate 5;changed 5;"},
        {0x15, wmsg::kLeftDown, true, true, "activate 5;changed 5;"},
        {0x8, wmsg::kLeftDown, false, true, ""},
        {0x40, wmsg::kLeftDown, false, true, "activate 5;"},
        {0x4000040, wmsg::kLeftDown, false, false, "activate 5;"},
        {0x40, wmsg::kLeftDouble, false, true, "activate 5;double 5;"},
        {0x8000001, wmsg::kLeftDown, false, true, ""},   // drag source: only pressed
        {0x0, wmsg::kLeftDown, false, false, ""},
    };
    for (const Case& c : cases) {
        gAppWindow.pressedWidget = nullptr;
        Cobjects* w = box(root_.get(), 5, 0, 0, 10, 10, c.flags, &panel_);
        panel_.calls.clear();
        w->onMouse(c.message, 0, 0, 0);
        std::string joined;
        for (const auto& s : panel_.calls)
            joined += s + ";";
        EXPECT_EQ(w->on(), c.on) << std::hex << c.flags;
        EXPECT_EQ(gAppWindow.pressedWidget == w, c.pressed) << std::hex << c.flags;
        EXPECT_EQ(joined, c.calls) << std::hex << c.flags;
        destroyWidget(w);
        EXPECT_EQ(gAppWindow.pressedWidget, nullptr);
    }

    // A momentary toggle switches off again on the button's release.
    Cobjects* m = box(root_.get(), 6, 0, 0, 10, 10, 0x81, &panel_);
    m->onMouse(wmsg::kLeftDown, 0, 0, 0);
    EXPECT_TRUE(m->on());
    EXPECT_TRUE(m->obState & wstate::kHeld);
    m->onMouse(wmsg::kLeftUp, 0, 0, 0);
    EXPECT_FALSE(m->on());
    EXPECT_FALSE(m->obState & wstate::kHeld);
}

TEST_F(Widgets, HitTestingPrefersTheLastChildAndSkipsNotHitWidgets)
{
    Cobjects* under = box(root_.get(), 1, 10, 10, 100, 100);
    Cobjects* over = box(root_.get(), 2, 50, 50, 150, 150);
    Cobjects* inner = box(over, 3, 0, 0, 10, 10);   // absolute 50..60
    EXPECT_EQ(hitTest(root_.get(), 60, 60, -1, false), over);
    EXPECT_EQ(hitTest(root_.get(), 55, 55, -1, false), inner);
    EXPECT_EQ(hitTest(root_.get(), 55, 55, 1, false), over);
    EXPECT_EQ(hitTest(root_.get(), 20, 20, -1, false), under);
    EXPECT_EQ(hitTest(root_.get(), 100, 100, -1, false), over);   // right and bottom exclusive
    over->obFlags = wflag::kNotHit;
    EXPECT_EQ(hitTest(root_.get(), 60, 60, -1, false), under);
    EXPECT_EQ(hitTest(root_.get(), 55, 55, -1, false), inner);
    over->obFlags = wflag::kIgnoreHits;
    EXPECT_EQ(hitTest(root_.get(), 55, 55, -1, false), under);
    over->obState |= wstate::kHidden;
    over->obFlags = 0;
    EXPECT_EQ(hitTest(root_.get(), 120, 120, -1, false), root_.get());
    EXPECT_EQ(hitTest(root_.get(), 500, 500, -1, false), nullptr);
    EXPECT_EQ(hitTest(root_.get(), 500, 500, 0, true), root_.get());
}

TEST_F(Widgets, RedrawClimbsToTheFirstOpaqueAncestor)
{
    gStyles[1] = StyleRecord{};
    gStyles[1].fillColour[0] = 0xFF102030;   // opaque filled box
    Cobjects* opaque = box(root_.get(), 1, 0, 0, 10, 10);
    Cobjects* clear = box(opaque, 2, 0, 0, 10, 10);
    clear->obStyle = 2;   // an empty style: transparent
    Cobjects* leaf = box(clear, 3, 0, 0, 10, 10);
    leaf->obStyle = 2;
    for (Cobjects* w : {root_.get(), opaque, clear, leaf})
        w->obState &= ~wstate::kRedraw;
    leaf->update();
    EXPECT_TRUE(leaf->obState & wstate::kRedraw);
    EXPECT_TRUE(clear->obState & wstate::kRedraw);
    EXPECT_TRUE(opaque->obState & wstate::kRedraw);
    EXPECT_FALSE(root_->obState & wstate::kRedraw);
}

TEST(WidgetFactory, EveryTypeCodeMakesItsClassOrNothing)
{
    struct Case {
        int type;
        bool made;
        uint32_t flags;
    };
    const Case cases[] = {{0, true, 0},         {1, true, 0},          {2, false, 0},        {3, true, 0},
                          {4, false, 0},        {5, false, 0},         {6, true, 0x200081},  {7, false, 0},
                          {15, false, 0},       {16, false, 0},        {17, true, 0x8},      {18, false, 0},
                          {19, true, 0x200051}, {20, true, 0},         {21, true, 0},        {22, false, 0},
                          {23, true, 0x200051}, {24, false, 0},        {-1, false, 0}};
    for (const Case& c : cases) {
        std::unique_ptr<Cobjects> w(widgetOf(createWidget(c.type)));
        ASSERT_EQ(w != nullptr, c.made) << c.type;
        if (!w)
            continue;
        EXPECT_EQ(w->type, c.type);
        EXPECT_EQ(w->obStyle, c.type);
        EXPECT_EQ(w->obFlags, c.flags) << c.type;
        EXPECT_EQ(w->obState, wstate::kRedraw);
        std::unique_ptr<Cobjects> copy(w->clone());
        EXPECT_EQ(copy->type, c.type);
        const Cobjects& copied = *copy;
        const Cobjects& original = *w;
        EXPECT_EQ(typeid(copied), typeid(original));
    }
    EXPECT_STREQ(widgetTypeKeyword(23), "OBWORDLIST");
    EXPECT_STREQ(widgetTypeKeyword(9), "UNKNOWN");
    EXPECT_EQ(widgetTypeKeyword(24), nullptr);
}

TEST(WidgetDrawing, SkinnedButtonsAreSlicedByTheirSize)
{
    // The exact cell size draws in one piece.
    auto one = skinPieces({10, 20, 74, 36}, 6, 390, 64, 16, 5);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].source, (plat::Rect{6, 390, 70, 406}));
    EXPECT_EQ(one[0].dest, (plat::Rect{10, 20, 74, 36}));

    // 200 x 30: 3 x 3 with 5-pixel borders, the middle stretched.
    auto nine = skinPieces({0, 0, 200, 30}, 6, 390, 64, 16, 5);
    ASSERT_EQ(nine.size(), 9u);
    EXPECT_EQ(nine[0].dest, (plat::Rect{0, 0, 5, 5}));
    EXPECT_EQ(nine[0].source, (plat::Rect{6, 390, 11, 395}));
    EXPECT_EQ(nine[4].dest, (plat::Rect{5, 5, 195, 25}));
    EXPECT_EQ(nine[4].source, (plat::Rect{11, 395, 65, 401}));
    EXPECT_EQ(nine[8].dest, (plat::Rect{195, 25, 200, 30}));
    EXPECT_EQ(nine[8].source, (plat::Rect{65, 401, 70, 406}));

    // 100 x 20: 2 x 2 halves taken from the cell's two ends.
    auto four = skinPieces({0, 0, 100, 20}, 6, 390, 64, 16, 5);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[1].dest, (plat::Rect{50, 0, 100, 10}));
    EXPECT_EQ(four[1].source, (plat::Rect{6 + 14, 390, 70, 400}));
    EXPECT_TRUE(skinPieces({0, 0, 0, 10}, 0, 0, 64, 16, 5).empty());
}

TEST(WidgetDrawing, AnimationFramesLieInAGridWithGaps)
{
    BitmapRecord r{};
    r.frameCount = 8;
    r.columns = 4;
    const plat::Rect first{10, 20, 42, 52};   // 32 x 32
    EXPECT_EQ(frameSource(first, r, 5, false), (plat::Rect{44, 54, 76, 86}));   // second row, second column
    EXPECT_EQ(frameSource(first, r, 20, false), frameSource(first, r, 7, false));
    EXPECT_EQ(frameSource(first, r, 6, true), frameSource(first, r, 2, false));   // counts back past the middle
    r.columns = 0;
    EXPECT_EQ(frameSource(first, r, 5, false).left, 10 + 34 * 5);
}

} // namespace

namespace {

TEST(TextWidgets, SetTextLimitsAndNotifiesOnce)
{
    RecordingPanel panel;
    Cobstring s;
    s.owner = &panel;
    s.u.text.teLen = 5;
    s.setText("Hello world", true);
    EXPECT_STREQ(s.text(), "Hello");
    s.setText("Hello", true);
    EXPECT_EQ(panel.calls.size(), 1u);
    s.u.text.teLen = 4;
    s.setText("d\xC3\xA9j\xC3\xA0", false);   // 6 bytes: the cut never splits a character
    EXPECT_STREQ(s.text(), "d\xC3\xA9j");
    // Templates are data: only the safe helper fills them, and the limit holds.
    s.u.text.teTmplt = newRecordText("%s has %d%n");
    s.u.text.teLen = 40;
    setTextFormatted(&s, nullptr, {"Ann", 12});
    EXPECT_STREQ(s.text(), "Ann has 12%n");
    s.setText("-42abc", false);
    EXPECT_EQ(textInt(&s), -42);
    EXPECT_EQ(textFormatWord(s), 0x924u);
    s.u.text.teJust = 6;
    EXPECT_EQ(textFormatWord(s), 0x925u);
}

// A text wider than its room keeps its start and its end, whole characters, with the mark
// between (here each character 8 pixels, the mark one of them); one that fits stays whole. The
// whole text of a cut one is the widget's tip until another text replaces it.
TEST(TextWidgets, ALongTextIsCutInItsMiddle)
{
    const auto eight = [](const std::string& text) {
        int32_t n = 0;
        for (size_t at = 0; at < text.size(); at = nextCharStart(text, at))
            ++n;
        return n * 8;
    };
    struct Case {
        std::string text;
        int32_t room;
        std::string shown;
    };
    const Case cases[] = {
        {"Spring", 48, "Spring"},
        {"abcdefghijklmnopqrst-QV", 72, "abcd\xE2\x80\xA6t-QV"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9x", 40, "\xC3\xA9\xC3\xA9\xE2\x80\xA6\xC3\xA9x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textCutToWidth(c.text, c.room, eight), c.shown) << c.text;

    Cobstring s;
    s.setText("abcd\xE2\x80\xA6t-QV", false);
    s.wholeText = "abcdefghijklmnopqrst-QV";
    ASSERT_NE(cutTextTip(s), nullptr);
    EXPECT_STREQ(cutTextTip(s), "abcdefghijklmnopqrst-QV");
    s.setText("Spring", false);
    EXPECT_EQ(cutTextTip(s), nullptr);
}

TEST(TextWidgets, EditTypingRules)
{
    struct Case {
        uint32_t editFlags;
        int32_t capacity;
        const char* start;
        std::vector<uint32_t> keys;
        const char* result;
    };
    const Case cases[] = {
        {0, 8, "", {'a', 'B', ' ', '1'}, "aB 1"},
        {0x1, 8, "", {'a', ' ', 'b'}, "ab"},                    // no spaces
        {0x8, 8, "", {'a', 'b'}, "AB"},                         // upper case
        {0x40, 8, "", {'1', '-', 'x', '2'}, "1-2"},             // digits and '-'
        {0x60, 8, "", {'1', 'x', '!'}, "1x"},                   // letters and digits
        {0, 3, "abc", {'d'}, "abc"},                            // full
        {0, 8, "", {8}, ""},                                    // backspace on empty
        {0, 8, "ab", {8, 'c'}, "ac"},
        {0, 4, "ab", {0xE9, 0xE9}, "ab\xC3\xA9"},              // never half a character
        {0, 8, "x\xC3\xA9", {8}, "x"},                          // backspace removes a whole character
        {0, 8, "abc", {27}, ""},                                // escape empties
        // A letter refused for room leaves the field full: a shorter one after it would land
        // after the gap, so none is taken until something is deleted.
        {0, 4, "abc", {0xC5, 'b'}, "abc"},
        {0, 4, "abc", {0xC5, 8, 'b', 'd'}, "abbd"},
    };
    for (const Case& c : cases) {
        Cobedit e;
        e.u.text.teEditFlags = c.editFlags;
        e.u.text.teLen = c.capacity;
        e.setText(c.start, false);
        e.caret = int32_t(std::string(c.start).size());
        for (uint32_t k : c.keys)
            e.onMessage(wmsg::kChar, k, 0, 0);
        EXPECT_STREQ(textOf(&e), c.result) << c.start << " flags " << c.editFlags;
    }

    // A full field whose text is set again has room by its length again.
    {
        Cobedit f;
        f.u.text.teLen = 4;
        f.setText("abc", false);
        f.caret = 3;
        f.onMessage(wmsg::kChar, 0xC5, 0, 0);
        f.onMessage(wmsg::kChar, 'b', 0, 0);
        EXPECT_STREQ(textOf(&f), "abc");
        f.setText("abc", false);
        f.onMessage(wmsg::kChar, 'b', 0, 0);
        EXPECT_STREQ(textOf(&f), "abcb");
    }

    // A second escape on the empty edit gives up the focus and tells the panel.
    RecordingPanel panel;
    Cobedit e;
    e.owner = &panel;
    e.u.text.teLen = 8;
    pressWidget(&e, 0, 0, 0);
    EXPECT_EQ(gAppWindow.focusWidget, &e);
    e.onMessage(wmsg::kChar, 'q', 0, 0);
    e.onMessage(wmsg::kChar, 27, 0, 0);
    EXPECT_STREQ(textOf(&e), "");
    EXPECT_EQ(gAppWindow.focusWidget, &e);
    panel.calls.clear();
    e.onMessage(wmsg::kChar, 27, 0, 0);
    EXPECT_EQ(gAppWindow.focusWidget, nullptr);
    EXPECT_EQ(gAppWindow.pressedWidget, nullptr);
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"notify 2 0"}));

    // Caret moves and selections work on whole characters.
    std::string t = "a\xC3\xA9z";
    EXPECT_EQ(caretRight(t, 1), 3);
    EXPECT_EQ(caretLeft(t, 3), 1);
    int32_t sel = 0;
    EXPECT_EQ(editInsert(t, 3, sel, "Q", 0), 1);
    EXPECT_EQ(t, "Qz");
}

// The caret keys, Backspace and Delete step over whole characters, whether UTF-8 or a byte of
// single-byte text (a "°" 0xB0 is no part of the "é" before it); typed letters are stored as
// UTF-8.
TEST(TextWidgets, EditCaretKeysStepOverWholeCharacters)
{
    struct Key {
        bool down;        // a key press (caret keys, Delete), else a typed character
        uint32_t value;
    };
    constexpr uint32_t kLeft = 37, kRight = 39, kHome = 36, kEnd = 35, kDelete = 46;
    const struct {
        const char* start;
        std::vector<Key> keys;
        const char* result;
        int32_t caret;
    } cases[] = {
        {"\xC3\x96l", {{false, 8}, {false, 8}}, "", 0},
        {"Stra\xC3\x9F" "e", {{true, kLeft}, {true, kLeft}, {true, kDelete}}, "Strae", 4},
        {"Stra\xC3\x9F" "e", {{true, kLeft}, {false, 8}}, "Strae", 4},
        {"a\xC3\xA9\xB0z", {{true, kLeft}, {true, kLeft}, {false, 8}}, "a\xB0z", 1},
        {"a\xC3\xA9\xB0z", {{true, kHome}, {true, kRight}, {true, kRight}, {true, kDelete}}, "a\xC3\xA9z", 3},
        {"\xC3\xA9", {{true, kHome}, {false, 0xFC}, {true, kEnd}, {false, 'x'}}, "\xC3\xBC\xC3\xA9x", 5},
        {"", {{false, 'c'}, {false, 'a'}, {false, 'f'}, {false, 0xE9}}, "caf\xC3\xA9", 5},
    };
    for (const auto& c : cases) {
        Cobedit e;
        e.u.text.teLen = 16;
        e.setText(c.start, false);
        e.caret = int32_t(std::string(c.start).size());
        for (const Key& k : c.keys)
            e.onMessage(k.down ? wmsg::kKeyDown : wmsg::kChar, k.value, 0, 0);
        EXPECT_STREQ(textOf(&e), c.result) << c.start;
        EXPECT_EQ(e.caret, c.caret) << c.start;
    }
}

} // namespace

namespace {

// Whether another thread could take the lock just now.
bool freeElsewhere(plat::CriticalSection& lock)
{
    bool got = false;
    std::thread([&] {
        got = lock.try_lock();
        if (got)
            lock.unlock();
    }).join();
    return got;
}

plat::CriticalSection* gRowLock = nullptr;
std::vector<std::string> gRowsSeen;

void row(const char* name)
{
    gRowsSeen.push_back(std::string(name) + (freeElsewhere(*gRowLock) ? " unlocked" : " locked"));
    if (std::string(name) == "release") {
        // A row that waits for another thread lets the lock go meanwhile, and has it back.
        const PanelPassRelease unlocked;
        gRowsSeen.push_back(freeElsewhere(*gRowLock) ? "let go" : "still held");
    }
}

} // namespace

// The action rows (activate, value-changed, double-click, release) run under the lock the
// content and state passes name, as those passes do, even when reached with no pass around
// them (a click, a hot key); a release inside a row lets go of every hold and takes it back.
TEST(PanelHooks, ActionRowsRunUnderThePassLock)
{
    const PanelHooks saved = panelHooks();
    plat::CriticalSection lock;
    gRowLock = &lock;
    gRowsSeen.clear();
    PanelHooks& h = panelHooks();
    h.passLock = &lock;
    h.activate = [](CHap&, Cobjects&) { row("activate"); };
    h.changed = [](CHap&, Cobjects&) { row("changed"); };
    h.doubleClick = [](CHap&, Cobjects&) { row("double-click"); };
    h.released = [](CHap&, Cobjects&) {
        // Inside a pass as well: the release lets go of both holds.
        const PanelPassScope pass;
        row("release");
    };
    CHap panel;
    Cobbox widget;
    panel.activateWidget(&widget);
    panel.onWidgetChanged(&widget);
    panel.onWidgetDoubleClick(&widget);
    panel.onWidgetReleased(&widget);
    panelHooks() = saved;
    const std::vector<std::string> expected{"activate locked", "changed locked", "double-click locked", "release locked",
                                            "let go"};
    EXPECT_EQ(gRowsSeen, expected);
    EXPECT_TRUE(freeElsewhere(lock));
}
