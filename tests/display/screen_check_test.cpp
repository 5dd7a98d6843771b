// The screen rules and the screen checker: a table of broken screen files, each caught with
// its own message; what the loader leaves out of a file it cannot trust; the bundled screens
// are exactly what their sources make.
#include "display/screen_defs.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "display/fonts.h"
#include "display/panel.h"
#include "display/styles.h"
#include "display/widget.h"
#include "tests/child_runs.h"
#include "tests/temp_game_folder.h"
#include "tools/screen_looks.h"
#include "world/dataload.h"
#include "world/settings.h"

namespace {

// A clean file: panel T with a box root, a label, a picture and a list, and the screen cache
// holding the list's header screen.
const std::string kPanel = "&&HAPS\t0, \r\nhapname\t\"T\", \r\nautorefresh\t0, \r\nbpopupmenu\t0, \r\n"
                           "defaultparhap\t, \r\ndefaultparob\t, \r\nbuildnotes\t, \r\n";

// Widgets 1 and 2 stand at the top; each further one a row of 20 pixels lower (siblings do
// not overlap).
std::string widget(int type, int number, int parent, const std::string& name, const std::string& fields)
{
    const std::string top = std::to_string(std::max(0, number - 2) * 20);
    const std::string bottom = std::to_string(std::max(0, number - 2) * 20 + 20);
    return "\r\n&&HAPOB\t" + std::to_string(type) + ", \r\nobName\t\"" + name + "\", \r\nobSysuse\t" +
           std::to_string(number) + ", \r\nobSyspar\t" + std::to_string(parent) +
           ", \r\nhapname\t\"T\", \r\nobRect\t0, " + top + ", 100, " + bottom + ", \r\n" + fields;
}

const std::string kClean =
    kPanel + widget(1, 1, 0, "T", "obStyle\t1, \r\nobData\t94, \r\n") +
    widget(3, 2, 1, "LABEL", "obStyle\t3, \r\nteText\t\"Hello\", \r\nteLen\t10, \r\nobAction\t3, \r\n") +
    widget(6, 3, 1, "PIC", "obStyle\t34, \r\nbitmapstyles\t9, 0, \r\n") +
    widget(19, 4, 1, "LIST", "obStyle\t33, \r\ndefaultstyle\t24, \r\nheaderhap\t\"HEAD\", \r\n");
const std::string kCache = "&&HAPS\t0, \r\nhapname\t\"HEAD\", \r\n\r\n&&HAPOB\t1, \r\nobName\t\"HEAD\", \r\n"
                           "obSysuse\t1, \r\nobSyspar\t0, \r\nhapname\t\"HEAD\", \r\nobRect\t0, 0, 10, 10, \r\n"
                           "obStyle\t1, \r\n";

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::string replacedAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class ScreenCheck : public TempGameFolder {
protected:
    static void SetUpTestSuite()
    {
        // The real style and bitmap tables, as the game has them.
        const std::string previous = plat::gameFolder().string();
        plat::setGameFolder(DUNMARK_DATA_DIR);
        ASSERT_EQ(openDataFile(".CSV", "Styles"), S_OK);
        plat::setGameFolder(previous);
    }
    void SetUp() override
    {
        TempGameFolder::SetUp();
        saved_ = gRegistrySettings.hapsDirectory;
        gRegistrySettings.hapsDirectory = "HAPSQV\\";
        releaseScreenDefs();
        context_.dataCodeHandled = [](int code) { return code != 999; };
        context_.actionCodeHandled = [](int code) { return code != 998; };
    }
    void TearDown() override
    {
        releaseScreenDefs();
        gRegistrySettings.hapsDirectory = saved_;
        TempGameFolder::TearDown();
    }
    std::vector<std::string> check(const std::string& text)
    {
        put("HAPSQV/T.HAPX", text);
        put("HAPSQV/HAPCACHE.HAPX", kCache);
        return checkScreenFolder("HAPSQV\\", context_);
    }
    ScreenCheckContext context_;
    std::string saved_;
};

TEST_F(ScreenCheck, CleanFilePasses)
{
    EXPECT_EQ(check(kClean), std::vector<std::string>{});
}

struct BrokenCase {
    const char* what;
    std::string from, to;
    const char* message;
};

TEST_F(ScreenCheck, EachBrokenFileGivesItsOwnMessage)
{
    const BrokenCase cases[] = {
        {"unknown key", "obStyle\t34, ", "obStyel\t34, ", "unknown key obStyel"},
        {"wrong kind of value", "teLen\t10, ", "teLen\tten, ", "teLen wants a whole number, found ten"},
        {"value count", "obRect\t0, 20, 100, 40, \r\nobStyle\t34", "obRect\t0, 20, 100, \r\nobStyle\t34",
         "obRect takes 4 values, found 3"},
        {"field of another type", "obStyle\t34, ", "obStyle\t34, \r\nteText\t\"x\", ",
         "teText belongs to widget type 3, not 6"},
        {"classless widget type", "&&HAPOB\t6, ", "&&HAPOB\t2, ", "widget type 2 has no class"},
        {"unknown section", "&&HAPOB\t6, ", "&&HAPOBX\t6, ", "unknown section"},
        {"unclosed quote", "\"Hello\", ", "\"Hello, ", "teText: the values do not parse"},
        {"parent missing", "obSyspar\t1, \r\nhapname\t\"T\", \r\nobRect\t0, 20, 100, 40, \r\nobStyle\t34",
         "obSyspar\t7, \r\nhapname\t\"T\", \r\nobRect\t0, 20, 100, 40, \r\nobStyle\t34", "PIC: parent #7 is missing"},
        {"long name", "\"LABEL\"", "\"LABEL_TOO_LONG\"", "name \"LABEL_TOO_LONG\" is longer than 12 characters"},
        {"style out of range", "obStyle\t3, ", "obStyle\t300, ", "style 300 is outside the style table"},
        {"empty style row", "obStyle\t3, ", "obStyle\t200, ", "style 200 is an empty row of the style table"},
        {"row style empty", "defaultstyle\t24, ", "defaultstyle\t201, ", "row style 201 is an empty row"},
        {"bitmap out of range", "bitmapstyles\t9, 0, ", "bitmapstyles\t5000, 0, ",
         "bitmap 5000 (layer 0) is outside the bitmap table"},
        {"empty bitmap row", "bitmapstyles\t9, 0, ", "bitmapstyles\t9, 500, ",
         "bitmap 500 (layer 1) is an empty row of the bitmap table"},
        {"text capacity", "teLen\t10, ", "teLen\t90000000, ", "text capacity 90000000 is outside 0..4096"},
        {"inverted rectangle", "obRect\t0, 0, 100, 20, \r\nobStyle\t3, ", "obRect\t0, 30, 100, 20, \r\nobStyle\t3, ",
         "rectangle is inverted"},
        {"panel without a name", "hapname\t\"T\", \r\nautorefresh", "hapname\t, \r\nautorefresh",
         "a panel record without a name"},
        {"screen list names nothing", "teLen\t10, ", "teLen\t10, \r\nobUdefxp\t\"HEAD; NOPE\", ",
         "LABEL: screen NOPE is not found by name"},
        {"header screen missing", "\"HEAD\", \r\n", "\"GONE\", \r\n", "LIST: screen GONE is not found by name"},
        {"host missing", "defaultparhap\t, \r\ndefaultparob\t, ", "defaultparhap\t\"NOPE\", \r\ndefaultparob\t\"X\", ",
         "host screen NOPE is not found by name"},
        {"data code without handler", "obData\t94, ", "obData\t999, ", "T: data code 999 has no handler"},
        {"action code without handler", "obAction\t3, ", "obAction\t998, ", "LABEL: action code 998 has no handler"},
        {"list too short to scroll", "obRect\t0, 40, 100, 60, ", "obRect\t0, 40, 100, 52, ",
         "LIST: a list 12 pixels high has no room for its scroll bar (16 pixels at least)"},
    };
    for (const BrokenCase& c : cases) {
        const std::vector<std::string> problems = check(replaced(kClean, c.from, c.to));
        const bool found = std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
            return p.find(c.message) != std::string::npos && p.rfind("T.HAPX: ", 0) == 0;
        });
        std::string all;
        for (const std::string& p : problems)
            all += "\n  " + p;
        EXPECT_TRUE(found) << c.what << ": expected \"" << c.message << "\" among:" << all;
    }
}

