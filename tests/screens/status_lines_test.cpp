// The status lines' layout over the map: a line keeps its words whole on rows of its own box
// when it is wider than the map, and the boxes stack upward from the map's bottom right corner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/widget_list.h"
#include "screens/status_lines.h"
#include "world/world.h"

namespace {

int32_t eight(std::string_view) { return 8; }

std::vector<StatusLineBox> layOut(const std::vector<std::string>& lines, const plat::Rect& map,
                                  const plat::Rect& keepClear = {})
{
    return layoutStatusLines(
        lines, map, keepClear, 16, [](const std::string& text) { return int32_t(text.size()) * 8; },
        [](const std::string& text, int32_t room) { return breakWords(text, room, eight); });
}

bool overlap(const plat::Rect& a, const plat::Rect& b)
{
    return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

std::string joined(const std::vector<std::string>& rows)
{
    std::string out;
    for (const std::string& row : rows)
        out += (out.empty() ? "" : " ") + row;
    return out;
}

} // namespace

// A map 400 pixels wide leaves 380 for a row (50 letters). The newest line lies lowest; a line
// wider than the room breaks at its blanks onto rows no wider than the room, all its words
// there in order; each box keeps to the map's right edge and clear of the box below it.
TEST(StatusLines, ALongLineWrapsOntoRowsOfWholeWordsAndTheBoxesStackUpward)
{
    const plat::Rect map{100, 50, 500, 450};
    const std::string path = "/home/someone/.local/share/Saved games/The long war against the neighbours-QV.SAV "
                             "cannot be written";
    const std::vector<StatusLineBox> boxes = layOut({"Game saved", path, "War declared on the neighbours"}, map);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].rows, std::vector<std::string>{"Game saved"});
    EXPECT_EQ(boxes[0].box, (plat::Rect{500 - 6 - 80 - 8, 450 - 6 - 16 - 8, 494, 444}));
    ASSERT_GT(boxes[1].rows.size(), 1u);
    EXPECT_EQ(joined(boxes[1].rows), path);
    for (const std::string& row : boxes[1].rows)
        EXPECT_LE(int32_t(row.size()) * 8, 380) << row;
    EXPECT_EQ(boxes[1].box.height(), int32_t(boxes[1].rows.size()) * 16 + 8);
    EXPECT_GE(boxes[1].box.left, map.left);
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].box.right, 494) << i;
        if (i > 0) {
            EXPECT_EQ(boxes[i].box.bottom, boxes[i - 1].box.top - 2) << i;
        }
    }
}

// A line whose box would rise above the map's top is left out, and the older lines with it.
TEST(StatusLines, LinesThatDoNotFitAboveTheNewerOnesAreLeftOut)
{
    const plat::Rect map{0, 0, 400, 60};
    const std::vector<StatusLineBox> boxes = layOut({"one", "two", "three"}, map);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].rows, std::vector<std::string>{"two"});
    EXPECT_GE(boxes[1].box.top, 0);
}

// The chat's lines lie over the map's bottom left (480 pixels of a 1024-wide map at 1024x768):
// a line too long for the room beside them wraps within it, clear of them, its words whole in
// order; a short line keeps its one row; where the room beside the chat is narrow (a third of
// the map or less), the box goes above the chat instead, across the map.
TEST(StatusLines, ALongLineKeepsClearOfTheChatLines)
{
    const std::string note = "The game was saved as MPSAVE-Sixteen Realms-637337970-QV, but another copy of the game "
                             "on this machine saves its network games into the same folder: the file holds the game "
                             "of the copy that saved it last (give each copy a data folder of its own: XDG_DATA_HOME)";
    struct Case {
        plat::Rect map, chat;
        bool above;   // the long line's box goes above the chat
    };
    const Case cases[] = {
        {{0, 96, 1024, 568}, {6, 436, 486, 562}, false},
        {{0, 96, 640, 568}, {6, 436, 486, 562}, true},
    };
    for (const Case& c : cases) {
        const std::vector<StatusLineBox> boxes = layOut({"Game saved", note, "War declared"}, c.map, c.chat);
        ASSERT_EQ(boxes.size(), 3u) << c.map.right;
        EXPECT_EQ(boxes[0].rows, std::vector<std::string>{"Game saved"});
        EXPECT_EQ(joined(boxes[1].rows), note);
        for (const StatusLineBox& b : boxes) {
            EXPECT_FALSE(overlap(b.box, c.chat)) << c.map.right << " " << b.rows.front();
            EXPECT_EQ(b.box.right, c.map.right - 6);
            EXPECT_GE(b.box.top, c.map.top);
        }
        if (c.above)
            EXPECT_LE(boxes[1].box.bottom, c.chat.top);
        else
            EXPECT_GE(boxes[1].box.left, c.chat.right);
    }
}

// A line shows for eight seconds of an interface that draws: at sixty frames a second it is
// gone after eight seconds of the clock; frames two seconds apart (a machine shared many times
// over) count a quarter second each, so it shows for 32 of them; a process stopped for twenty
// seconds right after the line came still shows it when it runs again.
TEST(StatusLines, ALineShowsForEightSecondsOfFramesHoweverLateTheyCome)
{
    struct Case {
        const char* road;
        uint32_t stopMs;    // the gap before the second frame
        uint32_t frameMs;   // the gap between the frames after it
        int frames;         // frames after the second that still show the line
    };
    const Case cases[] = {
        {"sixty frames a second", 16, 16, 498},
        {"a frame every two seconds", 2000, 2000, 30},
        {"stopped for twenty seconds", 20000, 16, 484},
    };
    World& world = theWorld();
    for (const Case& c : cases) {
        clearShownStatusLines();
        uint32_t now = 5000;
        ASSERT_TRUE(currentStatusLines(world, now).empty()) << c.road;
        postScreenStatusLine("War declared on the neighbours");
        EXPECT_EQ(currentStatusLines(world, now).size(), 1u) << c.road;
        now += c.stopMs;
        EXPECT_EQ(currentStatusLines(world, now).size(), 1u) << c.road;
        int shown = 0;
        for (; shown < 10000; ++shown) {
            now += c.frameMs;
            if (currentStatusLines(world, now).empty())
                break;
        }
        EXPECT_EQ(shown, c.frames) << c.road;
    }
    clearShownStatusLines();
}
