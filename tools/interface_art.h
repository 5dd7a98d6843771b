// Where the bundled interface art puts its pictures: the cells of the interface sheets
// (GRAPHICS\DKBITS<n>.PNG, sheets 3 and 5 under the language folder), the cursor strip
// and the flag sheets. The screens' bitmap records (section BITMAPS of "Styles") cut their
// pictures at these rectangles; record 1 is the list marker, 46 a flag cell (its sheet is
// the region's flag page).
#pragma once
#include <cstddef>
#include <cstdint>

#include "military/unit_types.h"
#include "world/unit_types.h"

namespace interface_art {

struct Cell {
    const char* name;
    int sheet;                      // 0..10 (10 is sheet "A")
    int left, top, right, bottom;   // off picture; on and hover follow to the right when states > 1
    int states;
};

constexpr int kSheetSize = 256;

// Sheet 0: the common widgets.
inline constexpr Cell kCells[] = {
    {"button", 0, 0, 0, 80, 24, 3},               // off, on, hover side by side
    {"skinned button", 0, 0, 32, 48, 80, 3},      // nine-slice cells, 8-pixel borders
    {"raised bevel", 0, 144, 32, 192, 80, 1},
    {"sunken bevel", 0, 192, 32, 240, 80, 1},
    {"scroll up", 0, 0, 88, 16, 104, 2},
    {"scroll down", 0, 32, 88, 48, 104, 2},
    {"scroll left", 0, 64, 88, 80, 104, 2},
    {"scroll right", 0, 96, 88, 112, 104, 2},
    {"scroll track", 0, 128, 88, 144, 104, 1},
    {"scroll thumb", 0, 144, 88, 160, 104, 2},
    {"list marker", 0, 0, 112, 16, 128, 1},       // bitmap record 1
    {"bullet", 0, 16, 112, 32, 128, 1},
    {"check box", 0, 32, 112, 48, 128, 2},
    {"radio button", 0, 64, 112, 80, 128, 2},
    {"slider knob", 0, 96, 112, 112, 136, 2},
    {"slider track", 0, 0, 144, 128, 152, 1},
    {"close box", 0, 128, 112, 144, 128, 3},
    {"sort clear", 0, 176, 88, 185, 97, 2},       // bitmap 430: frame 0 plain, frame 1 crossed
    // Sheet 1: game-speed and map controls, 24 x 24.
    {"speed buttons", 1, 0, 64, 24, 88, 7},       // bitmap 9: pause, slowest .. fastest, 2-pixel gaps;
                                                  // the on row at y 90, the hover row at y 116
    {"clock", 1, 0, 144, 24, 168, 13},            // bitmap 13: periods 0..12, rows of 8, 2-pixel gaps
    {"zoom in", 1, 0, 32, 24, 56, 2},
    {"zoom out", 1, 48, 32, 72, 56, 2},
    // Sheet 2: panel frames and title bars.
    {"panel", 2, 0, 0, 128, 128, 1},
    {"title bar", 2, 0, 136, 256, 160, 1},
    {"tab", 2, 128, 0, 192, 24, 3},               // three tabs stacked down: off, on, hover
    {"department tabs", 2, 256, 0, 300, 44, 3},   // bitmaps 34..41: one row per department (46 apart),
                                                  // off, on, hover side by side; sheet 2 is 512 x 512
    // Sheet 3 (localised): labelled buttons.
    {"labelled buttons", 3, 0, 0, 96, 24, 2},     // OK, Cancel, Back, Next, Yes, No down the sheet
    // Sheet 4: progress and rating bars.
    {"progress bar", 4, 0, 0, 200, 12, 1},
    {"progress fill", 4, 0, 16, 200, 28, 1},
    // Sheet 5 (localised): menu titles.
    {"menu titles", 5, 0, 0, 256, 32, 1},         // New Game, Load Game, Options, Multiplayer, Quit down the sheet
    // Sheets 6 to 9: map-mode icons, advisers, unit classes, news kinds (8 x 8 grids of 32 x 32).
    {"map modes", 6, 0, 0, 32, 32, 8},
    {"advisers", 7, 0, 0, 32, 32, 8},
    {"unit classes", 8, 0, 0, 32, 32, 8},
    {"news kinds", 9, 0, 0, 32, 32, 8},
    {"unit status marks", 9, 0, 64, 20, 84, 13},  // bitmap 14: row ids 0..12, 8 a row, 22 apart
    {"readiness levels", 9, 0, 110, 20, 130, 6},  // bitmap 15: levels 1..5 (frame 0 empty)
    {"order status", 9, 0, 132, 20, 152, 5},      // bitmap 16: ready, held, deployed, held back, dug in
    // Sheet A: the tiled backdrop of dialogs.
    {"dialog backdrop", 10, 0, 0, 256, 256, 1},
};

// Cursor strip GRAPHICS\CURSORS.PNG: 32 x 256, frames 0..7 of 32 x 32 one under the other
// (0 arrow, 1 busy, 2 link, 3 text; 4 target, 5 move, 6 no, 7 zoom: hot spot at the centre).
constexpr int kCursorFrames = 8;

// Flag sheets GRAPHICS\FLAGBITS0..9.PNG: 40 flags a sheet, 8 columns x 5 rows of 64 x 48;
// flag number n is on sheet n / 40, cell n % 40.
constexpr int kFlagWidth = 64, kFlagHeight = 48, kFlagColumns = 8, kFlagsPerSheet = 40;

// Unit picture pages GRAPHICS\UNITPIC1.PNG and UNITPIC2.PNG: 256 cells a page, 16 columns
// x 16 rows of 64 x 48, each picture 62 x 46 inside its cell (bitmap record 10).
constexpr int kUnitPictureWidth = 64, kUnitPictureHeight = 48, kUnitPictureColumns = 16;

// The unit class pictures (bitmap 303, sheet 8), one a class byte: the class's abbreviation as
// the class lists give it ("milclassabbr", by the class byte), its dot left off.
inline constexpr const char* kClassPictureLabels[22] = {
    "Inf", "Mot", "Arm", "Art", "AD",  "Eng", "Rec", "HQ",  "Ftr", "Bmb",  "Wsh",
    "Hel", "Acft", "Msl", "Crs", "Cvr", "Sub", "Lnd", "Sup", "Strat", "Inst", "Stl"};

// The type-kind pictures (bitmap 307, sheet 7), one a row of the kind words ("miltype"): a
// facility, infantry, armour, support, aircraft, helicopters, surface ships, submarines,
// missiles, a link.
inline constexpr const char* kKindPictureLabels[10] = {"Fac", "Inf", "Arm", "Sup", "Air",
                                                       "Hel", "Shp", "Sub", "Msl", "Lnk"};

// The attribute pictures (bitmap 304, sheet 9) of the attacks and defences, by attribute id
// ("milstats"): the attacks 8 to 16 by the target's subclass (land targets, aircraft, surface
// ships, submarines, then the subclasses no bundled type has), the defences 17 to 20 by the
// attack they meet (direct fire, fire from the air, area fire, a land unit its hex shelters).
inline constexpr const char* kAttackPictureLabels[9] = {"Lnd", "Air", "Shp", "Sub", "S4", "S5", "S6", "S7", "S8"};
inline constexpr const char* kDefencePictureLabels[4] = {"dDir", "dAir", "dAre", "dShl"};

// What a unit picture shows (GRAPHICS\UNITPIC<n>.PNG): a symbol of what the type is.
enum class UnitGlyph { Link, Settlement, Government, Airfield, Port, Headquarters, Infantry, Motorised, Armour, Aircraft,
                       Ship, Submarine, Missile };

inline UnitGlyph glyphOf(const UnitType& t)
{
    if (t.flags & kTypeMissile) return UnitGlyph::Missile;
    if (t.unitCategory == 9) return UnitGlyph::Link;
    if (t.flags2 & 0x40) return UnitGlyph::Settlement;
    if ((t.flags & 0x8) || (t.flags2 & 0x8)) return UnitGlyph::Port;
    if ((t.flags2 & 0x100) || (t.flags & 0x100)) return UnitGlyph::Airfield;
    if (t.flags & kTypeFacility) return UnitGlyph::Government;
    if (t.col7 == 1) return UnitGlyph::Aircraft;
    if (t.col7 == 2) return UnitGlyph::Ship;
    if (t.col7 == 3) return UnitGlyph::Submarine;
    if (t.col13 <= 1) return UnitGlyph::Headquarters;
    if (t.unitCategory == 2) return UnitGlyph::Armour;
    return t.col19 >= 50 ? UnitGlyph::Motorised : UnitGlyph::Infantry;
}

// A unit type's picture number (UNITS column 3: the high byte the page, 0 for the first, the
// low byte the cell) names one cell, which the first type of that number in the table draws:
// the symbol of that type. False when no type has the number.
inline bool pictureGlyph(const UnitType* types, size_t count, uint16_t number, UnitGlyph& glyph)
{
    const auto pageOf = [](uint16_t n) { return (n >> 8) == 0 ? 1 : 2; };
    for (const UnitType* t = types; t != types + count; ++t)
        if (t->name != 0 && pageOf(t->col3) == pageOf(number) && (t->col3 & 0xFF) == (number & 0xFF)) {
            glyph = glyphOf(*t);
            return true;
        }
    return false;
}

} // namespace interface_art