// Two visible siblings that overlap are reported once, with where they meet; a widget marked
// as laid over on purpose, a hidden one or one of another parent is not.
TEST_F(ScreenCheck, OverlappingSiblingsAreReportedUnlessMarked)
{
    const std::string button = "obStyle\t29, \r\nobFlags\t0x260, \r\nteText\t\"Go\", \r\nteLen\t10, \r\n";
    const std::string two = kPanel + widget(1, 1, 0, "T", "obStyle\t1, \r\nobData\t94, \r\n") +
                            widget(3, 2, 1, "OK", button + "obAction\t3, \r\n") +
                            widget(3, 3, 1, "CANCEL", button + "obAction\t3, \r\n");
    const std::string overlapping = replaced(two, "obRect\t0, 20, 100, 40, ", "obRect\t60, 10, 160, 30, ");
    EXPECT_EQ(check(two), std::vector<std::string>{});
    EXPECT_EQ(check(overlapping),
              std::vector<std::string>{"T.HAPX: T: widget OK and widget CANCEL overlap at 60,10 40x10"});
    EXPECT_EQ(check(replaced(overlapping, "0x260", "0x262")), std::vector<std::string>{}) << "marked as an overlay";
    EXPECT_EQ(check(replaced(overlapping, "obAction\t3, \r\n\r\n", "obAction\t3, \r\nobState\t0x10000, \r\n\r\n")),
              std::vector<std::string>{})
        << "hidden";
    // A widget inside another is its child, not its sibling; touching edges do not overlap.
    EXPECT_EQ(check(replaced(two, "obSyspar\t1, \r\nhapname\t\"T\", \r\nobRect\t0, 20, 100, 40, ",
                             "obSyspar\t2, \r\nhapname\t\"T\", \r\nobRect\t0, 0, 50, 10, ")),
              std::vector<std::string>{});
    context_.reportOverlaps = false;
    EXPECT_EQ(check(overlapping), std::vector<std::string>{});
}

