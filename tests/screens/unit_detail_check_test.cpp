// The screen checker's look at the unit details: the details' popups are filled for each unit
// type through the game's own rows, so a value box too narrow for the word it shows ("Closed"
// for an attack the type does not have) or for a name of a word list is reported with the type,
// and the box that holds them is not.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/record_text.h"
#include "display/fonts.h"
#include "display/screen_defs.h"
#include "display/styles.h"
#include "screens/screen_hooks.h"
#include "tests/temp_game_folder.h"
#include "tools/screen_names.h"
#include "world/dataload.h"
#include "world/localized_texts.h"
#include "world/settings.h"
#include "world/unit_types.h"
#include "world/world.h"

namespace {

// One widget record of a screen file: the panel's root (number 1) or a text under it.
std::string widgetRecord(int type, int number, const std::string& panel, const std::string& name,
                         const std::string& fields)
{
    return "\r\n&&HAPOB\t" + std::to_string(type) + ", \r\nobName\t\"" + name + "\", \r\nobSysuse\t" +
           std::to_string(number) + ", \r\nobSyspar\t" + std::to_string(number == 1 ? 0 : 1) + ", \r\nhapname\t\"" +
           panel + "\", \r\n" + fields;
}

// A popup of that name holding a value of `code` (the widget's own number `id`, the panel's
// unit or design) in a box `width` pixels wide, and a label of the class's name beside it.
std::string popup(const std::string& name, int code, int id, int width)
{
    return "&&HAPS\t0, \r\nhapname\t\"" + name + "\", \r\nautorefresh\t0, \r\nbpopupmenu\t0, \r\n" +
           widgetRecord(1, 1, name, name, "obRect\t0, 0, 400, 100, \r\nobStyle\t0, \r\n") +
           widgetRecord(3, 2, name, "VALUE",
                        "obRect\t0, 0, " + std::to_string(width) + ", 16, \r\nobStyle\t31, \r\nobData\t" +
                            std::to_string(code) + ", \r\nobUdef\t" + std::to_string(id) +
                            ", \r\nobUdefxc\t0, 99, 0, 0, \r\nteLen\t31, \r\n") +
           widgetRecord(3, 3, name, "CLASS",
                        "obRect\t0, 20, " + std::to_string(width) + ", 36, \r\nobStyle\t31, \r\nobData\t429, \r\n"
                        "obUdefxc\t0, 99, 0, 0, \r\nteLen\t31, \r\n");
}

class UnitDetailCheck : public TempGameFolder {
protected:
    void SetUp() override
    {
        TempGameFolder::SetUp();
        installScreenHooks();
        const std::filesystem::path here = plat::gameFolder();
        plat::setGameFolder(DUNMARK_DATA_DIR);
        ASSERT_EQ(openDataFile(".CSV", "Styles"), S_OK);
        plat::setGameFolder(here);
        savedFolder_ = gRegistrySettings.hapsDirectory;
        gRegistrySettings.hapsDirectory = "HAPSQV\\";
        // The value style's font: 7 pixels a letter.
        StyleRecord& style = gStyles[31];
        savedSlot_ = style.font;
        font_ = fontForSlot(style.fontIndex);
        ASSERT_NE(font_, nullptr);
        resolveStyleFont(style);
        savedFont_ = *font_;
        font_->fonttexwidth = font_->fonttexheight = 1;
        for (int c = 32; c < 256; ++c)
            font_->glyphs[c][0] = 0.0f, font_->glyphs[c][2] = 7.0f;
        font_->glyphs[0][3] = 16.0f;
        savedClosed_ = gLocalizedTexts.localwords[20];
        gLocalizedTexts.localwords[20] = newRecordText("Closed");
        savedClass_ = gLocalizedTexts.milclass[10];
        gLocalizedTexts.milclass[10] = newRecordText("Surface Warship");
        World& w = theWorld();
        w.unitTypes.assign(2, UnitType{});
        w.unitTypes[1].name = newRecordText("Frigate");
        w.unitTypes[1].classByte = 10;   // no attack against submarines: "Closed"
    }
    void TearDown() override
    {
        World& w = theWorld();
        for (UnitType& t : w.unitTypes)
            freeRecordText(t.name);
        w.unitTypes.clear();
        freeRecordText(gLocalizedTexts.localwords[20]);
        gLocalizedTexts.localwords[20] = savedClosed_;
        freeRecordText(gLocalizedTexts.milclass[10]);
        gLocalizedTexts.milclass[10] = savedClass_;
        if (font_ != nullptr) {
            *font_ = savedFont_;
            gStyles[31].font = savedSlot_;
        }
        releaseScreenDefs();
        gRegistrySettings.hapsDirectory = savedFolder_;
        TempGameFolder::TearDown();
    }
    // The two popups with their boxes that wide.
    std::set<std::string> check(int unitWidth, int missileWidth)
    {
        put("HAPSQV/POP_UNIT.HAPX", popup("POP_UNIT", 506, 7, unitWidth));
        put("HAPSQV/POP_MIS.HAPX", popup("POP_MIS", 506, 7, missileWidth));
        std::map<std::string, std::string> found;
        screen_names::unitDetailOverruns(theWorld(), found);
        std::set<std::string> out;
        for (const auto& [key, line] : found)
            out.insert(line);
        return out;
    }
    FontRecord* font_ = nullptr;
    uint32_t savedSlot_ = 0;
    FontRecord savedFont_{};
    TextHandle savedClosed_ = 0, savedClass_ = 0;
    std::string savedFolder_;
};

TEST_F(UnitDetailCheck, AValueTooWideForItsBoxIsReportedWithTheTypeThatShowsIt)
{
    // "Closed" is 42 pixels, "Surface Warship" 105.
    const auto lines = [](const char* popup, int width) {
        const std::string head = std::string(popup) + ".HAPX: " + popup + ": widget ";
        const std::string box = std::to_string(width) + " pixels)";
        return std::set<std::string>{
            head + "CLASS: \"Surface Warship\" (Frigate) runs " + std::to_string(105 - width) + " pixels past its width (" + box,
            head + "VALUE: \"Closed\" (Frigate) runs " + std::to_string(42 - width) + " pixels past its width (" + box};
    };
    EXPECT_EQ(check(23, 400), lines("POP_UNIT", 23));
    EXPECT_EQ(check(105, 23), std::set<std::string>{}) << "the missile's popup shows no other type";
    theWorld().unitTypes[1].flags |= kTypeMissile;
    EXPECT_EQ(check(105, 23), lines("POP_MIS", 23));
}

// A page of the details (what a unit carries, a missile's or another type's) must fit the box
// that shows it, whichever type the box shows.
TEST_F(UnitDetailCheck, EveryPageOfADetailsBoxMustFitIt)
{
    const auto page = [](const std::string& name, int height) {
        return "&&HAPS\t0, \r\nhapname\t\"" + name + "\", \r\nautorefresh\t0, \r\nbpopupmenu\t0, \r\n" +
               widgetRecord(1, 1, name, name, "obRect\t0, 0, 224, " + std::to_string(height) + ", \r\nobStyle\t0, \r\n");
    };
    put("HAPSQV/POP_UNIT2.HAPX", page("POP_UNIT2", 142));
    put("HAPSQV/POP_MIS2.HAPX", page("POP_MIS2", 172));
    put("HAPSQV/POP_UNIT.HAPX",
        page("POP_UNIT", 300) + widgetRecord(1, 2, "POP_UNIT", "CARRIED",
                                             "obRect\t0, 0, 224, 142, \r\nobStyle\t0, \r\nobData\t1750, \r\n"
                                             "obUdef\t1, \r\nobUdefxc\t0, 99, 0, 0, \r\n"));
    put("HAPSQV/POP_MIS.HAPX", popup("POP_MIS", 506, 7, 400));
    std::map<std::string, std::string> found;
    screen_names::unitDetailOverruns(theWorld(), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.begin()->second,
              "POP_UNIT.HAPX: POP_UNIT: widget CARRIED (224x142) holds POP_MIS2 (224x172), which runs out of it");
}

} // namespace
