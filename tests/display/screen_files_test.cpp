// Screen definition files: loading builds panels and widget trees, saving numbers the tree,
// load -> save -> load is byte-identical, malformed files are refused safely; panels show,
// rebuild and resolve their default parents.
#include "display/panel.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "tests/temp_game_folder.h"
#include "world/settings.h"

namespace {

// Builds one widget record. `number` is the record's own number and `parent` the number of the
// widget it hangs from, 0 for a root. `extra` is appended as it stands, so it must hold whole
// field lines, each ending in comma, space, CR LF.
std::string widget(int type, int number, int parent, const char* name, const char* panel, const char* extra = "")
{
    return "\r\n&&HAPOB\t" + std::to_string(type) + ", \r\nobName\t\"" + name + "\", \r\nobSysuse\t" +
           std::to_string(number) + ", \r\nobSyspar\t" + std::to_string(parent) + ", \r\nhapname\t\"" + panel +
           "\", \r\nobRect\t0, 0, 100, 20, \r\n" + extra;
}

// Loaded screens and the screen folder setting are global, so each test starts and ends with
// nothing loaded and the setting put back. The files live in the temporary game folder of the base
// class, which is set up first and torn down last.
class ScreenFiles : public TempGameFolder {
protected:
    void SetUp() override
    {
        TempGameFolder::SetUp();
        saved_ = gRegistrySettings.hapsDirectory;
        gRegistrySettings.hapsDirectory = "HAPSQV\\";
        // A screen left loaded by an earlier test would be returned by its name, and the file this
        // test writes would not be read.
        releaseScreenDefs();
    }
    void TearDown() override
    {
        releaseScreenDefs();
        gRegistrySettings.hapsDirectory = saved_;
        TempGameFolder::TearDown();
    }
    // Only writes the file; reading waits until findScreen asks for the name. A host or header
    // screen must therefore be written before the screen that refers to it is looked up.
    void screen(const std::string& name, const std::string& text) { put("HAPSQV/" + name + ".HAPX", text); }
    std::string saved_;
};

// Widget 1 is the root, 2 and 3 hang from it, and 4 hangs from 2, so the tree has a second level
// and HOST already has a child when another panel is shown in it.
const std::string kMain = "&&HAPS\t0, \r\nhapname\t\"MAIN\", \r\nautorefresh\t1, \r\n" +
                          widget(1, 1, 0, "MAIN_BG", "MAIN") + widget(1, 2, 1, "HOST", "MAIN") +
                          widget(3, 3, 1, "LABEL", "MAIN", "teText\t\"Hello\", \r\nteLen\t20, \r\n") +
                          widget(17, 4, 2, "NAME", "MAIN", "teLen\t8, \r\nteEditFlags\t0x40, \r\n");

TEST_F(ScreenFiles, LoadingBuildsTheTreeAndSavingRoundTrips)
{
    screen("MAIN", kMain);
    EXPECT_EQ(findScreen(""), nullptr);
    CHap* main = findScreen("MAIN");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(findScreen("MAIN"), main);   // loaded once
    ASSERT_NE(main->root, nullptr);
    EXPECT_STREQ(main->root->name(), "MAIN_BG");
    EXPECT_TRUE(main->flags & pflag::kAutoRefresh);
    EXPECT_TRUE(main->flags & pflag::kStatePassDue);
    Cobjects* name = findByName(main->root, "NAME", -1);
    ASSERT_NE(name, nullptr);
    // The parent number 2 in the record has become a pointer to the widget that was read with that
    // number.
    EXPECT_EQ(name->parent, findByName(main->root, "HOST", -1));
    EXPECT_EQ(name->owner, main);
    EXPECT_STREQ(static_cast<Cobstring*>(findByName(main->root, "LABEL", -1))->text(), "Hello");

    // Saved, loaded again and saved again: the same bytes, numbered in tree order.
    const std::string first = screenDefinitionText(main);
    // The saved text ends in CR LF and a NUL byte. The explicit length 3 is needed because a
    // string made from the bare literal would stop before the NUL.
    EXPECT_EQ(first.substr(first.size() - 3), std::string("\r\n\0", 3));
    EXPECT_NE(first.find("\r\n\r\n&&HAPOB\t17, \r\nobName\t\"NAME\", "), std::string::npos);
    // The new name goes to the file alone: the text inside still matches that of MAIN, which is
    // why it can be written back as MAIN below.
    ASSERT_EQ(saveScreenDefinition(main, "COPY", nullptr), S_OK);
    std::string copy = readText("HAPSQV/COPY.HAPX");
    EXPECT_EQ(copy, first);
    // Without this release findScreen would return the panel already in memory, and the saved text
    // would never be parsed. Pointers taken from the first load must not be used from here on.
    releaseScreenDefs();
    screen("MAIN", copy);
    CHap* again = findScreen("MAIN");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(screenDefinitionText(again), first);
}

// A screen off the desktop is put back as its file gave it: the file's lit tab lit again, the
// one the player chose off, the group's choice none, a widget a row hid shown. A screen on the
// desktop (a popup open) keeps what it shows.
TEST_F(ScreenFiles, ScreensOffTheDesktopGetTheirFilesLooksBack)
{
    constexpr const char* kTab = "obFlags\t0x202011, \r\n";   // an exclusive toggle
    // FIRST is lit by its file; SECOND is unlit and carries the value 1, the same number the group
    // is given below as its choice.
    const std::string first = std::string(kTab) + "obState\t0x1, \r\n", second = std::string(kTab) + "obUdef\t1, \r\n";
    screen("TABS", "&&HAPS\t0, \r\nhapname\t\"TABS\", \r\n" + widget(1, 1, 0, "TABS", "TABS") +
                       widget(1, 2, 1, "GROUP", "TABS", "obFlags\t0x50000, \r\n") +
                       widget(1, 3, 2, "FIRST", "TABS", first.c_str()) +
                       widget(1, 4, 2, "SECOND", "TABS", second.c_str()) +
                       widget(3, 5, 1, "LABEL", "TABS", "obState\t0x40, \r\n"));
    screen("OPEN", "&&HAPS\t0, \r\nhapname\t\"OPEN\", \r\n" + widget(1, 1, 0, "OPEN", "OPEN") +
                       widget(1, 2, 1, "SWITCH", "OPEN", "obFlags\t0x1, \r\n"));
    CHap* tabs = findScreen("TABS");
    CHap* open = findScreen("OPEN");
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(open, nullptr);
    // A bare box stands in for the desktop. Only the root of OPEN is attached to it, so TABS
    // counts as off the desktop.
    Cobbox desktop;
    addChild(open->root, &desktop);
    Cobjects* group = findByName(tabs->root, "GROUP", -1);
    Cobjects* firstTab = findByName(tabs->root, "FIRST", -1);
    Cobjects* secondTab = findByName(tabs->root, "SECOND", -1);
    Cobjects* label = findByName(tabs->root, "LABEL", -1);
    Cobjects* toggle = findByName(open->root, "SWITCH", -1);
    // Lighting SECOND also puts FIRST out, as both are exclusive toggles in one group; the
    // assertion below makes sure of this before anything is restored.
    secondTab->setState(secondTab->obState | wstate::kOn, false, nullptr, 0, 0, 0, 0, false);
    group->groupValue = 1;
    // One bit is added to the label and one from its file is taken away, so restoring has to clear
    // bits as well as set them.
    setStateBits(label, wstate::kHidden, true);
    setStateBits(label, wstate::kMarker, false);
    setStateBits(toggle, wstate::kOn, true);
    ASSERT_FALSE(firstTab->on());

    restoreReadLooks(&desktop);
    EXPECT_TRUE(firstTab->on());
    EXPECT_FALSE(secondTab->on());
    EXPECT_EQ(group->getValue(), 0);
    EXPECT_FALSE(label->hidden());
    EXPECT_TRUE(label->obState & wstate::kMarker);
    EXPECT_TRUE(toggle->on());   // on the desktop: as the player left it
    // The desktop box is a local that is gone before TearDown releases the screens, so the root
    // must not still hang from it.
    detach(open->root);
}

TEST_F(ScreenFiles, MalformedFilesAreRefusedSafely)
{
    struct Case {
        const char* what;
        std::string text;
        // A count of 0 means the panel was made but has no root, since the walk counts the root
        // too.
        int widgets;   // widgets in MAIN's tree afterwards (-1: no MAIN)
    };
    // A bad widget is dropped alone and the rest of the file stays. In the second case A names
    // parent 3, which comes later in the file, so A is lost while the root and B remain: 2. In the
    // binary case the length 32 keeps the bytes after the embedded NUL. The last case names itself
    // as host, and since a host is loaded before its guest, the load must not go round in circles.
    const Case cases[] = {
        {"unknown type", "&&HAPS\t0, \r\nhapname\t\"MAIN\", \r\n" + widget(1, 1, 0, "R", "MAIN") +
                             widget(2, 2, 1, "X", "MAIN") + widget(99, 3, 1, "Y", "MAIN"),
         1},
        {"parent not yet read", "&&HAPS\t0, \r\nhapname\t\"MAIN\", \r\n" + widget(1, 1, 0, "R", "MAIN") +
                                    widget(1, 2, 3, "A", "MAIN") + widget(1, 3, 1, "B", "MAIN"),
         2},
        {"owner of another file", "&&HAPS\t0, \r\nhapname\t\"MAIN\", \r\n" + widget(1, 1, 0, "R", "MAIN") +
                                      widget(1, 2, 1, "A", "ELSEWHERE"),
         1},
        {"no panel of that name", "&&HAPS\t0, \r\nhapname\t\"OTHER\", \r\n", -1},
        {"truncated", "&&HAPS\t0, \r\nhapname\t\"MAIN\", \r\n&&HAPOB\t1, \r\nobRect\t1, 2", 0},
        {"binary", std::string("&&HAPS\t0, \r\nhapname\t\"MA\0IN\xff\", \r\n", 32), -1},
        {"self-hosting", "&&HAPS\t0, \r\nhapname\t\"MAIN\", \r\ndefaultparhap\t\"MAIN\", \r\n", 0},
    };
    for (const Case& c : cases) {
        // All cases use the name MAIN, so the panel of the previous case has to go first.
        releaseScreenDefs();
        screen("MAIN", c.text);
        CHap* main = findScreen("MAIN");
        if (c.widgets < 0) {
            EXPECT_EQ(main, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(main, nullptr) << c.what;
        int count = 0;
        walkTree(main->root, -1, [&count](Cobjects*) { ++count; });
        EXPECT_EQ(count, c.widgets) << c.what;
    }
    EXPECT_EQ(findScreen("..\\x"), nullptr);
    EXPECT_EQ(findScreen("MISSING"), nullptr);
    // Saving no panel is reported as a failure, not a crash.
    EXPECT_EQ(saveScreenDefinition(nullptr, "X", nullptr), E_FAIL);
}

TEST_F(ScreenFiles, PanelsShowInTheirHostsAndReplaceEachOther)
{
    screen("MAIN", kMain);
    screen("SIDE", "&&HAPS\t0, \r\nhapname\t\"SIDE\", \r\ndefaultparhap\t\"MAIN\", \r\ndefaultparob\t\"HOST\", \r\n" +
                       widget(1, 1, 0, "SIDE_ROOT", "SIDE"));
    screen("OTHER", "&&HAPS\t0, \r\nhapname\t\"OTHER\", \r\n" + widget(1, 1, 0, "OTHER_ROOT", "OTHER"));
    CHap* side = findScreen("SIDE");   // loads MAIN first for its host
    ASSERT_NE(side, nullptr);
    CHap* main = findScreen("MAIN");
    ASSERT_NE(main, nullptr);
    Cobjects* host = findByName(main->root, "HOST", -1);
    EXPECT_EQ(side->defaultParent, host);

    // With no parent given, the panel goes into the default parent that was resolved when it was
    // loaded.
    EXPECT_EQ(showScreen("SIDE", 42, nullptr), side);
    EXPECT_EQ(side->showValue, 42);
    EXPECT_EQ(side->root->parent, host);
    EXPECT_EQ(host->childCount, 1);   // the edit that was there is replaced
    // kKeepShowValue leaves the 42 of the earlier show in place instead of becoming the value
    // itself.
    side->show(kKeepShowValue, host);
    EXPECT_EQ(side->showValue, 42);
    EXPECT_EQ(panelsRebuilding(), 0);

    CHap* other = showScreen("OTHER", 1, host);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(host->firstChild, other->root);
    // The replaced panel is only detached: its root still exists and can be shown again.
    EXPECT_EQ(side->root->parent, nullptr);

    // Popups by name: the panel is found and keeps its show value.
    closeAllPopups();
    EXPECT_EQ(openScreenPopup("OTHER", 7), other);
    EXPECT_EQ(other->showValue, 7);
    other->closePopup(false);
    EXPECT_TRUE(openPopups().empty());
}

TEST_F(ScreenFiles, PopupsKeepACopyOfTheirEntryList)
{
    screen("OTHER", "&&HAPS\t0, \r\nhapname\t\"OTHER\", \r\n" + widget(1, 1, 0, "OTHER_ROOT", "OTHER"));
    CHap* other = findScreen("OTHER");
    ASSERT_NE(other, nullptr);
    int a = 0, b = 0;
    CLListHead given;
    CLListItem::addtail(given, new CLListEntry(&a, 2.5f));
    CLListItem::addtail(given, new CLListEntry(&b, -1.0f));
    closeAllPopups();
    // The copy holds new entries with the same payload pointers and keys. The payloads themselves
    // are not copied, so `a` and `b` must outlive the popup.
    other->openPopup(9, &given);
    ASSERT_NE(other->entryList, nullptr);
    clearList(given);   // the caller's list may go: the panel has its own copy
    ASSERT_EQ(other->entryList->count, 2);
    EXPECT_EQ(other->entryList->first->payload(), &a);
    EXPECT_EQ(static_cast<CLListEntry*>(other->entryList->last)->key, -1.0f);
    EXPECT_EQ(other->showValue, 9);
    // The list passed in is the very one about to be replaced; emptying it before copying would
    // lose both entries.
    other->openPopup(kKeepShowValue, other->entryList);   // its own list: kept
    EXPECT_EQ(other->entryList->count, 2);
    // The list object stays and only its entries go, so entryList can still be read.
    other->openPopup(kKeepShowValue, nullptr);   // none given: emptied
    EXPECT_EQ(other->entryList->count, 0);
    EXPECT_EQ(other->showValue, 9);
    closeAllPopups();
}

TEST_F(ScreenFiles, ListHeaderScreenGivesHeaderRows)
{
    screen("HEAD", "&&HAPS\t0, \r\nhapname\t\"HEAD\", \r\n" + widget(1, 1, 0, "HEAD_ROOT", "HEAD"));
    screen("LIST", "&&HAPS\t0, \r\nhapname\t\"LIST\", \r\n" + widget(1, 1, 0, "LIST_ROOT", "LIST") +
                       widget(19, 2, 1, "ROWS", "LIST", "headerhap\t\"HEAD\", \r\n"));
    CHap* listScreen = findScreen("LIST");
    ASSERT_NE(listScreen, nullptr);
    auto* list = dynamic_cast<Coblistbox*>(findByName(listScreen->root, "ROWS", -1));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->headerScreen, nullptr);
    EXPECT_EQ(list->headerScreen, findScreen("HEAD"));
    // A screen builds a group's header row from it: a panel row with the group's number.
    list->addTextRowCopy("entry", 5, 0, true);
    Cobjects* header = list->addPanelRow(0, 0, true, true, true, list->headerScreen);
    ASSERT_NE(header, nullptr);
    // This number is what clickedHeader reports after the click below.
    header->obSysuse = 1;
    EXPECT_EQ(header->obRect[3] - header->obRect[1], 20);   // the header screen's height
    EXPECT_EQ(header->obStyle, list->u.list.defaultstyle);   // drawn with the list's row look
    ASSERT_NE(header->firstChild, nullptr);
    // The entry is selected first, so that finding nothing selected afterwards shows that the
    // click on the header cleared it.
    list->selectRowById(5, false, false, false);
    list->onMouse(wmsg::kLeftDown, 0, 5, 5);   // on the header: no selection
    EXPECT_EQ(list->selected, nullptr);
    EXPECT_EQ(list->clickedHeader[0], 1);
}

// The bundled screens load, and write back to exactly the bytes they were read from.
TEST(BundledScreens, LoadAndRoundTripByteForByte)
{
    const std::filesystem::path data = std::filesystem::path(DUNMARK_SOURCE_DIR) / "data";
    // This test has no fixture, so it saves the game folder and the screen folder itself and
    // restores both at the end.
    const std::string previous = plat::gameFolder().string();
    plat::setGameFolder(data);
    const std::string savedFolder = gRegistrySettings.hapsDirectory;
    gRegistrySettings.hapsDirectory = "HAPSQV\\";
    releaseScreenDefs();
    for (const char* name : {"TOOLTIP", "TITLEBAR", "SAMPLE"}) {
        CHap* panel = findScreen(name);
        ASSERT_NE(panel, nullptr) << name;
        // Binary mode keeps the CR LF pairs and the closing NUL as they are on disk, which a byte
        // comparison needs.
        std::ifstream in(data / "HAPSQV" / (std::string(name) + ".HAPX"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(screenDefinitionText(panel), bytes) << name;
    }
    // The sample screen holds every widget type that has a class.
    std::set<int> types;
    walkTree(findScreen("SAMPLE")->root, -1, [&types](Cobjects* w) { types.insert(w->type); });
    // The set must match exactly: a widget type added to or taken from SAMPLE has to be changed
    // here too.
    EXPECT_EQ(types, (std::set<int>{0, 1, 3, 6, 17, 19, 20, 21, 23}));
    // Drops the bundled panels, so that a later test asking for one of these names reads its own
    // folder.
    releaseScreenDefs();
    gRegistrySettings.hapsDirectory = savedFolder;
    plat::setGameFolder(previous);
}

} // namespace