// A text wider than its widget in its style's font is reported, with how far it runs past;
// one that fits, a hidden widget, one marked as an overlay and a style whose font is not
// loaded are not.
TEST_F(ScreenCheck, TextsThatRunPastTheirWidgetAreReported)
{
    StyleRecord& style = gStyles[29];
    const uint32_t savedSlot = style.font;
    FontRecord* font = fontForSlot(style.fontIndex);
    ASSERT_NE(font, nullptr);
    resolveStyleFont(style);
    const FontRecord saved = *font;
    font->fonttexwidth = font->fonttexheight = 1;
    for (int c = 32; c < 256; ++c)
        font->glyphs[c][0] = 0.0f, font->glyphs[c][2] = 7.0f;   // 7 pixels a letter
    font->glyphs[0][3] = 16.0f;
    auto panel = [](const std::string& text, const std::string& extra = "") {
        return kPanel + widget(1, 1, 0, "T", "obStyle\t1, \r\nobData\t94, \r\n") +
               widget(3, 2, 1, "OK", "obStyle\t29, \r\nobFlags\t0x260, \r\nteText\t\"" + text +
                                         "\", \r\nteLen\t40, \r\nobAction\t3, \r\n" + extra);
    };
    EXPECT_EQ(check(panel("Fourteen lett")), std::vector<std::string>{});   // 91 of 100 pixels
    EXPECT_EQ(check(panel("Production and trade")),
              std::vector<std::string>{"T.HAPX: T: widget OK: its text \"Production and trade\" runs 40 pixels past "
                                       "its right edge"});
    EXPECT_EQ(check(panel("Production and trade", "obState\t0x10000, \r\n")), std::vector<std::string>{}) << "hidden";
    EXPECT_EQ(check(replaced(panel("Production and trade"), "0x260", "0x262")), std::vector<std::string>{})
        << "marked as an overlay";
    *font = saved;
    font->fonttexwidth = 0;   // not loaded: nothing to measure with
    EXPECT_EQ(check(panel("Production and trade")), std::vector<std::string>{});
    *font = saved;
    style.font = savedSlot;
}

// A list whose code draws its rows with the list's row panel must name one: without it no row
// could ever show. A list of another code, or one that names its panel, is not reported.
TEST_F(ScreenCheck, AListDrawnWithItsRowPanelMustNameOne)
{
    context_.listDrawnWithRowPanel = [](int code) { return code == 604; };
    const std::string drawn = replaced(kClean, "defaultstyle\t24, ", "defaultstyle\t24, \r\nobData\t604, ");
    EXPECT_EQ(check(drawn), std::vector<std::string>{"T.HAPX: T: widget LIST: its code 604 draws the list's rows "
                                                     "with its row panel, and it names none"});
    EXPECT_EQ(check(replaced(drawn, "obData\t604, ", "obData\t605, ")), std::vector<std::string>{});
    EXPECT_EQ(check(replaced(drawn, "obData\t604, ", "obData\t604, \r\nobUdefxp\t\"HEAD\", ")),
              std::vector<std::string>{});
}

