// The local player's status lines over the map: the status-line list's new entries and the
// screens' own lines, newest first, each for a few seconds.
#include "screens/status_lines.h"

#include <algorithm>
#include <deque>

#include "display/display.h"
#include "display/drawing.h"
#include "display/fonts.h"
#include "display/panel.h"
#include "display/styles.h"
#include "display/widget_list.h"
#include "nation/news.h"
#include "platform/threads.h"
#include "world/world.h"

namespace {

struct ShownLine {
    std::string text;
    uint32_t arrived = 0;   // on the lines' clock; 0 until the first call after it came
};

struct ShownLines {
    std::deque<ShownLine> lines;     // oldest first
    int32_t takenCount = 0;          // the list's count when it was last read
    uint32_t clock = 1;              // the lines' clock (ms): the interface's time, see below
    uint32_t lastNow = 0;            // the interface tick of the last call; 0 before the first
};

ShownLines& shown()
{
    static ShownLines s;
    return s;
}

// The style of the lines: the screens' value texts.
constexpr int kLineStyle = 31;
constexpr uint32_t kBackdrop = 0xB0101820u;
constexpr int32_t kMargin = 6, kPad = 4;

// Where the chat's lines lie over the map, while they show; empty when they do not.
plat::Rect chatLinesArea()
{
    const CHap* chat = findScreen("CHAT");
    const Cobjects* root = chat != nullptr ? chat->root : nullptr;
    if (root == nullptr || root->parent == nullptr)
        return {};
    for (const Cobjects* w = root; w != nullptr; w = w->parent)
        if (w->hidden())
            return {};
    return absoluteRect(root);
}

void keepNewest(std::deque<ShownLine>& lines)
{
    while (lines.size() > size_t(kShownStatusLines))
        lines.pop_front();
}

} // namespace

void postScreenStatusLine(const std::string& text)
{
    if (text.empty())
        return;
    ShownLines& s = shown();
    s.lines.push_back({text, 0});
    keepNewest(s.lines);
}

std::vector<std::string> currentStatusLines(World& world, uint32_t now)
{
    ShownLines& s = shown();
    {
        // The list only grows while a game runs (it is emptied when a game is left): the
        // entries beyond the count taken last are new.
        const plat::Lock hold(world.statusLock);
        const CLListHead& list = statusLines();
        int32_t fresh = list.count >= s.takenCount ? list.count - s.takenCount : list.count;
        const CLListItem* i = list.last;
        for (int32_t n = 1; n < fresh && i != nullptr; ++n)
            i = i->prev;
        for (; fresh > 0 && i != nullptr; i = i->next) {
            s.lines.push_back({static_cast<const CStatusLines*>(i)->text, 0});
            keepNewest(s.lines);
        }
        s.takenCount = list.count;
    }
    // A line is there to be read: its seconds are those of an interface that draws. A frame
    // that comes late (the machine busy, the process stopped or swapped out) counts for at
    // most kStatusLineFrameMs, so that a line is not gone before a few frames have shown it.
    if (s.lastNow != 0)
        s.clock += std::min(now - s.lastNow, kStatusLineFrameMs);
    s.lastNow = now == 0 ? 1 : now;
    std::vector<std::string> out;
    for (auto it = s.lines.rbegin(); it != s.lines.rend(); ++it) {
        if (it->arrived == 0)
            it->arrived = s.clock;
        if (s.clock - it->arrived < kStatusLineMs)
            out.push_back(it->text);
    }
    return out;
}

std::vector<StatusLineBox> layoutStatusLines(const std::vector<std::string>& lines, const plat::Rect& mapArea,
                                             const plat::Rect& keepClear, int32_t rowHeight,
                                             const std::function<int32_t(const std::string&)>& width,
                                             const std::function<std::vector<std::string>(const std::string&, int32_t)>& breakRows)
{
    std::vector<StatusLineBox> out;
    const int32_t room = mapArea.width() - 2 * (kMargin + kPad);
    if (rowHeight <= 0 || room <= 0)
        return out;
    const bool clearSet = keepClear.width() > 0 && keepClear.height() > 0;
    // The room right of what must stay clear, and whether it is wide enough to wrap in.
    const int32_t beside = clearSet ? std::min(room, mapArea.right - keepClear.right - 2 * kMargin - 2 * kPad) : room;
    const bool wrapBeside = beside >= room / 3;
    // The line's rows within the room, in a box whose foot is at `bottom`; false when the
    // line shows nothing.
    const auto place = [&](const std::string& text, int32_t within, int32_t bottom, StatusLineBox& line) {
        const int32_t whole = width(text);
        if (whole < 0)
            return false;
        line.rows = whole <= within ? std::vector<std::string>{text} : breakRows(text, within);
        if (line.rows.empty())
            return false;
        int32_t wide = 0;
        for (const std::string& row : line.rows)
            wide = std::max(wide, width(row));
        // A row is never wider than the room, but a single letter may be.
        wide = std::min(wide, within);
        const int32_t high = int32_t(line.rows.size()) * rowHeight;
        line.box = plat::Rect{mapArea.right - kMargin - wide - 2 * kPad, bottom - high - 2 * kPad, mapArea.right - kMargin,
                              bottom};
        return true;
    };
    const auto covers = [&](const plat::Rect& box) {
        return clearSet && box.left < keepClear.right && box.right > keepClear.left && box.top < keepClear.bottom &&
               box.bottom > keepClear.top;
    };
    int32_t bottom = mapArea.bottom - kMargin;
    for (const std::string& text : lines) {
        StatusLineBox line;
        if (!place(text, room, bottom, line))
            continue;
        if (covers(line.box)) {
            if (wrapBeside)
                place(text, beside, bottom, line);
            else
                place(text, room, std::min(bottom, keepClear.top - 2), line);
        }
        if (line.box.top < mapArea.top)
            break;
        bottom = line.box.top - 2;
        out.push_back(std::move(line));
    }
    return out;
}

void drawStatusLines(Display& display, World& world, const plat::Rect& mapArea, uint32_t now)
{
    const std::vector<std::string> lines = currentStatusLines(world, now);
    if (lines.empty() || display.device == nullptr)
        return;
    const StyleRecord& style = gStyles[kLineStyle];
    FontRecord* font = style.font != 0 ? fontForSlot(int(style.font) - 1) : nullptr;
    int32_t rowWidth = 0, rowHeight = 0;
    if (font == nullptr || failed(measureText(" ", font, rowWidth, rowHeight)))
        return;
    const auto width = [font](const std::string& text) {
        int32_t w = 0, h = 0;
        return succeeded(measureText(text.c_str(), font, w, h)) ? w : -1;
    };
    const auto breakRows = [](const std::string& text, int32_t room) { return rowsOfText(text, room, kLineStyle); };
    flushAllText();
    for (const StatusLineBox& line : layoutStatusLines(lines, mapArea, chatLinesArea(), rowHeight, width, breakRows)) {
        fillRect(display, line.box, kBackdrop);
        flushAllBatches(display);
        int32_t top = line.box.top + kPad;
        for (const std::string& row : line.rows) {
            plat::Rect textRect{line.box.left + kPad, top, line.box.right - kPad, top + rowHeight};
            drawTextInRect(textRect, font, row.c_str(), 0, 0xFF000000u | style.textColour[0], -1);
            top += rowHeight;
        }
        flushAllText();
    }
}

void clearShownStatusLines()
{
    ShownLines& s = shown();
    s.lines.clear();
    s.takenCount = 0;
    s.lastNow = 0;
}
