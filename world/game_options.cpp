// Defaults of the player options record.
#include "world/game_options.h"

#include <atomic>
#include <cstring>

namespace {

// In the order of optioncolors, alpha in the top byte: 0x60000000 is black at alpha 96 of 255.
constexpr uint32_t kOptionColors[20] = {
    0xFFFFFF64, 0xFFAAAAAA, 0xFF64FF64, 0xC800FF00, 0xC8FF6464, 0xC80000FF, 0xC80000FF,
    0xC800BE00, 0xC8BE4B4B, 0xC80000D2, 0xC80000D2, 0xFF285028, 0xFFFF64FF, 0xFFFF0000,
    0xFF00FF00, 0xFFFF0000, 0xFFFF0000, 0x60000000, 0x80000000, 0x00000000};

// Region colours repeat every 32 region numbers.
constexpr uint32_t kPlayerColors[32] = {
    0xFF646464, 0xFF0064FF, 0xFFE63C3C, 0xFFFFFF00, 0xFF6EFF6E, 0xFFFF7D00, 0xFFFF00FF,
    0xFF001996, 0xFFAA0AD2, 0xFF4BAFFF, 0xFFBE6464, 0xFFA0DC00, 0xFF148C14, 0xFFE1B400,
    0xFF3C5A78, 0xFF7DA0BE, 0xFF00FFFF, 0xFF3CFFAF, 0xFF7D0000, 0xFF969600, 0xFF3CAA82,
    0xFFC8A05A, 0xFF64644B, 0xFFA0786E, 0xFF006464, 0xFF5A2828, 0xFF462864, 0xFF780AAA,
    0xFF3C3C3C, 0xFFE6E6E6, 0xFF000000, 0xFF7D3C00};

// setDefaults copies this table and those below by the size of the destination field, so each must
// keep that field's element type and count; a shorter table would be read past its end.
constexpr int32_t kFontStyles[8] = {3, 3, 5, 1, 72, 29, 42, 0};
constexpr int32_t kShowLevels[4] = {0, 0, 0, 50};
constexpr float kZoomValues[14] = {0.06f, 40.0f, 2.6f, 1.8f, 6.0f, 2.5f, 2.6f,
                                   1.6f,  2.6f,  1.6f, 4.0f, 2.5f, 1.0f, 1.4f};
// Entry 5 keeps a chat line shown for 10 seconds.
constexpr uint32_t kDelaysMs[6] = {250, 100, 250, 500, 40, 10000};
constexpr int32_t kSpeedRateSlices[7] = {0, 5, 10, 30, 80, 200, 2000};

// The mark is the record's address, not its contents, and only one record can carry it at a time.
std::atomic<const GameOptions*> gReadWhole{nullptr};

// The record a hold turned bits on in, and the bits it turned on (those that were off). The
// options are the interface thread's: it holds, lets go and writes them.
const GameOptions* gHeldRecord = nullptr;
// Has meaning only together with gHeldRecord; both are cleared when a hold is let go.
OptionFlagBits gHeldBits;

// Lets the loops below reach the flag words by index, in the same order as OptionFlagBits::words.
constexpr uint32_t GameOptions::*kFlagWords[4] = {&GameOptions::flags0, &GameOptions::flags1, &GameOptions::flags2,
                                                   &GameOptions::flags3};

} // namespace

// Holds add up: a second call on the same record keeps the bits already held and adds those it
// newly turns on.
void holdOptionBitsOn(GameOptions& options, const OptionFlagBits& bits)
{
    // Held bits belong to one record, so a hold on a different one starts from an empty set.
    if (gHeldRecord != &options)
        letGoHeldOptionBits(options);
    gHeldRecord = &options;
    for (int i = 0; i < 4; ++i) {
        uint32_t& word = options.*kFlagWords[i];
        // Must run before the word changes, or no bit would still look off. With word 0001 and
        // bits 0011, 0010 is held and the word becomes 0011; bit 0 was the person's own and stays
        // on after the hold.
        gHeldBits.words[i] |= bits.words[i] & ~word;
        word |= bits.words[i];
    }
}

void letGoHeldOptionBits(GameOptions& options)
{
    if (gHeldRecord == &options)
        for (int i = 0; i < 4; ++i)
            options.*kFlagWords[i] &= ~gHeldBits.words[i];
    gHeldRecord = nullptr;
    gHeldBits = OptionFlagBits{};
}

// Call it after the person changes options during a hold and before the bit can be turned on
// again; otherwise letting go would switch off a bit they chose themselves.
void settleHeldOptionBits(const GameOptions& options)
{
    if (gHeldRecord != &options)
        return;
    // Held 0110 with the word now at 0100 leaves 0100 held; bit 1 is no longer touched by the
    // hold.
    for (int i = 0; i < 4; ++i)
        gHeldBits.words[i] &= options.*kFlagWords[i];
}