TEST_F(ScreenCheck, ScreensTheCodeOpensMustBeFound)
{
    context_.codeScreens = {"HEAD", "T", "GHOST"};
    EXPECT_EQ(check(kClean), std::vector<std::string>{"code: screen GHOST that the code opens is not found by name"});
}

// Known gaps wait without failing the check, and fail it once they are filled.
TEST_F(ScreenCheck, KnownGapsWaitUntilTheyAreFilled)
{
    std::vector<std::string> waiting;
    context_.waiting = &waiting;
    context_.codeScreens = {"GHOST"};
    context_.waitingScreens = {"GHOST"};
    context_.waitingCodes = {999};
    EXPECT_EQ(check(replaced(kClean, "obData\t94, ", "obData\t999, ")), std::vector<std::string>{});
    EXPECT_EQ(waiting, (std::vector<std::string>{"T.HAPX: T: widget T: data code 999 waits for its handler",
                                                 "code: screen GHOST that the code opens waits to be made"}));

    context_.codeScreens = {};
    context_.waitingScreens = {"HEAD"};
    context_.waitingCodes = {94};
    EXPECT_EQ(check(kClean),
              (std::vector<std::string>{"code: screen HEAD is found now: take it off the waiting list",
                                        "code 94 waits for nothing (it has a handler, or no screen carries it): take "
                                        "it off the waiting list"}));
}

TEST_F(ScreenCheck, ScreensWithTheirOwnCodesAreNotAskedForHandlers)
{
    context_.ownCodeScreens = {"T"};
    EXPECT_EQ(check(replaced(kClean, "obData\t94, ", "obData\t999, ")), std::vector<std::string>{});
}

// A file from a mod: the loader leaves out what it cannot show safely and says why.
TEST_F(ScreenCheck, LoaderLeavesOutWhatBreaksTheRules)
{
    std::vector<std::string> reports;
    setScreenProblemSink(
        [&](const std::string& panel, const std::string& text) { reports.push_back(panel + ": " + text); });
    std::string text = replaced(kClean, "bitmapstyles\t9, 0, ", "bitmapstyles\t-3, 0, ");
    text = replaced(text, "teLen\t10, ", "teLen\t-5, ");
    put("HAPSQV/T.HAPX", text);
    CHap* t = findScreen("T");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(findByName(t->root, "PIC", -1), nullptr);
    EXPECT_EQ(findByName(t->root, "LABEL", -1), nullptr);
    EXPECT_NE(findByName(t->root, "LIST", -1), nullptr);
    EXPECT_NE(std::find(reports.begin(), reports.end(), "T: widget PIC left out"), reports.end());
    EXPECT_NE(std::find(reports.begin(), reports.end(), "T: widget LABEL left out"), reports.end());

    // A root that breaks a rule takes its panel with it; the file's other widgets find no owner.
    releaseScreenDefs();
    reports.clear();
    const std::string u = replacedAll(kClean, "\"T\"", "\"U\"");
    put("HAPSQV/U.HAPX", replaced(u, "obRect\t0, 0, 100, 20, ", "obRect\t0, 0, 99999, 20, "));
    EXPECT_EQ(findScreen("U"), nullptr);
    EXPECT_NE(std::find(reports.begin(), reports.end(), "U: panel left out with its root"), reports.end());
    setScreenProblemSink(nullptr);
}

