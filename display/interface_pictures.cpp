// Interface and game pictures by their fixed file names.
#include "display/interface_pictures.h"

#include "core/log.h"
#include "world/settings.h"
#include "display/cursor.h"
#include "display/display.h"
#include "display/textures.h"
#include "platform/files.h"

// Owns the long-lived textures and loads them in two groups. loadInterfaceTextures goes through
// makeOrRestore, which keeps filled slots, while loadGameTextures mostly goes through remake,
// which replaces them for a new game. Both reset the display's lastTextureError first and return
// what it holds at the end, so one bad picture does not stop the rest. releasePictures empties all
// slots, after which either loader can fill them again.
InterfacePictures gPictures;

namespace sf = settings_flag;

namespace {

// Indexed by sheet number, so sheet 10 ends in "A"; the extra element holds the terminating zero.
constexpr char kSheetCharacters[kInterfaceSheets + 1] = "0123456789A";
// Two settings of 15 characters each would give a localized name of 54 characters, which is
// refused even though each setting passes on its own.
constexpr size_t kMaxSheetName = 47;

plat::PixelFormat formatFor(uint32_t flag) {
    return gRegistrySettings.has(flag) ? plat::kFormatA8R8G8B8 : plat::kFormatUnknown;
}

// An empty slot gets a new texture; a filled one has its picture made again when lost.
void makeOrRestore(Texture*& slot, const char* name, plat::PixelFormat format) {
    // Name and format count only for an empty slot. A setting changed later does not reach a
    // filled slot until releasePictures has emptied it.
    if (slot == nullptr)
        slot = Texture::constructScaled(gDisplay, name, format, 1.0f);
    else
        Texture::restore(slot);
}

// The game pictures are made anew: the one of the last game goes first.
void remake(Texture*& slot, const char* name, plat::PixelFormat format) {
    // Pointers copied from the slot are dangling after this; users must read the slot again.
    delete slot;
    slot = Texture::constructScaled(gDisplay, name, format, 1.0f);
}

} // namespace

std::string interfaceSheetName(const RegistrySettings& settings, int sheet) {
    if (sheet < 0 || sheet >= kInterfaceSheets) return {};
    // Both settings become part of a path: plain names only, and the names are joined,
    // never used as a pattern.
    const std::string& gui = settings.guiSetting;
    const std::string& language = settings.languageFile;
    if (!plat::isPlainFileName(gui, 15)) return {};
    std::string name;
    // These two sheets come from the language folder: "DKBITS" and "English" give
    // Localize\English\GRAPHICS\DKBITS3.PNG for sheet 3. The language is checked only here, so a
    // bad one costs these two sheets and no others.
    if (sheet == 3 || sheet == 5) {
        if (!plat::isPlainFileName(language, 15)) return {};
        name = "Localize\\" + language + "\\GRAPHICS\\" + gui;
    } else {
        name = "GRAPHICS\\" + gui;
    }
    name += kSheetCharacters[sheet];
    name += ".PNG";
    if (name.size() > kMaxSheetName) return {};
    return name;
}