// Works on a copy, so the options can be written out while the hold stays in force on the live
// record.
GameOptions personsOwnOptions(const GameOptions& options)
{
    GameOptions own = options;
    if (gHeldRecord == &options)
        for (int i = 0; i < 4; ++i)
            own.*kFlagWords[i] &= ~gHeldBits.words[i];
    return own;
}

// Marking another record replaces the earlier mark, and null removes it.
void markOptionsReadWhole(const GameOptions* options) { gReadWhole = options; }

// Compares addresses, so a copy such as the one personsOwnOptions returns does not count as read
// whole; ask about the original record.
bool optionsReadWhole(const GameOptions& options) { return gReadWhole.load() == &options; }

void GameOptions::setDefaults()
{
    const GameOptions* self = this;
    // Clears the mark only if it names this record; another record's mark survives. A failed
    // exchange overwrites its expected value, which is why a local variable is passed instead of
    // this.
    gReadWhole.compare_exchange_strong(self, nullptr);
    // Must come before the assignments: fields not set below, such as usecurr, savegameloc and
    // autosaveturns, take their default of 0 from here.
    std::memset(this, 0, sizeof(*this));

    using namespace optFlags0;
    flags0 = tabturnstay | minimapfloattop | bshowmixedinlists | bshowallulistob |
             bshowequipulistob | bunithudon | bunithudmulti | bunithudcenter |
             bunithudnozoom | bunithudpcolor | bunithudssize | bunitnozoom | bunitdiscon |
             buniteffecton | bunithudflag;
    flags1 = optFlags1::ovshowborders | optFlags1::ovshowlos | optFlags1::ovshowupgrades |
             optFlags1::ovshowunits | optFlags1::bautomappitch | optFlags1::bmouseptzoom |
             optFlags1::ovshowhotspots;
    flags2 = optFlags2::bautoselrband | optFlags2::bautoselsingle | optFlags2::bunitorderdef |
             optFlags2::brevmousebuts | optFlags2::bclickrmenu | optFlags2::bmapautopanel2 |
             optFlags2::bmapkeepopen | optFlags2::bspacepanels | optFlags2::bshowprevpane |
             optFlags2::bautodeployset | optFlags2::bcontinuousset;
    flags3 = optFlags3::brepeatplace | optFlags3::bnotipshow | optFlags3::bshowmapettzoomout |
             optFlags3::bdippopdclick;

    popupalpha = 150;
    unitdiscalpha = 150;
    minimapbuts = 74;
    prodgraphstock = 0;
    std::memcpy(optioncolors, kOptionColors, sizeof(optioncolors));
    // Fills all 256 regions from 32 colours: region 40 gets entry 8.
    for (int i = 0; i < 256; ++i)
        playercolor[i] = kPlayerColors[i % 32];
    std::memcpy(fontstyles, kFontStyles, sizeof(fontstyles));
    std::memcpy(showlevels, kShowLevels, sizeof(showlevels));
    newsdeldays = 7;
    chatshowlines = 6;
    chatsavehistory = 32;
    chatsoundnum = 4;
    statsoundnum = 0;
    statlineloc = 0;
    statlinehistory = 40;
    statshowlines = 6;
    listsliderwidth = 0;
    unitorderdefault = 1;
    std::memcpy(zoomvalues, kZoomValues, sizeof(zoomvalues));
    mappitchmax = 55.0f;
    zoomwheelfactor = 360.0f;
    zoommultfactor = 0.48f;
    mapscrollspeed = 1.0f;
    gammalevel = 1.0f;
    unitscaleadj = 0.75f;
    std::memcpy(opdelaysms, kDelaysMs, sizeof(opdelaysms));
    // The five lowest bits on.
    emailfiltmask = 0x1F;
    emaildeldays = 0x1E;
    opturnlength = 1440;
    optbtimer = 180;
    opstartuptimer = 0;
    opdifficulty = 2;
    opdifficultyextra[0] = 2;
    opdifficultyextra[1] = 2;
    oprandomevents = 1;
    opresources = 2;
    opinitialfunds = 2;
    opreservelimit = 0;
    opaistance = 2;
    opapprovaleffect = 1;
    opwmdeffect = 2;
    // Full volume for every category; the zeroed record would otherwise be silent.
    for (float& v : opvolume)
        v = 1.0f;
    std::memcpy(speedrateslices, kSpeedRateSlices, sizeof(speedrateslices));
}

// Starts as all zeroes, not as the defaults: until setDefaults runs or values are read in, even
// the volumes are 0.
GameOptions gGameOptions{};