// A text widget's text must stand out from its box in every look the player meets: off and
// on, and under the pointer when it has the hover look. A plain box takes its fill (the hover
// colour in place of it, or added), a skinned button the skin tinted by its look's colour;
// a style that draws no box of its own is not measured.
TEST(ScreenLooks, TextStandsOutFromItsBoxInEveryLook)
{
    constexpr int kStyle = 250;
    const StyleRecord saved = gStyles[kStyle];
    const screen_looks::SkinColours darkSkin{0x505C6C, 0x96763C, true}, lightSkin{0xE0E0E0, 0xE0E0E0, true};
    struct Case {
        uint8_t kind;
        uint32_t fillOff, fillOn, fillHover, flags;
        screen_looks::SkinColours skin;
        std::string expect;
    };
    constexpr uint32_t kToggle = 0x202011, kSkinnedToggle = 0x202031;
    const Case cases[] = {
        // A light face with light text: unreadable in every look.
        {0, 0xFFB8C0D0, 0xFFFFD890, 0xFFFFFFFF, kToggle, darkSkin,
         " off 1.6:1, on 1.4:1, off under the pointer 1.1:1, on under the pointer 1.0:1"},
        // Dark faces, lit in blue: only the white hover face loses the text.
        {0, 0xFF20283A, 0xFF2E5E9E, 0xFFFFFFFF, kToggle, darkSkin,
         " off under the pointer 1.1:1, on under the pointer 1.0:1"},
        {0, 0xFF20283A, 0xFF2E5E9E, 0xFFFFFFFF, kToggle & ~wflag::kHoverLook, darkSkin, ""},
        // The hover colour added to the off colour: white all the same.
        {0, 0xFF20283A, 0xFF2E5E9E, 0xFFFFFFFF, kToggle & ~wflag::kHoverReplaces, darkSkin,
         " off under the pointer 1.1:1, on under the pointer 1.0:1"},
        {0, 0xFF20283A, 0xFF2E5E9E, 0xFF4A5E80, kToggle, darkSkin, ""},
        // The same colours on the button skin tint a dark skin: readable; a light skin is not.
        {0, 0xFFB8C0D0, 0xFFFFD890, 0xFFF0F0F0, kSkinnedToggle, darkSkin, ""},
        {0, 0xFFB8C0D0, 0xFFFFD890, 0xFFF0F0F0, kSkinnedToggle, lightSkin,
         " off 2.1:1, on 1.8:1, off under the pointer 1.3:1, on under the pointer 1.5:1"},
        // No box of its own: the text lies on what is under it, the same in every look.
        {1, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, kToggle, darkSkin, ""},
    };
    for (const Case& c : cases) {
        StyleRecord& style = gStyles[kStyle];
        style = StyleRecord{};
        style.kind = c.kind;
        style.fillColour[0] = c.fillOff;
        style.fillColour[1] = c.fillOn;
        style.fillColour[2] = c.fillHover;
        style.textColour[0] = 0xF4F0E6;
        style.textColour[1] = 0xFFFFFF;
        Cobstring button;
        button.obStyle = kStyle;
        button.obFlags = c.flags;
        button.obState = wstate::kOn;
        EXPECT_EQ(screen_looks::unreadableLooks(button, c.skin), c.expect)
            << std::hex << c.fillOff << " " << c.fillHover << " flags " << c.flags;
        EXPECT_EQ(button.obState, wstate::kOn) << "the widget's own look is left as it was";
    }
    gStyles[kStyle] = saved;
}

TEST(ScreenLists, SplitByCommaOrSemicolonWithQuotes)
{
    EXPECT_EQ(splitScreenList(" LAN1 ,PRO1;\"A,B\"; "), (std::vector<std::string>{"LAN1", "PRO1", "A,B"}));
    EXPECT_EQ(splitScreenList(""), std::vector<std::string>{});
}

