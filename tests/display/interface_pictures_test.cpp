// The interface and game picture loaders: sheet names from the settings, refused settings,
// a missing sheet, a second call that only restores, and the game pictures made anew.
#include "display/interface_pictures.h"

#include <gtest/gtest.h>

#include "world/settings.h"
#include "display/display.h"
#include "display/textures.h"
#include "platform/images.h"
#include "tests/display/recording_device.h"
#include "tests/temp_game_folder.h"

namespace {

class Pictures : public TempGameFolder {
protected:
    void SetUp() override {
        TempGameFolder::SetUp();
        saved_ = gRegistrySettings;
        NetworkSettings network;
        loadRegistrySettings(nullptr, gRegistrySettings, network);
        attachDevice(gDisplay, &device_, 1024, 768);
        plat::Image im;
        im.width = im.height = 32;
        im.pixels.assign(32 * 32, 0xFF336699u);
        std::vector<uint8_t> bytes;
        plat::encodePng(im, bytes);
        png_.assign(bytes.begin(), bytes.end());
    }
    void TearDown() override {
        releasePictures();
        clearTextureList(gDisplay);
        detachDevice(gDisplay);
        gDisplay.cursorPicture = plat::Image{};
        gDisplay.hasCursorPicture = false;
        gRegistrySettings = saved_;
        TempGameFolder::TearDown();
    }
    void putAll() {
        for (const char* n : {"0", "1", "2", "4", "6", "7", "8", "9", "A"}) put(std::string("GRAPHICS/DKBITS") + n + ".PNG", png_);
        put("Localize/LOCALEN/GRAPHICS/DKBITS3.PNG", png_);
        put("Localize/LOCALEN/GRAPHICS/DKBITS5.PNG", png_);
        for (int i = 0; i < 10; ++i) put("GRAPHICS/FLAGBITS" + std::to_string(i) + ".PNG", png_);
        for (const char* n : {"CABINET", "AVATAR", "BKGND", "MENUNEWQV", "CURSORS"}) put(std::string("GRAPHICS/") + n + ".PNG", png_);
    }
    RecordingDevice device_;
    RegistrySettings saved_;
    std::string png_;
};

TEST_F(Pictures, SheetNamesFollowTheSettings) {
    EXPECT_EQ(interfaceSheetName(gRegistrySettings, 4), "GRAPHICS\\DKBITS4.PNG");
    EXPECT_EQ(interfaceSheetName(gRegistrySettings, 3), "Localize\\LOCALEN\\GRAPHICS\\DKBITS3.PNG");
    EXPECT_EQ(interfaceSheetName(gRegistrySettings, 10), "GRAPHICS\\DKBITSA.PNG");
    RegistrySettings s = gRegistrySettings;
    s.guiSetting = "STEEL";
    s.languageFile = "LOCALFR";
    EXPECT_EQ(interfaceSheetName(s, 0), "GRAPHICS\\STEEL0.PNG");
    EXPECT_EQ(interfaceSheetName(s, 5), "Localize\\LOCALFR\\GRAPHICS\\STEEL5.PNG");
    // Settings that would reach outside the folder, or carry conversions, make no name.
    for (const char* bad : {"..", "a\\b", "a/b", ""}) {
        s.guiSetting = bad;
        EXPECT_EQ(interfaceSheetName(s, 0), "") << bad;
    }
    s.guiSetting = "%s%n";
    EXPECT_EQ(interfaceSheetName(s, 0), "GRAPHICS\\%s%n0.PNG");   // taken literally, never as a pattern
    s.guiSetting = "DKBITS";
    s.languageFile = "../x";
    EXPECT_EQ(interfaceSheetName(s, 3), "");
    EXPECT_EQ(interfaceSheetName(s, 4), "GRAPHICS\\DKBITS4.PNG");
}

TEST_F(Pictures, MissingSheetIsReportedAndASecondCallOnlyRestores) {
    putAll();
    std::filesystem::remove(root_ / "GRAPHICS/FLAGBITS7.PNG");
    EXPECT_EQ(loadInterfaceTextures(), E_FAIL);
    EXPECT_EQ(gPictures.flags[7]->texture, 0u);
    EXPECT_NE(gPictures.flags[6]->texture, 0u);
    EXPECT_NE(gPictures.flags[8]->texture, 0u);
    EXPECT_NE(gPictures.menu->texture, 0u);
    EXPECT_TRUE(gDisplay.hasCursorPicture);
    const int32_t listed = gDisplay.textures.count;
    Texture* sheet = gPictures.sheets[2];
    // A lost device picture comes back; nothing new is made.
    device_.releaseTexture(sheet->texture);
    sheet->texture = 0;
    EXPECT_EQ(loadInterfaceTextures(), S_OK);   // flag sheet 7 lost its name: not tried again
    EXPECT_EQ(gDisplay.textures.count, listed);
    EXPECT_EQ(gPictures.sheets[2], sheet);
    EXPECT_NE(sheet->texture, 0u);
}

TEST_F(Pictures, GamePicturesAreMadeAnewEachGame) {
    putAll();
    put("GRAPHICS/TBITS.PNG", png_);
    EXPECT_EQ(loadGameTextures(), E_FAIL);   // the map sheets are not in this folder
    EXPECT_EQ(gDisplay.mapPictureRefresh, 1);
    ASSERT_NE(gPictures.terrain, nullptr);
    EXPECT_STREQ(gPictures.terrain->fileName, "GRAPHICS\\TBITS.PNG");
    EXPECT_EQ(gPictures.terrain->texture, 0u);   // deferred until restored
    ASSERT_NE(gPictures.work, nullptr);
    EXPECT_EQ(gPictures.work->levelDesc.width, 128);
    const int32_t listed = gDisplay.textures.count;
    loadGameTextures();
    EXPECT_EQ(gDisplay.textures.count, listed);   // the last game's pictures went first
}

} // namespace
