// List boxes, sliders, scroll bars and word lists: rows, selection with Ctrl, keeping the
// selection and scroll across a rebuild, header sort, slider stops, the wheel and keys, word
// wrapping.
#include "display/widget_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/app_window.h"
#include "display/widget_text.h"
#include "display/widget_types.h"

namespace {

class Lists : public ::testing::Test {
protected:
    void SetUp() override
    {
        gAppWindow.pressedWidget = gAppWindow.hoverWidget = gAppWindow.focusWidget = nullptr;
        list_ = std::make_unique<Coblistbox>();
        list_->obRect[2] = 200;
        list_->obRect[3] = 100;   // room for 6 rows of 16
        list_->obFlags |= wflag::kExclusive;
        list_->buildParts();
    }
    void fill(int n)
    {
        for (int i = 1; i <= n; ++i)
            list_->addTextRowCopy(("row " + std::to_string(i)).c_str(), i * 10, i, false);
        list_->layoutRows();
    }
    std::unique_ptr<Coblistbox> list_;
};

TEST_F(Lists, RowsStackAndScrollWithTheBar)
{
    fill(3);
    EXPECT_EQ(list_->rowsHeight(), 48);
    EXPECT_TRUE(list_->scrollBar->hidden());
    fill(10);   // 13 rows, 208 pixels in 100
    EXPECT_FALSE(list_->scrollBar->hidden());
    EXPECT_EQ(list_->rows->lastChild->obRect[1], 192);
    EXPECT_NEAR(list_->scrollBar->slider->u.slider.tabsize, 100.0f / 208.0f, 1e-6);
    EXPECT_EQ(list_->scrollBar->slider->u.slider.numstops, float(108 / 12));

    // The wheel moves the bar through the list; the offset follows.
    list_->onMessage(wmsg::kWheel, uint32_t(uint16_t(-120)) << 16, 0, 0);
    list_->scrollToBar();
    EXPECT_GT(list_->offset, 0);
    list_->scrollBar->setFloat(1.0f, true);   // the list panel hears of it and scrolls
    EXPECT_EQ(list_->offset, 108);
    // A click lands on the row under the pointer, counting the scroll.
    list_->onMouse(wmsg::kLeftDown, 0, 10, 5);
    ASSERT_NE(list_->selected, nullptr);
    EXPECT_EQ(list_->selected->obRect[1], 112);   // 5 + 108 falls in the row at 112..128
    // The window's input hands the pointer's x and y apart.
    list_->onMouse(wmsg::kLeftDown, 0, 10, 21);
    ASSERT_NE(list_->selected, nullptr);
    EXPECT_EQ(list_->selected->obRect[1], 128);   // 21 + 108 falls in the row at 128..144
}

TEST_F(Lists, SelectionSurvivesARebuild)
{
    fill(12);
    list_->selectRowById(50, false, false, false);
    list_->scrollBar->setFloat(0.5f, true);
    const int32_t offset = list_->offset;
    list_->saveSelection();
    list_->clearRows(true);
    fill(12);
    list_->restoreSelection(false);
    ASSERT_NE(list_->selected, nullptr);
    EXPECT_EQ(list_->getValue(), 50);
    EXPECT_EQ(list_->offset, offset);
    EXPECT_EQ(list_->collectSelectedIdArray(), std::vector<int32_t>{50});

    // Clearing without keeping the scroll starts again at the top with nothing selected.
    list_->clearRows(false);
    EXPECT_EQ(list_->selected, nullptr);
    EXPECT_EQ(list_->offset, 0);
    EXPECT_EQ(list_->scrollBar->getFloat(), 0.0f);
}

TEST_F(Lists, CtrlClickSelectsManyInAMultiList)
{
    auto multi = std::make_unique<Coblistbox>();
    multi->obRect[2] = 200;
    multi->obRect[3] = 200;
    multi->obFlags &= ~wflag::kExclusive;
    multi->buildParts();
    for (int i = 1; i <= 4; ++i)
        multi->addTextRowCopy("x", i, 0, true);
    multi->onMouse(wmsg::kLeftDown, 0, 5, 5);
    multi->onMouse(wmsg::kLeftDown, 0x8, 5, 37);   // Ctrl
    EXPECT_EQ(multi->collectSelectedIdArray(), (std::vector<int32_t>{1, 3}));
    multi->onMouse(wmsg::kLeftDown, 0x8, 5, 5);    // Ctrl again: off
    EXPECT_EQ(multi->collectSelectedIdArray(), std::vector<int32_t>{3});
    multi->saveMultiSelection();
    multi->deselectAll();
    EXPECT_TRUE(multi->restoreMultiSelection());
    EXPECT_EQ(multi->collectSelectedIdArray(), std::vector<int32_t>{3});

    // In a single-selection list a click moves the one selection.
    fill(3);
    list_->onMouse(wmsg::kLeftDown, 0, 5, 5);
    list_->onMouse(wmsg::kLeftDown, 0x8, 5, 20);
    EXPECT_EQ(list_->collectSelectedIdArray(), std::vector<int32_t>{20});
}

TEST_F(Lists, SelectNextAndStacking)
{
    fill(3);
    list_->selectRowById(10, false, false, false);
    EXPECT_EQ(list_->selectNextRow()->obUdef, 20);
    EXPECT_EQ(list_->selectNextRow()->obUdef, 30);
    EXPECT_EQ(list_->selectNextRow()->obUdef, 30);   // the last row stays
    EXPECT_EQ(list_->nextMarkedRow(nullptr)->obUdef, 10);
    Cobbox outer;
    outer.obRect[1] = 300;
    outer.obRect[3] = 400;
    list_->stackRows(150, &outer, true);
    EXPECT_EQ(list_->obRect[3], 48);
    EXPECT_EQ(outer.obRect[1], 352);   // moved up by the rows' height from its bottom
    EXPECT_EQ(outer.obRect[2], 150);
}

TEST_F(Lists, HeaderRowsSortByColumnAndFlip)
{
    fill(2);
    Cobjects* header = list_->addTextRowCopy("Name", 0, 0, true);
    header->obSysuse = 0x0102;   // column 2 of group 1
    list_->selectRowById(10, false, false, false);
    list_->onMouse(wmsg::kLeftDown, 0, 5, 33);
    EXPECT_EQ(list_->sortColumns[1], 2);
    EXPECT_EQ(list_->sortFlags[1] & 1, 1);
    EXPECT_EQ(list_->selected, nullptr);   // a header click clears the selection
    list_->onMouse(wmsg::kLeftDown, 0, 5, 33);
    EXPECT_EQ(list_->sortFlags[1] & 1, 0);
    list_->onMouse(wmsg::kLeftDown, 0, 5, 33);
    EXPECT_EQ(list_->sortFlags[1] & 1, 1);
}

TEST_F(Lists, TextRowsFollowTheCallersBufferWithinItsSize)
{
    char buffer[8] = "alpha";
    Cobjects* live = list_->addTextRow(buffer, 5, 0, sizeof buffer, false, true);
    auto* row = static_cast<Cobstring*>(live);
    EXPECT_STREQ(textOf(row), "alpha");
    std::strcpy(buffer, "beta");   // the caller rewrites its buffer: the row shows it
    EXPECT_STREQ(textOf(row), "beta");
    std::memset(buffer, 'x', sizeof buffer);   // no terminator left: reads stop at size - 1
    EXPECT_STREQ(textOf(row), "xxxxxxx");
    EXPECT_EQ(row->obFlags & wflag::kRowCleared, 0u);   // the list does not own the text

    // A clone keeps its own copy; a text set later replaces the borrowed one and the
    // caller's buffer is never written.
    std::unique_ptr<Cobjects> copy(row->clone());
    std::strcpy(buffer, "gamma");
    EXPECT_STREQ(textOf(static_cast<Cobstring*>(copy.get())), "xxxxxxx");
    row->setText("own", false);
    EXPECT_FALSE(row->borrowsText());
    EXPECT_STREQ(buffer, "gamma");
    EXPECT_STREQ(textOf(row), "own");

    // Without a size the text's own length bounds it; a missing text shows "".
    const char* fixed = "fixed text";
    auto* head = static_cast<Cobstring*>(list_->addTextRow(fixed, 6, 0, 0, true, true));
    EXPECT_EQ(head->u.text.teLen, 10);
    EXPECT_EQ(list_->rows->firstChild, head);
    EXPECT_STREQ(textOf(static_cast<Cobstring*>(list_->addTextRow(nullptr, 7, 0, 0, false, true))), "");
    list_->clearRows(false);   // deletes the rows, leaves the buffers alone
    EXPECT_STREQ(buffer, "gamma");
}

TEST_F(Lists, SelectedIdsCollectIntoAnEntryList)
{
    fill(4);
    list_->obFlags &= ~wflag::kExclusive;
    for (Cobjects* r = list_->rows->firstChild; r != nullptr; r = r->next)
        r->obFlags &= ~wflag::kExclusive;
    list_->selectRowById(20, false, false, true);
    list_->selectRowById(40, false, false, true);
    Cobjects* header = list_->addTextRowCopy("Header", 99, 0, true);
    header->obSysuse = 1;   // header rows never count
    header->obState |= wstate::kOn;
    CLListHead ids;
    CLListItem::addtail(ids, new CLListEntry(nullptr, 1.0f));   // emptied first
    list_->collectSelectedIds(false, ids);
    ASSERT_EQ(ids.count, 2);
    EXPECT_EQ(listEntryId(ids.first), 20);
    EXPECT_EQ(listEntryId(ids.last), 40);
    // By flags: rows whose flags word has bit 0.
    list_->rows->firstChild->obFlags &= ~0x1u;
    list_->collectSelectedIds(true, ids);
    ASSERT_EQ(ids.count, 3);
    EXPECT_EQ(listEntryId(ids.first), 20);
    clearList(ids);
}

// A list a little too short for its rows keeps a bar a pointer can use: down to a track of
// two shortest thumbs, a thumb taken and dragged follows the pointer to the list's end and
// back; a list shorter still scrolls by the bar's two arrows alone. (Rows of 16 pixels.)
TEST(ShortLists, TheThumbDragsOrTheArrowsScroll)
{
    struct Case {
        int32_t height, rows;
        bool track;
    };
    const Case cases[] = {{42, 3, true}, {28, 2, true}, {21, 2, false}, {20, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("a list " + std::to_string(c.height) + " high with " + std::to_string(c.rows) + " rows");
        Coblistbox list;
        list.obRect[2] = 200;
        list.obRect[3] = c.height;
        list.buildParts();
        for (int i = 1; i <= c.rows; ++i)
            list.addTextRowCopy("row", i, i, false);
        list.layoutRows();
        const int32_t end = c.rows * 16 - c.height;   // the offset of the list's end
        Cobscrollbar& bar = *list.scrollBar;
        Cobslidebar& slider = *bar.slider;
        ASSERT_FALSE(bar.hidden());
        EXPECT_EQ(slider.hidden(), !c.track);
        EXPECT_EQ(bar.plusArrow != nullptr && !bar.plusArrow->hidden(), !c.track);
        if (c.track) {
            // The slider runs the bar's whole height (the bar has no arrows to leave room for).
            EXPECT_EQ(slider.obRect[1], 0);
            EXPECT_EQ(slider.obRect[3], c.height);
            const Cobslidebar::ThumbSpan before = slider.thumbSpan();
            ASSERT_GE(before.length, kMinThumb);
            const int32_t travel = before.trackLength - before.length;
            ASSERT_GE(travel, kMinThumb);
            // Taken near its lower end and dragged down by its travel: at the list's end, the
            // thumb under the pointer as it was taken.
            const int32_t x = 196, y = before.at + before.length - 2;
            slider.onMouse(wmsg::kLeftDown, 0, x, y);
            EXPECT_EQ(list.offset, 0) << "taking the thumb moves nothing";
            slider.onMessage(wmsg::kMouseMove, 0, x, y + travel);
            EXPECT_EQ(list.offset, end);
            EXPECT_EQ(slider.thumbSpan().at, before.at + travel);
            slider.onMessage(wmsg::kMouseMove, 0, x, y);
            EXPECT_EQ(list.offset, 0);
            slider.onMouse(wmsg::kLeftUp, 0, x, y);
            // Pressed on the track below the thumb: its middle comes to the pointer.
            slider.onMouse(wmsg::kLeftDown, 0, x, c.height - 1);
            EXPECT_EQ(list.offset, end);
            slider.onMouse(wmsg::kLeftUp, 0, x, c.height - 1);
        } else {
            // The arrows at the bar's ends, each a square of its width; a click on the lower
            // one scrolls down (a short overflow whole), the upper one back.
            EXPECT_EQ(bar.minusArrow->obRect[3], c.height);
            EXPECT_EQ(bar.plusArrow->obRect[1], 0);
            EXPECT_EQ(bar.plusArrow->obRect[3] - bar.plusArrow->obRect[1], 8);
            bar.minusArrow->onMouse(wmsg::kLeftDown, 0, 0, 0);
            bar.minusArrow->onMouse(wmsg::kLeftUp, 0, 0, 0);
            EXPECT_EQ(list.offset, end < 12 ? end : 17) << "1.2 stops of the bar's " << end / 12;
            bar.minusArrow->onMouse(wmsg::kLeftDown, 0, 0, 0);
            bar.minusArrow->onMouse(wmsg::kLeftUp, 0, 0, 0);
            EXPECT_EQ(list.offset, end);
            bar.plusArrow->onMouse(wmsg::kLeftDown, 0, 0, 0);
            bar.plusArrow->onMouse(wmsg::kLeftUp, 0, 0, 0);
            EXPECT_LT(list.offset, end);
        }
        // The wheel moves a short overflow too.
        list.scrollBar->setFloat(0.0f, true);
        list.onMessage(wmsg::kWheel, uint32_t(uint16_t(-120)) << 16, 0, 0);
        EXPECT_GT(list.offset, 0);
    }
}

TEST(Sliders, StopsWheelKeysAndSwapBack)
{
    Cobslidebar s;
    s.obRect[2] = 130;   // inset 3 at each end: track 124 long
    s.obRect[3] = 10;
    s.u.slider.numstops = 4;
    s.onMouse(wmsg::kLeftDown, 0, 70, 5);
    EXPECT_FLOAT_EQ(s.getFloat(), 0.5f);   // 0.54 snaps to the stop at 0.5
    s.onMessage(wmsg::kMouseMove, 0, 120, 5);
    EXPECT_FLOAT_EQ(s.getFloat(), 1.0f);
    s.onMouse(wmsg::kLeftUp, 0, 0, 0);
    s.onMessage(wmsg::kMouseMove, 0, 3, 5);   // not held: ignored
    EXPECT_FLOAT_EQ(s.getFloat(), 1.0f);
    s.onMessage(wmsg::kKeyDown, 37, 0, 0);                // one stop left
    EXPECT_FLOAT_EQ(s.getFloat(), 0.75f);
    s.setFloat(0.25f, false);
    s.toggle();
    EXPECT_FLOAT_EQ(s.getFloat(), 0.75f);
    s.toggle();
    EXPECT_FLOAT_EQ(s.getFloat(), 0.25f);

    Cobslidebar free;
    free.onMessage(wmsg::kWheel, 120u << 16, 0, 0);
    EXPECT_NEAR(free.getFloat(), 0.012f, 1e-6);
    free.obFlags = wflag::kInverted;   // display only
    free.onMessage(wmsg::kWheel, 120u << 16, 0, 0);
    EXPECT_NEAR(free.getFloat(), 0.012f, 1e-6);
}

TEST(Sliders, CurveMapsTheIntegerMaximum)
{
    struct Case {
        int32_t maximum;
        float exponent;
        int32_t expect;
    };
    const Case cases[] = {
        {1000, 3.0f, 10},   // the cube root comes to 10, not 9.999
        {100, 2.0f, 10},    {50, 2.0f, 7},   // truncated
        {1000, 0.0f, 1000}, // no curve
        {4, -2.0f, 0},      // 0.5 truncated
        {-8, 2.0f, -8},     // no real root: kept
        {0, 0.5f, 0},
    };
    for (const Case& c : cases) {
        Cobslidebar s;
        s.u.slider.imax = c.maximum;
        s.u.slider.expnum = c.exponent;
        s.applyCurve();
        EXPECT_EQ(s.u.slider.imax, c.expect) << c.maximum << " ^ 1/" << c.exponent;
    }
}

TEST(WordLists, TextBreaksAtBlanksLineEndsAndWidth)
{
    auto eight = [](std::string_view) { return int32_t(8); };
    struct Case {
        const char* text;
        int32_t width;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"one two three", 64, {"one two", "three"}},
        {"a\nb", 64, {"a", "b"}},
        {"abcdefghij", 32, {"abcd", "efgh", "ij"}},
        // A character is measured once, whatever its bytes, and never cut in two; a pilcrow
        // breaks the row as a whole character (C2 B6), its bytes never read as two.
        {"x \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 24, {"x", "\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
        {"a\xC2\xB6" "b\xB6" "c", 64, {"a", "b", "c"}},
        {"sch\xC3\xB6n", 64, {"sch\xC3\xB6n"}},   // the 0xB6 of an "ö" breaks nothing
        {"", 64, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(breakWords(c.text, c.width, eight), c.rows) << c.text;

    Cobwordlist w;
    w.obRect[2] = 108;   // 100 usable beside the 8-pixel bar
    w.obRect[3] = 100;
    w.buildParts();
    w.setWordText("The quick brown fox jumps over the lazy dog", true);
    ASSERT_GE(w.rows->childCount, 3);
    EXPECT_STREQ(textOf(static_cast<Cobstring*>(w.rows->firstChild)), "The quick");
    w.onMessage(wmsg::kFocusGained, 0, 0, 0);
    EXPECT_EQ(w.text.front(), '|');
    w.onMessage(wmsg::kFocusLost, 0, 0, 0);
    EXPECT_EQ(w.text, "The quick brown fox jumps over the lazy dog");
}

} // namespace