HRESULT loadInterfaceTextures() {
    Display& d = gDisplay;
    d.lastTextureError = S_OK;
    // Loaded once and then kept. A failed load leaves an empty image and the flag unset, so the
    // next call tries again.
    if (!d.hasCursorPicture) {
        if (succeeded(loadImageSurface(d, "GRAPHICS\\CURSORS.PNG", plat::kFormatA8R8G8B8, d.cursorPicture)) &&
            !d.cursorPicture.empty())
            d.hasCursorPicture = true;
        else
            d.cursorPicture = plat::Image{};
    }
    setHardwareCursorImage(d.cursorFrame, d);
    for (int i = 0; i < kInterfaceSheets; ++i) {
        const std::string name = interfaceSheetName(gRegistrySettings, i);
        if (name.empty()) {
            debugTrace("Interface sheet %d: the picture settings do not make a plain file name\n", i);
            // The slot keeps what it had, and the loop goes on with the other sheets. A later
            // failure may replace this result.
            d.lastTextureError = E_FAIL;
            continue;
        }
        makeOrRestore(gPictures.sheets[i], name.c_str(), formatFor(sf::DKBitshires));
    }
    for (int i = 0; i < kFlagSheets; ++i) {
        const std::string name = "GRAPHICS\\FLAGBITS" + std::to_string(i) + ".PNG";
        makeOrRestore(gPictures.flags[i], name.c_str(), formatFor(sf::DKBitshires));
    }
    for (int i = 0; i < kUnitPictureSheets; ++i) {
        // The files count from 1, the slots from 0: unitPictures[0] holds UNITPIC1.PNG.
        const std::string name = "GRAPHICS\\UNITPIC" + std::to_string(i + 1) + ".PNG";
        makeOrRestore(gPictures.unitPictures[i], name.c_str(), formatFor(sf::Ubitshires));
    }
    makeOrRestore(gPictures.cabinet, "GRAPHICS\\CABINET.PNG", plat::kFormatUnknown);
    makeOrRestore(gPictures.avatar, "GRAPHICS\\AVATAR.PNG", plat::kFormatUnknown);
    makeOrRestore(gPictures.background, "GRAPHICS\\BKGND.PNG", formatFor(sf::Loadingbitshires));
    makeOrRestore(gPictures.menu, "GRAPHICS\\MENUNEWQV.PNG", formatFor(sf::Loadingbitshires));
    return d.lastTextureError;
}

HRESULT loadGameTextures() {
    Display& d = gDisplay;
    d.lastTextureError = S_OK;
    remake(gPictures.hexMask, "GRAPHICS\\HEXALPHA128.PNG", plat::kFormatA8R8G8B8);
    remake(gPictures.line, "GRAPHICS\\LINE.PNG", plat::kFormatA8R8G8B8);
    delete gPictures.work;
    // Has no file behind it, so it is built by size. If the allocation fails the slot is null, and
    // users have to allow for that.
    gPictures.work = new (std::nothrow) Texture(d, 128, 128, plat::kFormatUnknown, true);
    remake(gPictures.terrain, "-GRAPHICS\\TBITS.PNG", formatFor(sf::Tbitshires));
    for (int i = 0; i < kUnitGroupSheets; ++i) {
        const std::string name = "GRAPHICS\\UGBITS" + std::to_string(i) + ".PNG";
        remake(gPictures.unitGroups[i], name.c_str(), formatFor(sf::Ubitshires));
    }
    remake(gPictures.units, "GRAPHICS\\UBITS.PNG", formatFor(sf::Ubitshires));
    remake(gPictures.effects, "GRAPHICS\\EBITS.PNG", formatFor(sf::Ubitshires));
    makeOrRestore(gPictures.cabinet, "GRAPHICS\\CABINET.PNG", plat::kFormatUnknown);
    // The slot is shared with loadInterfaceTextures, so this name is used only when that call left
    // it empty.
    if (gPictures.avatar == nullptr)
        gPictures.avatar = Texture::constructScaled(d, "-GRAPHICS\\AVATAR.PNG", plat::kFormatUnknown, 1.0f);
    else
        Texture::restore(gPictures.avatar);
    d.mapPictureRefresh = 1;
    return d.lastTextureError;
}

void releasePictures() {
    // Slot addresses rather than pointers, so that the loop can null the slots themselves. A new
    // single picture must be added to this list or it is not freed here.
    Texture** all[] = {&gPictures.cabinet, &gPictures.avatar, &gPictures.background, &gPictures.menu,
                       &gPictures.hexMask, &gPictures.line,   &gPictures.work,       &gPictures.terrain,
                       &gPictures.units,   &gPictures.effects};
    for (Texture** t : all) {
        // Deleting null does nothing, so slots never filled and a second call do no harm.
        delete *t;
        *t = nullptr;
    }
    for (Texture*& t : gPictures.sheets) {
        delete t;
        t = nullptr;
    }
    for (Texture*& t : gPictures.flags) {
        delete t;
        t = nullptr;
    }
    for (Texture*& t : gPictures.unitPictures) {
        delete t;
        t = nullptr;
    }
    for (Texture*& t : gPictures.unitGroups) {
        delete t;
        t = nullptr;
    }
}