// A fresh clone regenerates the bundled screen files byte for byte from their sources.
TEST(BundledScreenSources, MakeScreensRegeneratesTheBundledFiles)
{
    namespace fs = std::filesystem;
    const fs::path out = fs::temp_directory_path() / ("dunmark-screens-" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);   // the tool writes into a game folder that is there
    ASSERT_EQ(child_runs::run({DUNMARK_BINARY_DIR "/make_screens", "--data", DUNMARK_DATA_DIR, "--out", out.string()}), 0);
    const fs::path bundled = fs::path(DUNMARK_DATA_DIR) / "HAPSQV";
    int compared = 0;
    for (const auto& source : fs::directory_iterator(bundled / "source")) {
        if (source.path().extension() != ".screen")
            continue;
        const std::string name = source.path().stem().string() + ".HAPX";
        auto read = [](const fs::path& p) {
            std::ifstream in(p, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        ASSERT_TRUE(fs::exists(bundled / name)) << name << " is not bundled";
        EXPECT_EQ(read(out / "HAPSQV" / name), read(bundled / name)) << name << " differs from what its source makes";
        ++compared;
    }
    EXPECT_GT(compared, 10);
    fs::remove_all(out);
}

// A source with a mistake writes nothing for that file and names the line.
TEST(BundledScreenSources, MakeScreensNamesTheLineOfAMistake)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("dunmark-screen-source-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "HAPSQV" / "source");
    std::ofstream(root / "HAPSQV" / "source" / "BAD.screen")
        << "panel BAD\nbox BAD 0,0 10x10\n  text - 1,1 5x5 colour=3\n";
    std::ofstream(root / "HAPSQV" / "source" / "GOOD.screen") << "panel GOOD\nbox GOOD 0,0 10x10 style=1\n";
    const fs::path log = root / "log.txt";
    EXPECT_NE(child_runs::run({DUNMARK_BINARY_DIR "/make_screens", "--data", root.string()}, log.string()), 0);
    const std::string text = child_runs::readText(log.string());
    EXPECT_NE(text.find("HAPSQV/source/BAD.screen:3: colour: unknown key"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(root / "HAPSQV" / "BAD.HAPX"));
    EXPECT_TRUE(fs::exists(root / "HAPSQV" / "GOOD.HAPX"));
    fs::remove_all(root);
}

// The list of rows allowed to stay unreached holds only what is true: the bundled list passes
// as it is, and an entry whose rows are reached now, one that names a row the game does not
// register, or a NoRow entry for a code with rows fails the check, each named by its line.
TEST(BundledScreenSources, TheUnplacedListRefusesEntriesThatNoLongerHold)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("dunmark-unplaced-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path bundled = fs::path(DUNMARK_DATA_DIR) / "HAPSQV" / "source" / "unplaced-allowed.txt";
    auto check = [&](const std::string& extra, std::string& log) {
        const fs::path list = root / "allowed.txt";
        fs::copy_file(bundled, list, fs::copy_options::overwrite_existing);
        std::ofstream(list, std::ios::app) << extra;
        const fs::path out = root / "log.txt";
        const int status = child_runs::run(
            {DUNMARK_BINARY_DIR "/check_screens", "--data", DUNMARK_DATA_DIR, "--unplaced", "--allowed", list.string()},
            out.string());
        log = child_runs::readText(out.string());
        return status;
    };
    std::string log;
    ASSERT_EQ(check("", log), 0) << log;
    const int lines = int(std::count(std::istreambuf_iterator<char>(std::ifstream(bundled).rdbuf()), {}, '\n'));
    const std::string extra = "1520  the set-up pages' region list\n"            // every row reached
                              "102   Content the region's name\n"                // reached
                              "9999  a code with no row\n"
                              "565   Released a kind it has no row of\n"
                              "565   NoRow it has rows\n";
    EXPECT_NE(check(extra, log), 0);
    const std::string at = (root / "allowed.txt").string() + " line ";
    for (const std::string& expected :
         {at + std::to_string(lines + 1) + ": every row of code 1520 is reached now",
          at + std::to_string(lines + 2) + ": Content 102 is reached now",
          at + std::to_string(lines + 3) + ": code 9999 has no row",
          at + std::to_string(lines + 4) + ": code 565 has no Released row",
          at + std::to_string(lines + 5) + ": code 565 has a row now"})
        EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
    fs::remove_all(root);
}

// The check of unreached rows run as the README runs it, from the project's folder with the
// game folder and the list given relative to it, finds the bundled list and the one given.
TEST(BundledScreenSources, TheUnplacedCheckTakesFoldersRelativeToWhereItStarts)
{
    namespace fs = std::filesystem;
    const fs::path project = fs::path(DUNMARK_DATA_DIR).parent_path();
    const fs::path out = fs::temp_directory_path() / ("dunmark-unplaced-relative-" + std::to_string(::getpid()) + ".txt");
    const std::string list = fs::relative(fs::path(DUNMARK_DATA_DIR) / "HAPSQV" / "source" / "unplaced-allowed.txt",
                                          project).string();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--data", "data", "--unplaced"},
          std::vector<std::string>{"--data", "data", "--unplaced", "--allowed", list}}) {
        std::vector<std::string> argv{DUNMARK_BINARY_DIR "/check_screens"};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(child_runs::run(argv, out.string(), project.string()), 0) << child_runs::readText(out.string());
    }
    fs::remove(out);
}

// The interface art is drawn from code: the tool draws the bundled pictures again, byte for
// byte (it is built only where FreeType is installed).
TEST(BundledInterfaceArt, MakeInterfaceArtRedrawsTheBundledPictures)
{
    namespace fs = std::filesystem;
    const fs::path tool = DUNMARK_BINARY_DIR "/make_interface_art";
    if (!fs::exists(tool))
        GTEST_SKIP() << "make_interface_art is not built here";
    const fs::path out = fs::temp_directory_path() / ("dunmark-art-" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    ASSERT_EQ(child_runs::run({tool.string(), out.string()}), 0);
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path relative = fs::relative(entry.path(), out);
        EXPECT_EQ(read(entry.path()), read(fs::path(DUNMARK_DATA_DIR) / relative)) << relative;
        ++compared;
    }
    EXPECT_GT(compared, 30);
    fs::remove_all(out);
}

} // namespace
