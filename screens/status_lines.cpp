// The local player's status lines over the map: the status-line list's new entries and the
// screens' own lines, newest first, each for a few seconds.
#include "screens/status_lines.h"

#include <algorithm>
#include <deque>

#include "display/display.h"
#include "display/drawing.h"
#include "display/fonts.h"
#include "display/styles.h"
#include "nation/news.h"
#include "platform/threads.h"
#include "world/world.h"

namespace {

struct ShownLine {
    std::string text;
    uint32_t arrived = 0;   // interface tick; 0 until the first call after it came
};

struct ShownLines {
    std::deque<ShownLine> lines;     // oldest first
    int32_t takenCount = 0;          // the list's count when it was last read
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
    std::vector<std::string> out;
    for (auto it = s.lines.rbegin(); it != s.lines.rend(); ++it) {
        if (it->arrived == 0)
            it->arrived = now == 0 ? 1 : now;
        if (now - it->arrived < kStatusLineMs)
            out.push_back(it->text);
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
    if (font == nullptr)
        return;
    flushAllText();
    int32_t bottom = mapArea.bottom - kMargin;
    for (const std::string& text : lines) {
        int32_t width = 0, height = 0;
        if (failed(measureText(text.c_str(), font, width, height)) || height <= 0)
            continue;
        width = std::min(width, mapArea.width() - 2 * (kMargin + kPad));
        const plat::Rect box{mapArea.right - kMargin - width - 2 * kPad, bottom - height - 2 * kPad,
                             mapArea.right - kMargin, bottom};
        if (box.top < mapArea.top)
            break;
        fillRect(display, box, kBackdrop);
        flushAllBatches(display);
        plat::Rect textRect{box.left + kPad, box.top + kPad, box.right - kPad, box.bottom - kPad};
        drawTextInRect(textRect, font, text.c_str(), 0, 0xFF000000u | style.textColour[0], -1);
        flushAllText();
        bottom = box.top - 2;
    }
}

void clearShownStatusLines()
{
    ShownLines& s = shown();
    s.lines.clear();
    s.takenCount = 0;
}
