// The screen builder on the bundled builder screen in a scratch game folder: adding widgets,
// editing properties through the controls, saving a screen that loads back the same, the
// backup when quitting, show all, the type keywords, selection by click, and names that
// would leave the screen folder refused.
#include "display/builder.h"
#include "world/user_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "platform/messages.h"
#include "tests/temp_game_folder.h"
#include "world/settings.h"

namespace {

class Builder : public TempGameFolder {
protected:
    void SetUp() override
    {
        TempGameFolder::SetUp();
        savedFolder_ = gRegistrySettings.hapsDirectory;
        gRegistrySettings.hapsDirectory = "HAPSQV\\";
        std::ifstream in(std::string(DUNMARK_DATA_DIR) + "/HAPSQV/BUILDERX.HAPX", std::ios::binary);
        put("HAPSQV/BUILDERX.HAPX", std::string(std::istreambuf_iterator<char>(in), {}));
        desktop_ = new Cobbox();
        desktop_->obRect[2] = 1024, desktop_->obRect[3] = 768;
        ASSERT_TRUE(openBuilder(desktop_));
        plat::clearMessages();
    }
    void TearDown() override
    {
        releaseBuilder();
        destroyWidget(desktop_);
        releasePanels();
        builderState() = BuilderState{};
        plat::clearMessages();
        gRegistrySettings.hapsDirectory = savedFolder_;
        TempGameFolder::TearDown();
    }
    // The builder's control carrying a property code (and id).
    Cobjects* control(int32_t code, int32_t id = 0)
    {
        Cobjects* found = nullptr;
        walkTree(builderPanel().root, -1, [&](Cobjects* w) {
            if (found == nullptr && w->obData == code && w->obUdef == id && w->owner == &builderPanel())
                found = w;
        });
        return found;
    }
    const char* shown(int32_t code) { return static_cast<Cobstring*>(control(code))->text(); }
    void type(int32_t code, const char* text)
    {
        Cobjects* c = control(code);
        ASSERT_NE(c, nullptr) << code;
        c->setText(text, true);   // the edit reports its new text as enter does
    }
    Cobjects* desktop_ = nullptr;
    std::string savedFolder_;
};

TEST_F(Builder, AddEditSaveAndLoadBack)
{
    BuilderState& b = builderState();
    ASSERT_NE(b.workArea, nullptr);
    type(28, "TESTSCR");
    builderCommand(buildcmd::kNew, 0, false);
    ASSERT_NE(b.editedRoot, nullptr);
    EXPECT_EQ(b.editedRoot->parent, b.workArea);
    EXPECT_EQ(b.selected, b.editedRoot);
    EXPECT_STREQ(shown(1), "OBBOX");
    EXPECT_STREQ(shown(42), "224");

    // id 0 repeats the last type: a box of 32 x 32 the first time.
    builderCommand(buildcmd::kAdd, 0, false);
    Cobjects* box = b.selected;
    ASSERT_NE(box, b.editedRoot);
    EXPECT_EQ(box->type, 1);
    EXPECT_EQ(box->obRect[3], 32);
    builderCommand(buildcmd::kAdd, 2, false);   // no class for type 2: nothing added
    EXPECT_EQ(b.selected, box);
    builderCommand(buildcmd::kAdd, 3, false);
    Cobjects* text = b.selected;
    EXPECT_EQ(text->type, 3);
    EXPECT_EQ(text->obRect[3], 16);
    builderCommand(buildcmd::kAdd, 0, false);
    EXPECT_EQ(b.selected->type, 3);
    EXPECT_EQ(b.editedRoot->childCount, 3);

    // Properties through the controls.
    builderSelect(text);
    type(40, "100");
    type(42, "150");
    type(7, "GREETING");
    type(5, "-7");
    text->u.text.teLen = 4;
    type(8, "Hello builder");
    EXPECT_EQ(text->obRect[0], 100);
    EXPECT_EQ(text->obRect[2], 250);
    EXPECT_STREQ(text->name(), "GREETING");
    EXPECT_EQ(text->obUdef, -7);
    EXPECT_STREQ(static_cast<Cobstring*>(text)->text(), "Hello builder");
    EXPECT_GT(text->u.text.teLen, 13);
    Cobjects* hover = control(11, 21);
    ASSERT_NE(hover, nullptr);
    hover->setState(hover->obState | wstate::kOn, false, nullptr, 0, 0, 0, 0, true);
    EXPECT_TRUE(text->obFlags & wflag::kHoverLook);

    builderCommand(buildcmd::kSave, 0, false);
    EXPECT_EQ(b.selected, nullptr);
    ASSERT_TRUE(std::filesystem::exists(root_ / "HAPSQV" / "TESTSCR.HAPX"));
    const std::string saved = screenDefinitionText(b.editedPanel);
    // Opened again, it is the same screen.
    builderCommand(buildcmd::kOpen, 0, false);
    ASSERT_NE(b.editedPanel, nullptr);
    EXPECT_EQ(b.editedRoot->childCount, 3);
    EXPECT_EQ(screenDefinitionText(b.editedPanel), saved);
    EXPECT_EQ(findByName(b.editedRoot, "GREETING", -1)->obRect[2], 250);
    // The edited screen stays out of the registry.
    for (CHap* p = firstPanel(); p != nullptr; p = p->nextPanel)
        EXPECT_NE(p, b.editedPanel);
}

TEST_F(Builder, QuitWritesTheBackupOfAScreenWithWidgets)
{
    BuilderState& b = builderState();
    type(28, "EMPTY");
    builderCommand(buildcmd::kNew, 0, false);
    // Backups go to the person's data folder, never into the game folder.
    const std::filesystem::path backups = personalDataFolder() / "AUTOBACKUP";
    std::filesystem::remove_all(backups);
    builderCommand(buildcmd::kQuit, 0, false);
    EXPECT_FALSE(std::filesystem::exists(backups));
    EXPECT_EQ(b.editedPanel, nullptr);
    EXPECT_TRUE(b.screenName.empty());
    plat::Message m;
    ASSERT_TRUE(plat::peekMessage(m, true));
    EXPECT_EQ(m.message, plat::WM_CLOSE);

    type(28, "FULL");
    builderCommand(buildcmd::kNew, 0, false);
    builderCommand(buildcmd::kAdd, 1, false);
    builderCommand(buildcmd::kQuit, 0, false);
    EXPECT_TRUE(std::filesystem::exists(backups / "AUTOBACKUP-FULL.HAPX"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "AUTOBACKUP"));
}

TEST_F(Builder, ShowAllKeywordsAndSelectionByClick)
{
    BuilderState& b = builderState();
    type(28, "SHOW");
    builderCommand(buildcmd::kNew, 0, false);
    builderCommand(buildcmd::kAdd, 1, false);
    Cobjects* a = b.selected;
    builderCommand(buildcmd::kAdd, 1, false);
    Cobjects* c = b.selected;
    a->obState |= wstate::kHidden;
    c->obFlags |= wflag::kIgnoreHits;
    builderCommand(buildcmd::kShowAll, 0, false);
    EXPECT_FALSE(a->hidden());
    EXPECT_FALSE(c->obFlags & wflag::kIgnoreHits);
    EXPECT_EQ(b.selected, nullptr);

    // A click on a widget of the edited screen selects it.
    a->onMouse(wmsg::kLeftDown, 1, 5, 5);
    EXPECT_EQ(b.selected, a);
    builderCommand(buildcmd::kDeselect, 0, false);
    EXPECT_EQ(b.selected, nullptr);
    EXPECT_STREQ(shown(1), "UNKNOWN");

    Cobnull twelve;
    twelve.type = 12;
    EXPECT_STREQ(builderTypeKeyword(&twelve), "");
    twelve.type = 30;
    EXPECT_STREQ(builderTypeKeyword(&twelve), "UNKNOWN");
    twelve.type = 21;
    EXPECT_STREQ(builderTypeKeyword(&twelve), "OBSLIDEBAR");
    const int32_t heights[][2] = {{0, 32}, {3, 16}, {6, 28}, {12, 32}, {17, 16}, {19, 64}, {21, 12}, {23, 64}};
    for (const auto& h : heights)
        EXPECT_EQ(newWidgetHeight(h[0]), h[1]) << h[0];
}

// The builder says what it did: an empty name or one that is no screen file on Open, the
// save and which file is the source; a style the table does not have and a width that is no
// number or below 1 are refused with a word and change nothing.
TEST_F(Builder, CommandsAreSaidAndBadValuesRefusedWithAWord)
{
    BuilderState& b = builderState();
    const auto said = [&] { return std::string(shown(kBuilderMessageCode)); };
    builderCommand(buildcmd::kOpen, 0, false);
    EXPECT_EQ(b.editedPanel, nullptr);
    EXPECT_NE(said().find("Type the name"), std::string::npos) << said();
    builderCommand(buildcmd::kSave, 0, false);
    EXPECT_NE(said().find("No screen is open"), std::string::npos) << said();
    type(28, "NOSUCH");
    builderCommand(buildcmd::kOpen, 0, false);
    ASSERT_NE(b.editedPanel, nullptr);
    EXPECT_NE(said().find("No screen NOSUCH is in HAPSQV"), std::string::npos) << said();
    EXPECT_NE(said().find("new empty screen"), std::string::npos) << said();

    builderCommand(buildcmd::kAdd, 3, false);
    Cobjects* text = b.selected;
    const int32_t style = text->obStyle, width = text->obRect[2] - text->obRect[0];
    for (const auto& [code, typed] : {std::pair{23, "999"}, {23, "-1"}, {23, "abc"}, {42, "abc"}, {42, "0"},
                                      {43, "-5"}, {42, ""}}) {
        type(code, typed);
        EXPECT_EQ(text->obStyle, style) << code << " " << typed;
        EXPECT_EQ(text->obRect[2] - text->obRect[0], width) << code << " " << typed;
        EXPECT_NE(said().find("not taken"), std::string::npos) << code << " " << typed << ": " << said();
    }
    type(42, "120");
    EXPECT_EQ(text->obRect[2] - text->obRect[0], 120);
    EXPECT_EQ(said(), "");   // a value taken clears the word

    // The save names the file where it was written, by its path in the game folder as the
    // machine spells it (however long the folder's own path, the line holds it); with a
    // source beside it, a second line says that the maker writes the file again from it.
    const std::string file = "HAPSQV/NOSUCH.HAPX";
    builderCommand(buildcmd::kSave, 0, false);
    EXPECT_TRUE(std::filesystem::exists(root_ / "HAPSQV" / "NOSUCH.HAPX"));
    EXPECT_EQ(said(), "Saved " + file);
    put("HAPSQV/source/NOSUCH.screen", "panel NOSUCH\n");
    builderCommand(buildcmd::kSave, 0, false);
    EXPECT_EQ(said(), "Saved " + file + "\nmake_screens writes it again from HAPSQV/source/NOSUCH.screen: carry the change there");
    builderCommand(buildcmd::kOpen, 0, false);
    EXPECT_EQ(said(), "Opened " + file);
}

// The flag, state and panel toggles show the selected widget's bits; with nothing selected
// (after Save, Show all or Deselect) they show off, and the widget keeps its bits.
TEST_F(Builder, TogglesShowOffWithNothingSelected)
{
    BuilderState& b = builderState();
    type(28, "LIT");
    builderCommand(buildcmd::kNew, 0, false);
    builderCommand(buildcmd::kAdd, 1, false);
    Cobjects* box = b.selected;
    box->obFlags |= wflag::kHoverLook;
    box->obState |= wstate::kOn;
    b.editedPanel->flags |= pflag::kAutoRefresh;
    const std::pair<int32_t, int32_t> toggles[] = {{11, 21}, {12, 0}};
    for (const int32_t command : {buildcmd::kSave, buildcmd::kShowAll, buildcmd::kDeselect}) {
        builderSelect(box);
        for (const auto& [code, bit] : toggles)
            EXPECT_TRUE(control(code, bit)->on()) << command << " " << code;
        builderCommand(command, 0, false);
        EXPECT_EQ(b.selected, nullptr);
        for (const auto& [code, bit] : toggles)
            EXPECT_FALSE(control(code, bit)->on()) << command << " " << code;
        EXPECT_TRUE(control(13)->on()) << command;   // the panel's own flag stays shown
        EXPECT_TRUE(box->obFlags & wflag::kHoverLook);
        EXPECT_TRUE(box->obState & wstate::kOn);
    }
    builderCommand(buildcmd::kQuit, 0, false);
    builderRefresh();
    EXPECT_FALSE(control(13)->on());   // no screen open: no panel flag
}

TEST_F(Builder, NamesThatWouldLeaveTheScreenFolderAreRefused)
{
    BuilderState& b = builderState();
    put("SECRET.HAPX", "&&HAPS\t0, \r\nhapname\t\"SECRET\", \r\n");
    for (const char* name : {"../SECRET", "..\\SECRET", "/tmp/x", "A/B", ""}) {
        b.screenName = name;
        builderCommand(buildcmd::kOpen, 0, false);
        EXPECT_EQ(b.editedPanel, nullptr) << name;
        builderCommand(buildcmd::kNew, 0, false);
        EXPECT_EQ(b.editedPanel, nullptr) << name;
    }
    type(28, "GOOD");
    builderCommand(buildcmd::kNew, 0, false);
    builderCommand(buildcmd::kAdd, 1, false);
    type(28, "..\\ESCAPE");   // a rename to a path is refused: the name stays
    EXPECT_EQ(b.screenName, "GOOD");
    EXPECT_STREQ(b.editedPanel->name(), "GOOD");
    builderCommand(buildcmd::kSave, 0, false);
    EXPECT_TRUE(std::filesystem::exists(root_ / "HAPSQV" / "GOOD.HAPX"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "ESCAPE.HAPX"));
}

} // namespace
